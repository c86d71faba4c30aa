// What the classroom window shows by itself, drawn under X and grabbed: the teacher's
// class-over countdown, scheduled from the course's times on the calibrated clock, and
// the rebuild after a lost connection, with the local service's room answers scripted.

#include "ClassroomEventsSupport.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/ClassOverNotificationWidget.h"
#include "ClassroomWindow/ClassroomMonitor.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/RebuildRetryDelay.h"
#include "Common/MovieLabel.h"
#include "Common/TimeCalibrator.h"
#include "CustomQApplication.h"
#include "Http/Global/HttpRoomServiceErrorCode.h"
#include "LocalService.h"
#include "RoomFixture.h"
#include "SkinTestSupport.h"

#include "IWBZoneEvent.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <mutex>

using namespace LS;
using namespace LS::Test;

namespace {

qint64 now()
{
    return TimeCalibrator::calibratedCurrentDateTime().toSecsSinceEpoch();
}

// A course whose end (with the overtime a regular class has) lies that many seconds ahead.
CourseInfo endingIn(qint64 seconds, int classType)
{
    CourseInfo course = liveCourse();
    course.class_type = classType;
    course.duration = 2700;
    course.course_time = now() + seconds - course.duration - (classType == 1 ? 0 : 1800);
    return course;
}

QList<ClassOverNotificationWidget *> countdowns(QWidget *window)
{
    return window->findChildren<ClassOverNotificationWidget *>();
}

// The demo's admission: the room data is a JSON text inside the answer.
const QByteArray kRoomAnswer = "{\"code\":0,\"data\":\"{\\\"course_id\\\":\\\"2001001\\\","
                               "\\\"role\\\":9}\",\"msg\":\"\",\"success\":1}";

// The admission after two refusals comes a while after it was asked for, so that the mask is
// seen up while the room is still being asked however late a busy machine looks.
ScriptedReply lateAdmission()
{
    ScriptedReply reply = ScriptedReply::json(kRoomAnswer);
    reply.delayMs = 2000;
    return reply;
}

} // namespace

class tst_ClassroomNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void countdownText_data();
    void countdownText();
    void countdownCloses_data();
    void countdownCloses();
    void countdownPlaces();
    void countdownFadesIn();
    void grabCountdown();

    void monitor_data();
    void monitor();
    void countdownInClass();
    void retryDelays();
    void rebuild();
    void rebuildRefused();
    void rebuildAgainBeforeMaskLifts();

private:
    void save(QWidget *widget, const QString &name);
    // The room service answers /connectRoom with these replies in turn, the last one for
    // every later request; their times are kept.
    void scriptRoomAnswers(const QList<ScriptedReply> &replies);
    QList<qint64> roomRequestTimes() const;

    RoomFixture m_room;
    QPointer<ClassroomWindow> m_window;
    mutable std::mutex m_mutex;
    QElapsedTimer m_clock;
    QList<qint64> m_requestTimes;
};

void tst_ClassroomNotices::initTestCase()
{
    QVERIFY(m_room.start());
    Test::applySkin();
    m_clock.start();
}

void tst_ClassroomNotices::cleanupTestCase()
{
    m_room.stop();
}

void tst_ClassroomNotices::cleanup()
{
    if (m_window && m_window->testAttribute(Qt::WA_DeleteOnClose))
        closeWindow(m_window);
    delete m_window;
    m_room.leave();
}

void tst_ClassroomNotices::scriptRoomAnswers(const QList<ScriptedReply> &replies)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requestTimes.clear();
    }
    m_room.service()->addHandler(QStringLiteral("POST"), QStringLiteral("/connectRoom"),
                                 [this, replies](const RecordedRequest &) {
                                     std::lock_guard<std::mutex> lock(m_mutex);
                                     m_requestTimes << m_clock.elapsed();
                                     return replies.at(qMin(m_requestTimes.size(), replies.size()) -
                                                       1);
                                 });
}

QList<qint64> tst_ClassroomNotices::roomRequestTimes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requestTimes;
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

