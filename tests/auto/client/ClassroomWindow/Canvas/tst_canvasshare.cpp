// Screen sharing on the canvas, in a classroom window on the room fixture: the sharer's
// channel, selection window, capture rectangle and lent widgets, refused starts; the
// viewer's view fed from the library's video thread, also while it stops.

#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Canvas/CanvasBGView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/ScreenShare/ScreenShareSelectWnd.h"
#include "ClassroomWindow/ScreenShare/ScreenShareView.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IWBZoneEvent.h"
#include "IZoneFrame.h"
#include "RoomFixture.h"
#include "SkinTestSupport.h"
#include "ZontraTestControl.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace LS;
using Zontra::Test::Participant;

namespace {

constexpr uint32_t kStudent = 10002;
constexpr uint32_t kRemoteTeacher = 20009;

// Gathers the label texts of all toasts below the parent, at whatever depth. Tests compare the
// whole list, so a second toast or an extra label fails them as well as a wrong text.
QStringList toasts(QWidget *parent)
{
    QStringList texts;
    for (const ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        for (const QLabel *label : toast->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

QWidget *startButton(QWidget *selection)
{
    return selection->findChild<QWidget *>(QStringLiteral("ScreenShareStartBtn"));
}

// Counts over the application's top-level widgets instead of asking the canvas, so a second window
// the canvas holds no pointer to is still found. A closed window that awaits its deletion is
// hidden and does not count.
int openSelectionWindows()
{
    int open = 0;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<const ScreenShareSelectWnd *>(top) && top->isVisible())
            ++open;
    }
    return open;
}

} // namespace

class tst_CanvasShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void viewerShowsFrames();
    void stopWhileFramesArrive();
    void sharerStartsCapturesAndCloses();
    void captureRectOnTheScreen_data();
    void captureRectOnTheScreen();
    void refusedStart_data();
    void refusedStart();
    void secondShareWhileWatching();
    void doubleStartOpensOneWindow();
    void classEndsWhileSharing();

private:
    void openClassroom(uint32_t hostUid);
    // Goes through m_frame, so it may be called only between openClassroom() and the reset of the
    // window.
    CanvasView *canvas() const { return m_frame->GetCanvasView(); }

    // Declared before the window, so it is destroyed after it: members go in reverse order.
    Test::RoomFixture m_room;
    std::unique_ptr<ClassroomWindow> m_window;
    // Owned by the classroom window as its child. Wherever m_window is reset this pointer has to
    // be nulled too, since cleanup() reads it to decide whether a canvas is left.
    CanvasBGView *m_frame = nullptr;
};

void tst_CanvasShare::initTestCase()
{
    QVERIFY(m_room.start());
    Test::applySkin();
}

// Runs after each test and data row, also after a failed one, so it must cope with a share still
// open. The order is selection window, classroom, stray windows, and the room last.
void tst_CanvasShare::cleanup()
{
    // The null check covers the tests that destroy the classroom themselves.
    if (m_frame && canvas()->GetScreenShareSelectWnd())
        canvas()->GetScreenShareSelectWnd()->close();
    QTest::qWait(50); // the closed window's deferred deletion
    m_window.reset();
    m_frame = nullptr;
    // Takes away selection windows that outlived both the canvas and the classroom, so that
    // openSelectionWindows() starts from zero in the next test. The list is a copy, so deleting
    // while walking it is fine.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<ScreenShareSelectWnd *>(top))
            delete top;
    }
    m_room.leave();
}

void tst_CanvasShare::cleanupTestCase()
{
    m_room.stop();
}

// Builds the window by hand: course, camera strip, canvas frame, then the local user. The host is
// the remote teacher in the viewing tests and this client's own uid in those that start a share.
void tst_CanvasShare::openClassroom(uint32_t hostUid)
{
    m_room.settle();
    m_window = std::make_unique<ClassroomWindow>();
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.host_uid = hostUid;
    m_window->UpdateCourseInfo(course);
    m_window->createCameraView();
    m_frame = new CanvasBGView(ClassModeLive, m_window.get());
    // The cast is unchecked: the window's layout has to be a box layout. The stretch of 1 lets the
    // canvas take the spare height or width, which the resize check in viewerShowsFrames() relies
    // on.
    static_cast<QBoxLayout *>(m_window->layout())->addWidget(m_frame, 1);
    canvas()->SetCourseInfo(course);
    m_window->resize(1280, 860);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    Zontra::UserInfo self;
    QCOMPARE(m_room.frame()->get_local_user(self), 0);
    // The user is read back from the room and handed to the canvas directly, so the canvas knows
    // its own user before a test goes on.
    canvas()->OnAddLocalUser(self);
}

