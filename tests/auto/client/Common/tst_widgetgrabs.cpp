/*
 * Shows a message box, a toast and an input dialog and checks their pixels: overall size, colours
 * at fixed points, and labels whose text is really drawn. Each test gets a fresh white 800x600
 * window from init(), puts one widget over it, finds the parts by object name and maps their
 * rectangles into the grabbed image to know where to sample. Grabs are also written to LS_GRAB_DIR
 * for viewing. Widget coordinates are used directly as image pixels, so the checks need a device
 * pixel ratio of 1.
 */
#include "Common/CustomInputDlg.h"
#include "Common/CustomMsgBox.h"
#include "Common/ToastWidget.h"
#include "SkinTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

using namespace LS;

namespace {

using LS::Test::drawnWithRealGlyphs;

// Pixels in `area` that are clearly darker than the light background around text.
int darkPixels(const QImage &image, const QRect &area, int below = 160)
{
    int count = 0;
    // QRect::bottom() and right() name the last row and column inside the area, hence <=; an empty
    // area counts 0.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).lightness() < below)
                ++count;
        }
    }
    return count;
}

// Counterpart of darkPixels(): lightness is the mean of the largest and smallest channel, so
// #3381FF gives (255 + 51) / 2 = 153 and is not light. Values from 160 to 200 count in neither
// function by default.
int lightPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).lightness() > 200)
                ++count;
        }
    }
    return count;
}

// `ancestor` must be a parent, direct or not, of `widget`, as mapTo() requires. The result indexes
// into a grab of that ancestor.
QRect areaIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Window 0 means the whole screen, so global coordinates fit this image when the primary screen
// starts at (0, 0).
QImage screenShot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// A failed QVERIFY here returns only from this helper; the failure is recorded but the calling
// test goes on.
void save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// The tolerance is inclusive and per channel, and alpha is ignored: 77 with the default 6 accepts
// 71 to 83.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class tst_WidgetGrabs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void messageBox();
    void toast();
    void inputDialog();

private:
    // Parent of the widgets under test, so deleting it also removes a box or toast that is still
    // open.
    QWidget *m_window = nullptr;
};

void tst_WidgetGrabs::initTestCase()
{
    Test::applySkin();
}

