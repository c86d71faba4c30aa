// What the classroom window shows by itself: the teacher's class-over countdown and the
// rebuild mask, drawn under X and grabbed.

#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/ClassOverNotificationWidget.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "SkinTestSupport.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace LS;

class tst_ClassroomNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void countdownText_data();
    void countdownText();
    void countdownCloses_data();
    void countdownCloses();
    void countdownPlaces();
    void countdownFadesIn();
    void grabCountdown();

private:
    void save(QWidget *widget, const QString &name);

    QPointer<ClassroomWindow> m_window;
};

void tst_ClassroomNotices::initTestCase()
{
    Test::applySkin();
}

void tst_ClassroomNotices::cleanup()
{
    delete m_window;
}

void tst_ClassroomNotices::save(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    const QString path = QStringLiteral(LS_GRAB_DIR "/%1.png").arg(name);
    QVERIFY(widget->grab().save(path));
}

void tst_ClassroomNotices::countdownText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("twenty minutes") << 1200 << "20分0秒后课堂将结束";
    QTest::newRow("no leading zeros") << 305 << "5分5秒后课堂将结束";
    QTest::newRow("last second") << 1 << "0分1秒后课堂将结束";
}

void tst_ClassroomNotices::countdownText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    m_window = new ClassroomWindow;
    auto *widget = new ClassOverNotificationWidget(seconds, m_window);
    auto *label =
        widget->findChild<QLabel *>(QStringLiteral("ClassOverNotificationWidget_countdown"));
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(widget->size(), QSize(210, 36));
}

void tst_ClassroomNotices::countdownCloses_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("closesAtFirstTick");
    QTest::newRow("1 s") << 1 << true;
    QTest::newRow("0 s") << 0 << true;
    QTest::newRow("3 s") << 3 << false;
}

void tst_ClassroomNotices::countdownCloses()
{
    QFETCH(int, seconds);
    QFETCH(bool, closesAtFirstTick);
    m_window = new ClassroomWindow;
    QPointer<ClassOverNotificationWidget> widget =
        new ClassOverNotificationWidget(seconds, m_window);
    widget->show();
    QTest::qWait(1300);
    if (closesAtFirstTick) {
        QTRY_VERIFY_WITH_TIMEOUT(!widget, 1000);
        return;
    }
    QVERIFY(widget);
    QCOMPARE(widget->remainingSecs(), seconds - 1);
    // A rebuild closes it at once.
    emit m_window->signal_prepareRebuild();
    QTRY_VERIFY_WITH_TIMEOUT(!widget, 1000);
}

void tst_ClassroomNotices::countdownPlaces()
{
    m_window = new ClassroomWindow;
    m_window->resize(1280, 720);
    m_window->createCameraView();
    auto *widget = new ClassOverNotificationWidget(600, m_window);
    const QSize strip = m_window->getCameraViewSize();
    const QSize titleBar = m_window->getTitleBarSize();
    const int normalY =
        strip.height() < 0 || titleBar.height() < 0 ? 215 : strip.height() + titleBar.height() + 42;
    QCOMPARE(widget->pos(), QPoint(1280 - 210 - 60, normalY));

    emit m_window->signal_enterFullScreen();
    QCOMPARE(widget->pos(), QPoint(1280 - 210 - 80, strip.height() + titleBar.height() + 40));
    emit m_window->signal_restoreNormalWindow();
    QCOMPARE(widget->pos(), QPoint(1280 - 210 - 60, normalY));

    // With the strip lent out the widget keeps to a fixed height.
    m_window->TakeCameraView()->deleteLater();
    emit m_window->signal_restoreNormalWindow();
    QCOMPARE(widget->y(), 215);
}

void tst_ClassroomNotices::countdownFadesIn()
{
    m_window = new ClassroomWindow;
    m_window->resize(800, 600);
    m_window->show();
    auto *widget = new ClassOverNotificationWidget(600, m_window);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    QVERIFY(fade);
    QCOMPARE(fade->opacity(), 0.0);
    widget->show();
    // After 300 ms the shadow takes the opacity effect's place.
    QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()),
                             2000);
    QVERIFY(widget->graphicsEffect());
}

void tst_ClassroomNotices::grabCountdown()
{
    m_window = new ClassroomWindow;
    m_window->setStyleSheet(QStringLiteral("LS--ClassroomWindow { background: #3B4A57; }"));
    m_window->resize(900, 320);
    m_window->show();
    auto *widget = new ClassOverNotificationWidget(1199, m_window);
    widget->show();
    QTest::qWait(500);
    auto *label =
        widget->findChild<QLabel *>(QStringLiteral("ClassOverNotificationWidget_countdown"));
    // The text fits its label.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    save(m_window, QStringLiteral("classroom-countdown"));
    save(widget, QStringLiteral("classroom-countdown-widget"));
}

QTEST_MAIN(tst_ClassroomNotices)

#include "tst_classroomnotices.moc"