void tst_CanvasShare::viewerShowsFrames()
{
    QVERIFY(m_room.enter(6));
    Participant &teacher = m_room.participant(kRemoteTeacher, 9, "王老师");
    openClassroom(kRemoteTeacher);
    CanvasView *view = canvas();
    // Channel 1 carries the screen and channel 0 the camera; the canvas makes a share view for the
    // first alone.
    teacher.publish(1, true, 640, 360);

    QTRY_VERIFY(view->GetScreenShareView() && view->GetScreenShareView()->isVisible());
    ScreenShareView *share = view->GetScreenShareView();
    // The view leaves 50 pixels free on the left and right and uses the full height. QRect's
    // corner form is inclusive: for a canvas 1280 wide, x runs from 50 to 1229, which is 1180
    // pixels.
    QCOMPARE(share->displayRect(),
             QRect(QPoint(50, 0), QPoint(view->width() - 51, view->height() - 1)));
    QTRY_COMPARE(share->frameSize(), QSize(640, 360));
    // Camera frames of the same user never reach the view.
    teacher.publish(0, true);
    // Nothing can be polled for when the point is that nothing happens, so the camera gets a fixed
    // time to do harm.
    QTest::qWait(100);
    QCOMPARE(share->frameSize(), QSize(640, 360));
    teacher.publish(0, false);

    // A canvas resize gives the view the new area.
    m_window->resize(1000, m_window->height());
    QTRY_COMPARE(share->displayRect(),
                 QRect(QPoint(50, 0), QPoint(view->width() - 51, view->height() - 1)));

    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QTest::qWait(200);
    QVERIFY(m_window->grab().save(QStringLiteral(LS_GRAB_DIR "/canvasshare-viewer.png")));

    teacher.publish(1, false);
    QTRY_VERIFY(!view->GetScreenShareView());
}

void tst_CanvasShare::stopWhileFramesArrive()
{
    QVERIFY(m_room.enter(6));
    Participant &teacher = m_room.participant(kRemoteTeacher, 9, "王老师");
    openClassroom(kRemoteTeacher);
    CanvasView *view = canvas();
    // A stop before any start, and a second start, change nothing.
    view->OnVchStopPlay(kRemoteTeacher, 1);
    view->OnVchStartPlay(kRemoteTeacher, 0);
    QVERIFY(!view->GetScreenShareView());
    // The width differs in each round, from 320 up to 432, so a matching frame size proves that
    // the frame belongs to this round and not to the one before.
    for (int round = 0; round < 8; ++round) {
        teacher.publish(1, true, 320 + 16 * round, 240);
        QTRY_VERIFY(view->GetScreenShareView());
        QPointer<ScreenShareView> share(view->GetScreenShareView());
        QTRY_COMPARE(share->frameSize(), QSize(320 + 16 * round, 240));
        // Stopped on this side while the frames keep coming.
        view->OnVchStopPlay(kRemoteTeacher, 1);
        // Checked with no event loop in between: the view is destroyed inside OnVchStopPlay(), not
        // by a deferred deletion. Frames from the other thread must therefore be cut off before
        // that call returns.
        QVERIFY(share.isNull());
        // The participant still publishes here, so frames arrive with no view to take them. Its
        // own stop afterwards reaches a canvas that has already stopped.
        QTest::qWait(30);
        teacher.publish(1, false);
        m_room.settle();
        QTRY_VERIFY(!view->GetScreenShareView());
    }
    teacher.publish(1, true, 320, 240);
    QTRY_VERIFY(view->GetScreenShareView());
    ScreenShareView *first = view->GetScreenShareView();
    view->OnVchStartPlay(kRemoteTeacher, 1);
    // The same pointer means the running view was kept, not replaced by an equal one.
    QCOMPARE(view->GetScreenShareView(), first);

    // A rebuild takes the view away while frames still come.
    QTRY_COMPARE(first->frameSize(), QSize(320, 240));
    view->Rebuild();
    QVERIFY(!view->GetScreenShareView());
    QTest::qWait(50);

    // So does the end of the classroom.
    view->OnVchStartPlay(kRemoteTeacher, 1);
    QTRY_COMPARE(view->GetScreenShareView()->frameSize(), QSize(320, 240));
    // Destroys the canvas and its view in the middle of the stream. The wait then lets late frames
    // come in before the participant stops.
    m_window.reset();
    m_frame = nullptr;
    QTest::qWait(50);
    teacher.publish(1, false);
}