void tst_ClassroomNotices::monitor_data()
{
    QTest::addColumn<int>("classType");
    QTest::addColumn<int>("secondsToEnd");
    QTest::addColumn<int>("shownAfterMs"); // -1 never
    QTest::addColumn<int>("remaining");
    QTest::newRow("trial, five minutes left") << 1 << 300 << 0 << 300;
    QTest::newRow("trial, last second") << 1 << 0 << 0 << 0;
    QTest::newRow("trial, two seconds before the notice") << 1 << 1202 << 2000 << 1200;
    QTest::newRow("trial, ended") << 1 << -1 << -1 << 0;
    // The same times on a regular course: its half hour of overtime is still ahead.
    QTest::newRow("regular, in its overtime") << 0 << 300 << 0 << 300;
    QTest::newRow("regular, overtime over") << 0 << -1 << -1 << 0;
}

// The teacher's monitor shows the countdown 1200 seconds before the end.
void tst_ClassroomNotices::monitor()
{
    QFETCH(int, classType);
    QFETCH(int, secondsToEnd);
    QFETCH(int, shownAfterMs);
    QFETCH(int, remaining);
    m_window = openLiveWindow(endingIn(secondsToEnd, classType));
    QVERIFY(m_room.enter(9));
    // The monitor reads whole seconds, and entering may take seconds on a loaded machine:
    // the course's times are set again just after the clock has ticked, so the monitor
    // starts in the same second they were taken in.
    const qint64 entered = now();
    while (now() == entered)
        QTest::qWait(5);
    m_window->UpdateCourseInfo(endingIn(secondsToEnd, classType));
    ClassroomMonitor monitor(m_window);
    QSignalSpy shown(&monitor, &ClassroomMonitor::showClassOverNotification);
    QElapsedTimer waited;
    waited.start();
    monitor.startMonitor();
    if (shownAfterMs < 0) {
        QVERIFY(!monitor.isArmed());
        QTest::qWait(300);
        QCOMPARE(shown.size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, shownAfterMs + 3000);
    QVERIFY(waited.elapsed() >= shownAfterMs - 1100);
    // Whole seconds on a running clock: a second may pass between the readings.
    QVERIFY(qAbs(shown.first().first().toInt() - remaining) <= 1);
    // Stopped, an armed monitor stays silent.
    monitor.startMonitor();
    monitor.stopMonitor();
    QVERIFY(!monitor.isArmed());
}

// In a class the countdown shows over the window, only for the teacher and while the
// camera strip is there; a room lock keeps the monitor running.
void tst_ClassroomNotices::countdownInClass()
{
    m_window = openLiveWindow(endingIn(1202, 1));
    QVERIFY(m_room.enter(6));
    m_window->show();
    QTest::qWait(2500);
    QVERIFY(countdowns(m_window).isEmpty());
    closeWindow(m_window);

    QElapsedTimer sinceAsked;
    sinceAsked.start();
    m_window = openLiveWindow(endingIn(1202, 1));
    QVERIFY(m_room.enter(9));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(Zontra::Test::fireRoomEvent([](Zontra::IWBZoneEvent &sink) { sink.on_lock_notify(); }));
    QTRY_COMPARE_WITH_TIMEOUT(boxText(m_window), QStringLiteral("课堂被锁定"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(countdowns(m_window).size(), 1, 5000);
    ClassOverNotificationWidget *countdown = countdowns(m_window).first();
    // The class ends 1202 s after the window was asked for, to the second: the countdown shows
    // what is left of that, however long entering took.
    const qint64 passed = (sinceAsked.elapsed() + 999) / 1000;
    QVERIFY2(countdown->remainingSecs() >= 1202 - passed - 2,
             qPrintable(QStringLiteral("%1 left after %2 s")
                            .arg(countdown->remainingSecs())
                            .arg(passed)));
    QTest::qWait(500);
    save(m_window, QStringLiteral("classroom-countdown-in-class"));

    // Without the strip nothing is shown.
    CameraView *strip = m_window->TakeCameraView();
    m_window->onShowClassOverNotification(600);
    QCOMPARE(countdowns(m_window).size(), 1);
    m_window->ReturnCameraView(strip);
    m_window->onShowClassOverNotification(600);
    QCOMPARE(countdowns(m_window).size(), 2);
}

void tst_ClassroomNotices::retryDelays()
{
    RebuildRetryDelay delay;
    QList<int> delays;
    for (int i = 0; i < 8; ++i)
        delays << delay.next();
    QCOMPARE(delays, (QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    delay.reset();
    QCOMPARE(delay.next(), 1000);
}

// A lost connection masks the window, asks the room service until it answers (waiting
// longer each time), enters the same room in the same window, and lifts the mask after
// the room's snapshot; the tools' state is fetched again, once.
void tst_ClassroomNotices::rebuild()
{
    auto toolFetches = [this] {
        int count = 0;
        for (const RecordedRequest &request : m_room.service()->requests())
            count += request.path.endsWith(QLatin1String("/get_class_tool")) ? 1 : 0;
        return count;
    };
    const int fetchesBefore = toolFetches() + 1; // the entry's own
    m_window = openLiveWindow(endingIn(600, 1));
    QVERIFY(m_room.enter(9));
    QTRY_COMPARE_WITH_TIMEOUT(toolFetches(), fetchesBefore, 5000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_COMPARE_WITH_TIMEOUT(countdowns(m_window).size(), 1, 5000);
    QPointer<ClassOverNotificationWidget> countdown = countdowns(m_window).first();
    QPointer<CameraView> oldStrip = m_window->findChild<CameraView *>();
    QVERIFY(oldStrip);
    const QImage unmasked = m_window->grab().toImage();
    ScriptedReply down;
    down.dropConnection = true;
    scriptRoomAnswers({down, down, lateAdmission()});
    QSignalSpy rebuilding(m_window.data(), &ClassroomWindow::signal_prepareRebuild);
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_disconnect_notify(); }));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->rebuildMask(), 5000);
    QCOMPARE(rebuilding.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!countdown, 2000);
    RebuildMask *mask = m_window->rebuildMask();
    auto *text = mask->findChild<QLabel *>(QStringLiteral("RebuildText"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("重新连接中"));
    QCOMPARE(mask->geometry(), QRect(QPoint(0, m_window->getTitleBarSize().height()),
                                     m_window->rect().bottomRight()));
    // Halfway through its fade the mask darkens the window beneath by less than once shown.
    QTest::qWait(100);
    const QImage fading = m_window->grab().toImage();
    const bool grabbedFading = mask->isFading();
    save(m_window, QStringLiteral("classroom-rebuild-mask-fading"));
    QTRY_VERIFY_WITH_TIMEOUT(!mask->isFading(), 2000);
    QVERIFY(mask->findChild<MovieLabel *>()->isVisible());
    save(m_window, QStringLiteral("classroom-rebuild-mask"));
    if (grabbedFading) {
        const QImage shown = m_window->grab().toImage();
        const QPoint inside = mask->geometry().center() + QPoint(-mask->width() / 4, 0);
        const int before = qGray(unmasked.pixel(inside));
        const int during = qGray(fading.pixel(inside));
        const int after = qGray(shown.pixel(inside));
        QVERIFY2(before > after + 40 && during < before && during > after,
                 qPrintable(QStringLiteral("grey %1 beneath, %2 fading, %3 shown")
                                .arg(before)
                                .arg(during)
                                .arg(after)));
    }

    // Two refused connections, one second and then two seconds apart.
    QTRY_COMPARE_WITH_TIMEOUT(roomRequestTimes().size(), 3, 10000);
    const QList<qint64> times = roomRequestTimes();
    QVERIFY2(times.at(1) - times.at(0) >= 900, QByteArray::number(times.at(1) - times.at(0)));
    QVERIFY2(times.at(2) - times.at(1) >= 1900, QByteArray::number(times.at(2) - times.at(1)));
    QVERIFY(m_window->rebuildMask());

    // The answer: the strip is new, the room entered again, its snapshot restores the
    // canvas and the mask goes once the boards show the room's strokes.
    QTRY_VERIFY_WITH_TIMEOUT(oldStrip.isNull(), 5000);
    QVERIFY(m_window->findChild<CameraView *>());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 8000);
    QVERIFY(m_window->GetCanvasView()->GetCWWidget(1));
    QVERIFY(m_room.waitFor([&] {
        for (const Zontra::UserInfo &user : m_room.users()) {
            if (user.uid == m_room.uid())
                return true;
        }
        return false;
    }));
    QTRY_COMPARE_WITH_TIMEOUT(toolFetches(), fetchesBefore + 1, 5000);
    QTest::qWait(300);
    QCOMPARE(toolFetches(), fetchesBefore + 1);
    // The monitor started again with the new connection.
    QTRY_COMPARE_WITH_TIMEOUT(countdowns(m_window).size(), 1, 5000);
}

// A refusal of the room service during the rebuild ends in its box over the mask.
void tst_ClassroomNotices::rebuildRefused()
{
    m_window = openLiveWindow();
    QVERIFY(m_room.enter(9));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    scriptRoomAnswers({ScriptedReply::json(R"({"code":-2,"success":0,"msg":""})")});
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_disconnect_notify(); }));
    QTRY_COMPARE_WITH_TIMEOUT(boxText(m_window), HttpRoomServiceErrorCode::GetErrorCodeDetail(-2),
                              5000);
    QVERIFY(m_window->rebuildMask());
    save(m_window, QStringLiteral("classroom-rebuild-refused"));
    QVERIFY(confirmBox(m_window));
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 5000);
}