void tst_WidgetGrabs::init()
{
    m_window = new QWidget;
    // A palette, not a style sheet: a widget's style sheet would cascade into the boxes.
    m_window->setAutoFillBackground(true);
    m_window->setPalette(QPalette(Qt::white));
    // The toast test counts on the width of 800 when it expects the centre near x = 400.
    m_window->setGeometry(200, 150, 800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// Runs after a failed test too, which a QVERIFY leaves early, so no window stays on screen for the
// next one.
void tst_WidgetGrabs::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void tst_WidgetGrabs::messageBox()
{
    const QString title = QStringLiteral("提示");
    const QString text = QStringLiteral("老师已结束本节课，感谢你的参与！");
    CustomMsgBox::InformationWithShow(m_window, title, text, {}, {}, 3);
    auto *box = m_window->findChild<CustomMsgBox *>();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    // Exposure only says the window is showing; the extra event-loop time lets painting settle
    // before the grab.
    QTest::qWait(200);

    const QImage shot = box->grab().toImage();
    save(shot, QStringLiteral("message-box.png"));
    const QImage screen = screenShot();
    save(screen, QStringLiteral("message-box-over-window.png"));

    auto *titleLabel = box->findChild<QLabel *>(QStringLiteral("CommonTitleBarLabel"));
    auto *content = box->findChild<QLabel *>(QStringLiteral("CustomMsgBoxContentLabel"));
    auto *confirm = box->findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
    auto *cancel = box->findChild<QPushButton *>(QStringLiteral("CommonBtn2"));
    QVERIFY(drawnWithRealGlyphs(titleLabel, title));
    QVERIFY(drawnWithRealGlyphs(content, text));
    QVERIFY(drawnWithRealGlyphs(confirm, confirm->text()));
    QCOMPARE(titleLabel->font().pixelSize(), 14);

    // Title strip: white, text in the middle, the light rule on its last row.
    QCOMPARE(shot.size(), QSize(430, 210));
    QVERIFY(darkPixels(shot, areaIn(titleLabel, box)) > 20);
    QVERIFY(near(shot.pixelColor(5, 35), QColor(235, 238, 243), 2));
    QCOMPARE(shot.pixelColor(5, 20), QColor(Qt::white));
    QVERIFY(darkPixels(shot, areaIn(content, box)) > 100);
    // The blue confirm button and the outlined cancel button side by side.
    QVERIFY(near(shot.pixelColor(areaIn(confirm, box).center()), QColor(0x33, 0x81, 0xFF)));
    // The inset leaves the outline out. A blue fill would have lightness 153 and count nothing
    // here, so this tells the two buttons apart.
    QVERIFY(lightPixels(shot, areaIn(cancel, box).adjusted(3, 3, -3, -3)) > 1000);

    // On the screen the box stands centred over its darkened window.
    const QRect windowOnScreen(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    const QRect boxOnScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
    // Two pixels allow for rounding in QRect::center(), which halves the sum of the edges as whole
    // numbers.
    QVERIFY(qAbs(boxOnScreen.center().x() - windowOnScreen.center().x()) <= 2);
    QVERIFY(qAbs(boxOnScreen.center().y() - windowOnScreen.center().y()) <= 2);
    // White keeping 30 percent of its brightness is 255 * 0.3 = 76.5, hence 77. The point 20
    // pixels in from the corner lies clear of the 430x210 box.
    const QColor dimmed = screen.pixelColor(windowOnScreen.topLeft() + QPoint(20, 20));
    QVERIFY2(near(dimmed, QColor(77, 77, 77), 8), qPrintable(dimmed.name()));
    QCOMPARE(screen.pixelColor(boxOnScreen.topLeft() + QPoint(5, 20)), QColor(Qt::white));

    box->reject();
}

void tst_WidgetGrabs::toast()
{
    const QString text = QStringLiteral("网络连接已断开，正在重新连接…");
    ToastWidget::Display(m_window, text, 3000);
    auto *toast = m_window->findChild<ToastWidget *>();
    QVERIFY(toast);
    QTest::qWait(200);
    // The window is grabbed rather than the toast, so the translucent body is blended with the
    // white behind it.
    const QImage shot = m_window->grab().toImage();
    save(shot, QStringLiteral("toast.png"));

    auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel"));
    QVERIFY(drawnWithRealGlyphs(label, text));
    const QRect area = areaIn(toast, m_window);
    QCOMPARE(area.height(), 37);
    // With the left edge at 400 - width / 2, a width of 300 covers 250 to 549 and centres on 399,
    // while 301 covers 250 to 550 and centres on 400.
    QCOMPARE(area.center().x(), 400 - (toast->width() % 2 ? 0 : 1));
    // Dark translucent body over white with light text; rounded corners let the
    // window show through.
    const QColor body = shot.pixelColor(area.left() + 5, area.top() + 5);
    QVERIFY2(near(body, QColor(77, 77, 77), 8), qPrintable(body.name()));
    QVERIFY(shot.pixelColor(area.topLeft()).lightness() > body.lightness());
    QVERIFY(lightPixels(shot, areaIn(label, m_window)) > 30);
    QCOMPARE(shot.pixelColor(area.left() - 3, area.center().y()), QColor(Qt::white));
}

void tst_WidgetGrabs::inputDialog()
{
    // On the stack although it has a parent: it is destroyed on return, before cleanup() deletes
    // the window, so the parent never deletes it.
    CustomInputDlg dlg(m_window);
    dlg.setTitle(QStringLiteral("修改昵称"));
    dlg.setContentTitle(QStringLiteral("昵称"));
    dlg.setContentTip(QStringLiteral("最多10个字"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::qWait(200);
    const QImage empty = dlg.grab().toImage();
    save(empty, QStringLiteral("input-dialog.png"));

    auto *confirm = dlg.findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
    auto *edit = dlg.findChild<QLineEdit *>(QStringLiteral("CommonEdit"));
    auto *titleLabel = dlg.findChild<QLabel *>(QStringLiteral("CommonTitleBarLabel"));
    auto *contentTitle = dlg.findChild<QLabel *>(QStringLiteral("CustomInputContentLabel"));
    auto *tip = dlg.findChild<QLabel *>(QStringLiteral("CustomInputContentTip"));
    QVERIFY(drawnWithRealGlyphs(titleLabel, titleLabel->text()));
    QVERIFY(drawnWithRealGlyphs(contentTitle, contentTitle->text()));
    QVERIFY(drawnWithRealGlyphs(tip, tip->text()));
    QCOMPARE(empty.size(), QSize(420, 200));
    QVERIFY(darkPixels(empty, areaIn(titleLabel, &dlg)) > 20);
    QVERIFY(darkPixels(empty, areaIn(contentTitle, &dlg)) > 10);
    // The field sits right of its label, the tip under it, the buttons at the foot.
    QVERIFY(areaIn(contentTitle, &dlg).right() < areaIn(edit, &dlg).left());
    QVERIFY(areaIn(tip, &dlg).top() > areaIn(edit, &dlg).bottom());
    // The last button row is at most 180, leaving at least the 19 rows 181 to 199 free below it.
    QVERIFY(areaIn(confirm, &dlg).bottom() < 200 - 19);
    // Grey while the field is empty; the same point must turn blue once text is entered.
    QVERIFY(near(empty.pixelColor(areaIn(confirm, &dlg).center()), QColor(0xC6, 0xCA, 0xCF)));
    QVERIFY(near(empty.pixelColor(areaIn(edit, &dlg).topLeft() + QPoint(10, 0)),
                 QColor(0xBD, 0xBD, 0xBD), 10));

    // A commit string enters Chinese text the way an input method does, without key events.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("小明"));
    QApplication::sendEvent(edit, &typed);
    QTest::qWait(50);
    const QImage filled = dlg.grab().toImage();
    save(filled, QStringLiteral("input-dialog-filled.png"));
    QVERIFY(drawnWithRealGlyphs(edit, edit->text()));
    QVERIFY(near(filled.pixelColor(areaIn(confirm, &dlg).center()), QColor(0x33, 0x81, 0xFF)));
    // Comparing with the empty field cancels out whatever was already dark there, and the inset
    // drops the border, so the surplus comes from the typed text.
    QVERIFY(darkPixels(filled, areaIn(edit, &dlg).adjusted(2, 2, -2, -2)) >
            darkPixels(empty, areaIn(edit, &dlg).adjusted(2, 2, -2, -2)) + 20);
}

QTEST_MAIN(tst_WidgetGrabs)
#include "tst_widgetgrabs.moc"