// Follows one share from the toolbar button to the closing of the selection window. The capture is
// driven first by the window's signals, for exact rectangles, then by its real button, which also
// lends out the widgets checked below.
void tst_CanvasShare::sharerStartsCapturesAndCloses()
{
    QVERIFY(m_room.enter(9));
    Participant &student =
        m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    openClassroom(m_room.uid());
    CanvasView *view = canvas();
    CameraView *strip = m_window->findChild<CameraView *>();
    QVERIFY(strip);
    PublicChatView *chat = view->GetChatView();
    QLabel *badge = m_window->findChild<QLabel *>(QStringLiteral("ChatCountLabel"));

    view->onToolbarButtonClicked(106);
    // The window does not open within the click, so it has to be waited for.
    QTRY_VERIFY(view->GetScreenShareSelectWnd());
    QPointer<ScreenShareSelectWnd> selection(view->GetScreenShareSelectWnd());
    QVERIFY(QTest::qWaitForWindowExposed(selection.data()));
    // The classroom hides itself for as long as the selection window is up.
    QVERIFY(!m_window->isVisible());
    QTRY_VERIFY(!student.eventsOf("vch_start_play").empty());
    QCOMPARE(student.eventsOf("vch_start_play").front().a, 1u);

    // The selection's rectangle goes on with its sides rounded up to multiples of 4.
    emit selection->signal_startShare({30, 40, 1001, 598});
    int32_t capture[4] = {};
    QVERIFY(Zontra::Test::screenCapture(capture));
    QCOMPARE(QRect(capture[0], capture[1], capture[2], capture[3]), QRect(30, 40, 1004, 600));
    emit selection->signal_stopShare();
    // No waiting here: the signal ends the capture before it returns, and the next start may
    // follow at once.
    QVERIFY(!Zontra::Test::screenCapture(capture));
    emit selection->signal_startShare({0, 0, 1000, 600});
    QVERIFY(Zontra::Test::screenCapture(capture));
    QCOMPARE(QRect(capture[0], capture[1], capture[2], capture[3]), QRect(0, 0, 1000, 600));
    emit selection->signal_stopShare();
    // Rounded up at the screen's corner, it is moved back onto the screen.
    const QSize screen = selection->windowHandle()->screen()->size();
    // The width 601 becomes 604, and from screen width minus 603 that ends one pixel off the
    // screen, so x moves to width minus 604. The height goes the same way, from 401 to 404.
    emit selection->signal_startShare({screen.width() - 603, screen.height() - 403, 601, 401});
    QVERIFY(Zontra::Test::screenCapture(capture));
    QCOMPARE(QRect(capture[0], capture[1], capture[2], capture[3]),
             QRect(screen.width() - 604, screen.height() - 404, 604, 404));
    emit selection->signal_stopShare();
    // The window's own start button.
    QTest::mouseClick(startButton(selection), Qt::LeftButton);
    // The rectangle is the window's own choice here, so the check is just that a capture runs.
    QVERIFY(Zontra::Test::screenCapture(capture));

    // The chat, the user list and the camera strip are lent to the window.
    QVERIFY(!chat->parentWidget()); // a panel of its own while the window hosts it
    QVERIFY(!chat->isVisible());
    QCOMPARE(strip->parentWidget(), selection.data());
    QCOMPARE(selection->GetCameraView(), strip);
    QCOMPARE(strip->direction(), CameraView::Vertical);

    // A chat line while sharing counts on the bottom bar too.
    ChatEvent line;
    line.SetMsg(QStringLiteral("看到了"));
    student.sendChat(0, ConvertSyncCmdToJson(&line).toStdString());
    QTRY_COMPARE(badge->text(), QStringLiteral("1"));

    // Closing undoes the whole share: capture and channel stop, the classroom shows again and the
    // lent widgets go home. The window itself is deleted later, hence the polling.
    selection->close();
    QTRY_VERIFY(selection.isNull());
    QVERIFY(!view->GetScreenShareSelectWnd());
    QVERIFY(m_window->isVisible());
    QVERIFY(!Zontra::Test::screenCapture(capture));
    QCOMPARE(chat->parentWidget(), m_window.get());
    // Back under the classroom window, but hidden: the chat is not popped open by its return, and
    // the count on the badge is cleared from view.
    QVERIFY(!chat->isVisible());
    QVERIFY(!badge->isVisible());
    QCOMPARE(strip->parentWidget(), m_window.get());
    QCOMPARE(strip->direction(), CameraView::Horizontal);
    QTRY_VERIFY(!student.eventsOf("vch_stop_play").empty());
}