// A connection lost again between the snapshot and the mask lifting keeps the mask up
// through the new rebuild; its own snapshot lifts it.
void tst_ClassroomNotices::rebuildAgainBeforeMaskLifts()
{
    m_window = openLiveWindow();
    QVERIFY(m_room.enter(9));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QPointer<CameraView> oldStrip = m_window->findChild<CameraView *>();
    BoardViewManager *boards = BoardViewManager::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(!boards->isSynchronizing(), 5000);

    // The connection drops again the moment the rebuilt boards show the room's strokes: the
    // window's own wish to lift the mask is queued behind this handler, so the loss reaches
    // the window first, however slow the machine.
    ScriptedReply down;
    down.dropConnection = true;
    bool droppedAgain = false;
    bool maskUpAtDrop = false;
    auto again = std::make_shared<QMetaObject::Connection>();
    *again = connect(
        boards, &BoardViewManager::synchronized, this,
        [&, again] {
            if (!oldStrip.isNull()) // not the rebuild's snapshot
                return;
            disconnect(*again);
            maskUpAtDrop = m_window->rebuildMask();
            scriptRoomAnswers({down, down, lateAdmission()});
            droppedAgain = Zontra::Test::fireRoomEvent(
                [](Zontra::IWBZoneEvent &sink) { sink.on_disconnect_notify(); });
            Zontra::Test::drain();
        },
        Qt::DirectConnection);
    // Gone with this function, fired or not: the handler writes to its locals.
    const auto forget = qScopeGuard([again] { QObject::disconnect(*again); });
    scriptRoomAnswers({ScriptedReply::json(kRoomAnswer)});
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_disconnect_notify(); }));
    QTRY_VERIFY_WITH_TIMEOUT(droppedAgain, 8000);
    QVERIFY(maskUpAtDrop);
    // Still asking the room service three seconds on: the mask stays.
    QTRY_COMPARE_WITH_TIMEOUT(roomRequestTimes().size(), 3, 10000);
    QVERIFY(m_window->rebuildMask());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 8000);
    QVERIFY(m_window->GetCanvasView()->GetCWWidget(1));
}

int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_ClassroomNotices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classroomnotices.moc"