// Sides are rounded up to multiples of 4, the rectangle is shifted if it then leaves the screen,
// and a side that no longer fits at all is rounded down.
void tst_CanvasShare::captureRectOnTheScreen_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("capture");
    QTest::newRow("rounded up inside")
        << QRect(30, 40, 1001, 598) << QSize(1920, 1080) << QRect(30, 40, 1004, 600);
    QTest::newRow("already in fours")
        << QRect(0, 0, 1000, 600) << QSize(1920, 1080) << QRect(0, 0, 1000, 600);
    // 197 + 604 is 801 on a screen 800 wide, so x becomes 196; 199 + 404 is 603 of 600, so y
    // becomes 196.
    QTest::newRow("at the edges, moved back")
        << QRect(197, 199, 601, 401) << QSize(800, 600) << QRect(196, 196, 604, 404);
    // 1365 rounds up to 1368, more than the 1366 there are. No shift can help, so the width is
    // 1364.
    QTest::newRow("full width, rounded down")
        << QRect(0, 100, 1365, 401) << QSize(1366, 768) << QRect(0, 100, 1364, 404);
    QTest::newRow("full height, rounded down")
        << QRect(10, 0, 600, 767) << QSize(1366, 767) << QRect(10, 0, 600, 764);
}

// The rectangle is worked out by a static function from the two sizes, so screens of other sizes
// can be tried without a window or a room.
void tst_CanvasShare::captureRectOnTheScreen()
{
    QFETCH(QRect, selection);
    QFETCH(QSize, screen);
    QFETCH(QRect, capture);
    QCOMPARE(CanvasView::captureRect(selection, screen), capture);
}

// The refusal comes before the window opens, after sharing has begun, or at the click on the start
// button. All three must end in the same state.
void tst_CanvasShare::refusedStart_data()
{
    QTest::addColumn<int>("refusal");
    QTest::newRow("start_video_record") << 0;
    QTest::newRow("record notice after the window opened") << 1;
    QTest::newRow("start_screen_capture") << 2;
}

void tst_CanvasShare::refusedStart()
{
    QFETCH(int, refusal);
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    openClassroom(m_room.uid());
    CanvasView *view = canvas();
    CameraView *strip = m_window->findChild<CameraView *>();
    QPointer<ScreenShareSelectWnd> selection;
    if (refusal == 0) {
        // Makes the next call fail with code 12. The selection window must not open at all, so the
        // pointer stays null and the later isNull() check holds from the start.
        Zontra::Test::failNext(Zontra::Test::StartVideoRecord, 12);
        view->StartScreenShare();
        m_room.settle();
        QTest::qWait(100);
    } else {
        // Armed early, but the capture starts only with the button, so the window still opens
        // first.
        if (refusal == 2)
            Zontra::Test::failNext(Zontra::Test::StartScreenCapture, 13);
        view->StartScreenShare();
        QTRY_VERIFY(view->GetScreenShareSelectWnd());
        selection = view->GetScreenShareSelectWnd();
        QVERIFY(QTest::qWaitForWindowExposed(selection.data()));
        QTest::mouseClick(startButton(selection), Qt::LeftButton);
        if (refusal == 1) {
            // Shows that the share was really under way, with the strip lent out, before the
            // notice for channel 1 takes it back.
            QCOMPARE(strip->parentWidget(), selection.data());
            QVERIFY(Zontra::Test::fireRoomEvent(
                [](Zontra::IWBZoneEvent &sink) { sink.on_vch_start_record(1, 7); }));
        }
    }

    QTRY_VERIFY(selection.isNull());
    QVERIFY(!view->GetScreenShareSelectWnd());
    QVERIFY(m_window->isVisible());
    QCOMPARE(strip->parentWidget(), m_window.get());
    int32_t capture[4] = {};
    QVERIFY(!Zontra::Test::screenCapture(capture));
    // Exactly one toast, whichever step was refused.
    QTRY_COMPARE(toasts(view), QStringList{QStringLiteral("视频错误")});
    m_room.settle();
    // Others may have seen the share start, depending on the step; each start they saw must be
    // matched by a stop.
    QCOMPARE(student.eventsOf("vch_start_play").size(), student.eventsOf("vch_stop_play").size());
}

// A share running in the room blocks one's own: the request ends in a toast, no window opens and
// the other participant hears of no start.
void tst_CanvasShare::secondShareWhileWatching()
{
    QVERIFY(m_room.enter(9));
    Participant &other = m_room.participant(kStudent, 6, "小明");
    openClassroom(m_room.uid());
    CanvasView *view = canvas();
    other.publish(1, true, 320, 240);
    QTRY_VERIFY(view->GetScreenShareView() && view->GetScreenShareView()->isVisible());
    view->StartScreenShare();
    QCOMPARE(toasts(view), QStringList{QStringLiteral("当前正在屏幕共享中")});
    m_room.settle();
    QTest::qWait(100);
    QVERIFY(!view->GetScreenShareSelectWnd());
    QVERIFY(other.eventsOf("vch_start_play").empty());
    other.publish(1, false);
    QTRY_VERIFY(!view->GetScreenShareView());
}

void tst_CanvasShare::doubleStartOpensOneWindow()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudent, 6, "小明");
    openClassroom(m_room.uid());
    CanvasView *view = canvas();
    // Both starts are answered before the first window opens.
    view->onToolbarButtonClicked(106);
    view->onToolbarButtonClicked(106);
    QTRY_VERIFY(view->GetScreenShareSelectWnd());
    m_room.settle();
    QTest::qWait(100);
    // By now the second answer has had time to arrive; it must find the first window and open none
    // beside it.
    QCOMPARE(openSelectionWindows(), 1);

    view->GetScreenShareSelectWnd()->close();
    QTRY_VERIFY(!view->GetScreenShareSelectWnd());
    QCOMPARE(openSelectionWindows(), 0);
    QVERIFY(m_window->isVisible());
}

void tst_CanvasShare::classEndsWhileSharing()
{
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    openClassroom(m_room.uid());
    canvas()->StartScreenShare();
    QTRY_VERIFY(canvas()->GetScreenShareSelectWnd());
    QPointer<ScreenShareSelectWnd> selection(canvas()->GetScreenShareSelectWnd());
    QVERIFY(QTest::qWaitForWindowExposed(selection.data()));
    QTest::mouseClick(startButton(selection), Qt::LeftButton);
    int32_t capture[4] = {};
    QVERIFY(Zontra::Test::screenCapture(capture));
    QTRY_VERIFY(!student.eventsOf("vch_start_play").empty());

    // The share, its window and the widgets lent to it end with the classroom.
    m_window.reset();
    m_frame = nullptr;
    QVERIFY(selection.isNull());
    QCOMPARE(openSelectionWindows(), 0);
    QVERIFY(!Zontra::Test::screenCapture(capture));
    // The stop must still get out to the room although the canvas that shared no longer exists.
    QTRY_VERIFY(!student.eventsOf("vch_stop_play").empty());
}

QTEST_MAIN(tst_CanvasShare)
#include "tst_canvasshare.moc"
