#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Camera/CameraViewLayout.h"
#include "ClassroomWindow/Camera/PeerFunctionView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewArea.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Camera/Praise/PeerPraiseView.h"
#include "ClassroomWindow/Camera/VideoHideBtn.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Course/CourseResponse.h"
#include "RoomFixture.h"
#include "ZontraTestControl.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;
using Cell = PeerViewArea::PeerViewAreaPosition;

namespace {

// Hands each new size of the widget it watches to a callback.
class ResizeRecorder : public QObject
{
public:
    // The callback is called directly from the event delivery, so whatever it captures must
    // outlive the time the filter is installed.
    explicit ResizeRecorder(std::function<void(const QSize &)> record) : m_record(std::move(record))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event type is checked first, because only a Resize event may be cast to
        // QResizeEvent.
        if (event->type() == QEvent::Resize)
            m_record(static_cast<QResizeEvent *>(event)->size());
        // The base filter returns false, so the watched widget still handles the event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QSize &)> m_record;
};

constexpr uint32_t kTeacher = 30001;
// A participant with USER_CHAT alone is in the room but gets no student slot; the stage bit is
// what brings one.
constexpr uint32_t kOnStage = Zontra::USER_CHAT | Zontra::USER_STAGE;
// Large enough for 4 columns and 2 rows of 320 x 240 cells (1487 / 320 = 4.6, 700 / 240 = 2.9), so
// the grid starts with 8 free cells. The cell counts expected in the tests rest on this size.
const QSize kCanvas(1487, 700);

struct Student
{
    uint32_t uid;
    const char *name;
};
// The order matters: addStudents() takes entries from the front, and tests work out slot indexes
// and grid cells from an entry's index. A count passed to addStudents() may not exceed these five.
const Student kStudents[] = {
    {20001, "小明"}, {20002, "小红"}, {20003, "李华"}, {20004, "赵雷"}, {20005, "欧阳明月"}};

ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

PeerViewManager *manager()
{
    return PeerViewManager::GetInstance();
}

PeerViewArea *area()
{
    return PeerViewArea::getInstance();
}

// Column becomes x and row becomes y, so a cell can be multiplied directly by the cell size to get
// a position in pixels.
QPoint cellOf(const PeerView *seat)
{
    return QPoint(seat->areaPosition().column, seat->areaPosition().row);
}

// Stands in for the courseware canvas: takes the seats the strip hands over, lets them
// go when they return, and on a resize renews the grid and rescales its seats.
class TestCanvas : public QWidget
{
public:
    explicit TestCanvas(QWidget *parent) : QWidget(parent)
    {
        // A plain child widget lets its parent's background through. Filling it with its own pale
        // colour sets the canvas apart from the window's dark backdrop in the grabbed pictures.
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0xf4, 0xf1, 0xe8));
        setPalette(colours);
    }

    // Takes over a seat at the big canvas size. It is reached through the strip's forward signal
    // and also from directMove().
    void reserve(PeerView *seat)
    {
        seat->setParentToWidget(this);
        const QSize size = PeerView::realPeerViewBigSizeForCanvas();
        // The maximum is raised before the resize, since QWidget clamps a resize to the maximum
        // size and a strip seat could otherwise stay small.
        seat->setMaximumSize(size);
        seat->resize(size);
        // A seat handed over again while still listed is only reparented and resized; it gets no
        // second entry and no further connections.
        if (m_seats.contains(seat))
            return;
        m_seats.append(seat);
        // Either signal takes the seat off the list, after which resizes of the canvas no longer
        // touch it.
        for (auto signal : {&PeerView::signal_raiseDone, &PeerView::signal_restorePos})
            connect(seat, signal, this, [this, seat] { m_seats.removeAll(seat); });
        // A seat that is removed for good must leave the list too, or the next resize would use a
        // pointer to a destroyed widget.
        connect(seat, &PeerView::removed, this, [this, seat] { m_seats.removeAll(seat); });
        // During a drag the seat can have the window as its parent. If that is still so when the
        // move is reported, the canvas takes the seat; a seat with any other parent, such as the
        // strip's content widget, is left where it is.
        connect(seat, &MoveableWidget::moved, this, [this, seat] {
            if (seat->parentWidget() == window())
                seat->setParentToWidget(this);
        });
    }

    // The seat is reserved first because the geometry is in canvas coordinates and must replace
    // the default size that reserve() sets.
    void directMove(PeerView *seat, const QRect &geometry)
    {
        reserve(seat);
        seat->moveToSyncGeometry(geometry);
    }

    // Returned by value, so a caller's loop is not disturbed when a signal takes a seat off the
    // list meanwhile.
    QList<PeerView *> seats() const { return m_seats; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The grid is rebuilt for the new size before the seats adapt, so they meet the new number
        // of columns and rows. Size and position then scale by new over old size, which is why
        // both sizes are passed on.
        area()->reset(event->size());
        for (PeerView *seat : qAsConst(m_seats)) {
            seat->onCanvasRectChanged(rect());
            seat->adjustCanvasSize(event->size(), event->oldSize());
            seat->adjustCanvasPosition(event->size(), event->oldSize());
        }
        QWidget::resizeEvent(event);
    }

private:
    QList<PeerView *> m_seats;
};

// A drag with the left button by `delta` screen pixels in small steps, as the window
// system delivers it to the seat.
void drag(PeerView *seat, const QPoint &delta)
{
    // The pointer is tracked in screen coordinates and mapped into the seat anew for each event,
    // because the seat moves under the pointer and its local coordinates shift with it.
    QPoint global = seat->mapToGlobal(seat->rect().center());
    // sendEvent() delivers synchronously, so when drag() returns the seat has handled press, moves
    // and release.
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, seat->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(seat, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // Each step is the difference of two rounded partial sums, so rounding errors cancel and
        // the steps add up to exactly `delta`. For 10 pixels in 12 steps the sums run 1, 2, 3, 3
        // and so on up to 10, giving steps of 1, 1, 1, 0.
        global += delta * i / steps - delta * (i - 1) / steps;
        // A move event names no button of its own; the held left button is what makes it a drag.
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// Starts a fall from the strip or a rise from the canvas. The motion is animated, so callers wait
// for the new parent or mode before relying on the seat's place.
void doubleClick(PeerView *seat)
{
    QTest::mouseDClick(seat, Qt::LeftButton, Qt::NoModifier, seat->rect().center());
}

} // namespace

// The room is started once for the whole class, while the window, strip and canvas are built anew
// by each test that needs them.
class tst_CameraView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void teacherSeatWaitsThenTakesTheTeacher();
    void stageChangesAddAndRemoveSlots();
    void scrollButtonsAndSizes();
    void wheelSteps_data();
    void wheelSteps();
    void praiseCountsAndReply();
    void layoutOrderAndHead();
    void maxStageCount_data();
    void maxStageCount();
    void fallsTakeCellsAndRaiseGivesBack();
    void resizeKeepsCellsAndScales();
    void userLeavesWhileSeatMoves_data();
    void userLeavesWhileSeatMoves();
    void dragOutAndBack();
    void directionSwitch();
    void removalAnimations_data();
    void removalAnimations();
    void hideButtonToggles();
    void grabStripAndCanvas();

private:
    // A classroom window with its strip and, below it, a canvas of the given size.
    void openClassroom(uint32_t hostUid, const QSize &canvas = kCanvas);
    void addStudents(int count, uint32_t state = kOnStage);
    // A user who joins after the window has opened may not have a seat yet, so the result is
    // awaited in that case.
    PeerView *seatOf(uint32_t uid) const { return manager()->peerViewForUid(uid); }
    CameraViewLayout *stripLayout() const { return m_strip->stripLayout(); }

    RoomFixture m_room;
    // Owns the window and through it the canvas. It stays empty in tests that need no classroom.
    std::unique_ptr<ClassroomWindow> m_window;
    // Not owned, and valid only as long as the window lives; the same holds for the canvas, and
    // cleanup() sets both to null.
    CameraView *m_strip = nullptr;
    TestCanvas *m_canvas = nullptr;
};

void tst_CameraView::initTestCase()
{
    // Qt Test skips the test functions when a check in initTestCase() fails, so none of them runs
    // without a room.
    QVERIFY(m_room.start());
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    // Set on the application rather than on a window, so that it also reaches widgets created
    // later, including those without a classroom window.
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_CameraView::cleanup()
{
    m_window.reset();
    // Read right after the window is gone, to show that destroying the window also disposes of the
    // manager. The check itself comes last, because a failing QVERIFY returns at once and would
    // skip leaving the room.
    const bool managerLeft = PeerViewManager::IsCreated();
    m_strip = nullptr;
    m_canvas = nullptr;
    m_room.leave();
    QVERIFY(!managerLeft);
}

void tst_CameraView::cleanupTestCase()
{
    m_room.stop();
}

// Needs a room that has been entered, as it takes the course id from there. Passing the local uid
// as host makes the local user the teacher; another uid leaves the teacher seat to that user.
void tst_CameraView::openClassroom(uint32_t hostUid, const QSize &canvas)
{
    // Participants added shortly before are allowed to arrive first, so the strip is built with
    // them present and tests can compare its uids without waiting.
    m_room.settle();
    m_window = std::make_unique<ClassroomWindow>();
    // The classroom's own backdrop, against which the placeholders are drawn.
    m_window->setStyleSheet(QStringLiteral("LS--ClassroomWindow { background: #2B3A53; }"));
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.host_uid = hostUid;
    // The course goes in before the strip is made, so the host uid is already set when the strip
    // appears.
    m_window->UpdateCourseInfo(course);
    m_window->createCameraView();
    m_strip = m_window->findChild<CameraView *>();
    QVERIFY(m_strip);
    // The window is the parent, so the canvas is deleted together with it.
    m_canvas = new TestCanvas(m_window.get());
    // With a stretch of 1 the canvas takes the height that the strip leaves over. The window's
    // height below is therefore the sum of both, for instance 145 + 700 = 845.
    static_cast<QBoxLayout *>(m_window->layout())->addWidget(m_canvas, 1);
    connect(m_strip, &CameraView::signal_peerViewForward, m_canvas, &TestCanvas::reserve);
    connect(m_strip, &CameraView::signal_peerViewDirectMove, m_canvas, &TestCanvas::directMove);
    m_window->resize(canvas.width(), m_strip->height() + canvas.height());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The grid is computed from the size in the canvas's resize event, so the exact size must be
    // reached before a test counts cells.
    QTRY_COMPARE(m_canvas->size(), canvas);
}

// Adds the first `count` entries of kStudents with role 6; the teachers in these tests have role
// 9. The order of adding is the order in which the strip is expected to show them.
void tst_CameraView::addStudents(int count, uint32_t state)
{
    for (int i = 0; i < count; ++i)
        m_room.participant(kStudents[i].uid, 6, kStudents[i].name, state);
    m_room.settle();
}

void tst_CameraView::teacherSeatWaitsThenTakesTheTeacher()
{
    // The local user is a student here and the host has not joined, which is what leaves the
    // teacher seat waiting.
    QVERIFY(m_room.enter(6));
    openClassroom(kTeacher);
    // Only the teacher seat, waiting under key 0; the local student is not on stage.
    QCOMPARE(stripLayout()->slotWidgets().size(), 1);
    auto *waiting = qobject_cast<PeerView *>(stripLayout()->slotWidgets().first());
    QVERIFY(waiting && waiting->isTeacher());
    QCOMPARE(manager()->peerViewForUid(0), waiting);
    QVERIFY(m_strip->allPeerViewUID().isEmpty());
    QVERIFY(m_window->GetCurrOnStageUsers().isEmpty());

    // The teacher's positions move it onto the canvas before the teacher came.
    emit waiting->signal_directMove(waiting, QRect(100, 50, 320, 240));
    // The signal passes through the strip to TestCanvas::directMove() before emit returns, so
    // parent and placeholder are checked at once. Only the geometry is reached later and has to be
    // awaited.
    QCOMPARE(waiting->parentWidget(), m_canvas);
    QVERIFY(stripLayout()->placeholder(0));
    QTRY_COMPARE(waiting->geometry(), QRect(100, 50, 320, 240));

    m_room.participant(kTeacher, 9, "王老师", Zontra::USER_CHAT);
    // The waiting seat is reused rather than replaced: it takes over the uid, and its placeholder
    // moves from key 0 to the teacher's uid.
    QTRY_COMPARE(waiting->GetUserState().uid, kTeacher);
    QVERIFY(!stripLayout()->placeholder(0));
    QVERIFY(stripLayout()->placeholder(kTeacher));
    // The placeholder keeps the uid it was made with.
    QVERIFY(m_strip->allPeerViewUID().isEmpty());

    // Raised, the seat finds its re-keyed placeholder at the head of the strip.
    waiting->raiseToCameraView();
    // The mode changes only when the rise has ended, so the plain checks below rely on this wait.
    QTRY_COMPARE(waiting->GetMode(), PeerView::ModeCameraView);
    QCOMPARE(stripLayout()->slotWidgets(), QVector<QWidget *>{waiting});
    QCOMPARE(m_strip->allPeerViewUID(), QVector<uint>{kTeacher});
    QVERIFY(!stripLayout()->placeholder(kTeacher));

    // A second teacher finds no waiting seat.
    Zontra::UserInfo other;
    other.uid = 30002;
    other.role = 9;
    QVERIFY(!m_strip->AddUser(other));
}

void tst_CameraView::stageChangesAddAndRemoveSlots()
{
    QVERIFY(m_room.enter(6));
    Participant &teacher = m_room.participant(kTeacher, 9, "王老师", Zontra::USER_CHAT);
    m_room.participant(kStudents[0].uid, 6, kStudents[0].name, kOnStage);
    Participant &studentB =
        m_room.participant(kStudents[1].uid, 6, kStudents[1].name, Zontra::USER_CHAT);
    openClassroom(kTeacher);
    const uint a = kStudents[0].uid;
    const uint b = kStudents[1].uid;
    // Student B is in the room without the stage bit and so has no slot yet.
    QCOMPARE(m_strip->allPeerViewUID(), (QVector<uint>{kTeacher, a}));

    teacher.stateOp(Zontra::STATE_OP_SET_USER_BITS, b, Zontra::USER_STAGE);
    // The change goes through the room and comes back as an event, hence the wait.
    QTRY_COMPARE(m_strip->allPeerViewUID(), (QVector<uint>{kTeacher, a, b}));
    teacher.stateOp(Zontra::STATE_OP_CLEAR_USER_BITS, a, Zontra::USER_STAGE);
    QTRY_COMPARE(m_strip->allPeerViewUID(), (QVector<uint>{kTeacher, b}));
    QCOMPARE(stripLayout()->slotWidgets().size(), 2);

    // The teacher's own stage changes nothing.
    teacher.stateOp(Zontra::STATE_OP_SET_USER_BITS, kTeacher, Zontra::USER_STAGE);
    teacher.stateOp(Zontra::STATE_OP_CLEAR_USER_BITS, kTeacher, Zontra::USER_STAGE);
    m_room.settle();
    // Nothing is expected to change, so there is no condition to wait for; the pause gives an
    // unwanted change time to show up.
    QTest::qWait(100);
    QCOMPARE(m_strip->allPeerViewUID(), (QVector<uint>{kTeacher, b}));

    // A seat on the canvas whose user leaves leaves no slot behind.
    PeerView *seatB = seatOf(b);
    emit seatB->signal_directMove(seatB, QRect(400, 100, 320, 240));
    // The seat has left the strip, but its placeholder still reports the uid in the same slot.
    QCOMPARE(m_strip->allPeerViewUID(), (QVector<uint>{kTeacher, b}));
    QVERIFY(seatB->holdsAreaPosition());
    // Counted while the seat holds its cell, so its leaving must raise the number by exactly one.
    const int freeBefore = area()->freeCount();
    // The guarded pointer turns null when the seat is destroyed; `seatB` must not be used after
    // that.
    QPointer<PeerView> watched(seatB);
    studentB.leave();
    QTRY_VERIFY(watched.isNull());
    QCOMPARE(m_strip->allPeerViewUID(), QVector<uint>{kTeacher});
    QCOMPARE(stripLayout()->slotWidgets().size(), 1);
    QCOMPARE(area()->freeCount(), freeBefore + 1);
}

void tst_CameraView::scrollButtonsAndSizes()
{
    QVERIFY(m_room.enter(9));
    addStudents(3);
    openClassroom(m_room.uid());
    const QSize seat = PeerView::realPeerViewNormalSize(m_window.get());
    QCOMPARE(seat, QSize(180, 135)); // a 1920-pixel screen
    QCOMPARE(m_strip->height(), seat.height() + 10);
    QCOMPARE(m_strip->GetViewWidth(), seat.width() + 10);
    // The teacher seat and three students.
    const int n = 4;

    // Lent out, as to the screen-share window.
    CameraView *strip = m_window->TakeCameraView();
    // After the strip is taken, the window behaves as if it had none: size (-1, -1), no users on
    // stage, and null for a second request.
    QCOMPARE(strip, m_strip);
    QVERIFY(!strip->parentWidget());
    QCOMPARE(m_window->getCameraViewSize(), QSize(-1, -1));
    QVERIFY(m_window->GetCurrOnStageUsers().isEmpty());
    QVERIFY(!m_window->TakeCameraView());
    QWidget shareWindow;
    // The share window now owns the strip. ReturnCameraView() below must give it another parent
    // before this local window goes out of scope, or the strip would be destroyed with it.
    strip->setParent(&shareWindow);
    shareWindow.resize(1200, 800);
    shareWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shareWindow));

    auto *left = strip->findChild<QPushButton *>("LeftScrollBtn");
    auto *right = strip->findChild<QPushButton *>("RightScrollBtn");
    auto *up = strip->findChild<QPushButton *>("UpScrollBtn");
    auto *down = strip->findChild<QPushButton *>("DownScrollBtn");
    // On a 1920-pixel screen this is 24 x 60 for the side buttons and, turned round, 60 x 24 for
    // the upper and lower ones.
    QCOMPARE(left->size(), QSize(1920 / 80, 1920 / 32));
    QCOMPARE(up->size(), QSize(1920 / 32, 1920 / 80));

    // Horizontal: shown exactly when (width + 5) x N reaches the strip's width.
    for (int extra : {0, 1}) {
        // The limit is (180 + 5) x 4 = 740: at 740 the buttons show, at 741 they are hidden.
        // isHidden() reads the button's own flag and does not depend on whether its parents are
        // visible.
        strip->resize((seat.width() + 5) * n + extra, strip->height());
        QCOMPARE(left->isHidden(), extra == 1);
        QCOMPARE(right->isHidden(), extra == 1);
        QVERIFY(up->isHidden() && down->isHidden());
    }
    strip->resize(1000, strip->height());
    const int h = strip->height();
    // With a strip 145 high the button sits at y = (145 - 60) / 2 = 42; the right one starts at x
    // = 1000 - 24 - 15 = 961.
    QCOMPARE(left->pos(), QPoint(15, (h - left->height()) / 2));
    QCOMPARE(right->pos(), QPoint(1000 - right->width() - 15, (h - right->height()) / 2));

    // Vertical: hidden while (height + 5) x N + 5 fits the maximum height.
    strip->SetDirection(CameraView::Vertical);
    // (135 + 5) x 4 + 5 = 565. A maximum of 565 fits all four seats without buttons; at 564 the
    // strip is cut to that height and the buttons appear.
    const int total = (seat.height() + 5) * n + 5;
    for (int less : {0, 1}) {
        strip->SetVerticalMaxHeight(total - less);
        // Called after each new maximum so that the strip takes on the matching size.
        strip->AdjustSize();
        QCOMPARE(strip->size(), QSize(seat.width() + 10, total - less));
        QCOMPARE(up->isHidden(), less == 0);
        QCOMPARE(down->isHidden(), less == 0);
        QVERIFY(left->isHidden() && right->isHidden());
    }
    // The loop ended with the lower maximum, so the strip is 564 high here and the lower button
    // sits at 564 - 24 - 15 = 525.
    QCOMPARE(up->pos(), QPoint((strip->width() - up->width()) / 2, 15));
    QCOMPARE(down->pos(),
             QPoint((strip->width() - down->width()) / 2, strip->height() - down->height() - 15));

    // Back in the window: horizontal again, directly under the (absent) title bar.
    m_window->ReturnCameraView(strip);
    QCOMPARE(strip->direction(), CameraView::Horizontal);
    QCOMPARE(strip->parentWidget(), m_window.get());
    // Index 0 puts the strip above the canvas again, which stayed in the layout meanwhile.
    QCOMPARE(m_window->layout()->indexOf(strip), 0);
    QCOMPARE(m_window->getCameraViewSize(), strip->size());
    QCOMPARE(m_window->GetCurrOnStageUsers().size(), n);
    QCOMPARE(strip->height(), seat.height() + 10);
}

// The two signs are not symmetric: +60 already scrolls a full step of 50 back, while -60 does not
// scroll and only -120 goes 50 forward.
void tst_CameraView::wheelSteps_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("moved");
    for (int direction : {0, 1}) {
        const QByteArray name = direction ? "vertical " : "horizontal ";
        QTest::newRow(QByteArray(name + "+120").constData()) << direction << 120 << -50;
        QTest::newRow(QByteArray(name + "+60").constData()) << direction << 60 << -50;
        QTest::newRow(QByteArray(name + "-60").constData()) << direction << -60 << 0;
        QTest::newRow(QByteArray(name + "-120").constData()) << direction << -120 << 50;
    }
}

void tst_CameraView::wheelSteps()
{
    QFETCH(int, direction);
    QFETCH(int, angle);
    QFETCH(int, moved);
    QVERIFY(m_room.enter(9));
    addStudents(4);
    // Five seats of 185 pixels need 925 in a window 500 wide, so the strip has room to scroll.
    openClassroom(m_room.uid(), QSize(500, 400));
    if (direction == 1) {
        m_strip->SetDirection(CameraView::Vertical);
        m_strip->SetVerticalMaxHeight(300);
        m_strip->AdjustSize();
    }
    QScrollArea *scroll = m_strip->scrollArea();
    QScrollBar *bar = direction ? scroll->verticalScrollBar() : scroll->horizontalScrollBar();
    // The range is set once the layout has run. It must exceed 150, because the test starts at 100
    // and moves up to 50 forward; a smaller range would clamp the result.
    QTRY_VERIFY(bar->maximum() > 150);
    bar->setSliderPosition(100);

    // Over a seat, as the pointer would be.
    QWidget *viewport = scroll->viewport();
    const QPoint at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QCOMPARE(bar->sliderPosition(), 100 + moved);
    // An ignored wheel event would travel on to the parent widget, so the strip must accept it
    // even when it does not scroll.
    QVERIFY(wheel.isAccepted());

    // The buttons jump to the ends.
    const char *toEnd = direction ? "DownScrollBtn" : "RightScrollBtn";
    const char *toStart = direction ? "UpScrollBtn" : "LeftScrollBtn";
    m_strip->findChild<QPushButton *>(toEnd)->click();
    QCOMPARE(bar->sliderPosition(), bar->maximum());
    m_strip->findChild<QPushButton *>(toStart)->click();
    QCOMPARE(bar->sliderPosition(), 0);
}

void tst_CameraView::praiseCountsAndReply()
{
    QVERIFY(m_room.enter(9));
    addStudents(2);
    openClassroom(m_room.uid());
    const uint a = kStudents[0].uid;
    const uint b = kStudents[1].uid;
    QSignalSpy forwarded(m_window.get(), &ClassroomWindow::signal_userPraiseCountChanged);
    // Tells whether the button is hidden by its own flag. The seat must exist, as the lookup is
    // not checked.
    const auto praiseButtonShown = [this](uint uid) {
        return !seatOf(uid)
                    ->functionView()
                    ->button(PeerFunctionView::GivePraisingButton)
                    ->isHidden();
    };

    GetPraiseResponse reply;
    reply.total = 10;
    // The sum below matches these entries, 2 + 1 = 3, and is the starting value for the counting
    // that follows.
    reply.praises = {{int(a), 2}, {int(b), 1}};
    reply.praise_sum = 3;
    m_strip->SetPraiseResponse(&reply);
    QCOMPARE(PeerPraiseView::getTotalPraiseCount(), 10);
    QCOMPARE(PeerPraiseView::getCurrentPraiseCount(), 3);
    QCOMPARE(seatOf(a)->praiseView()->praiseCount(), 2);
    QVERIFY(praiseButtonShown(a) && praiseButtonShown(b));

    // Counted per uid, also for a uid without a seat.
    emit bridge()->signal_user_praised(a);
    emit bridge()->signal_user_praised(99999);
    // Student A goes from 2 to 3 and the unknown uid from 0 to 1, so the class total rises from 3
    // to 5. Each praise is forwarded once with the uid and its new count.
    QCOMPARE(m_strip->praiseCount(a), 3);
    QCOMPARE(m_strip->praiseCount(99999), 1);
    QCOMPARE(PeerPraiseView::getCurrentPraiseCount(), 5);
    QCOMPARE(forwarded.size(), 2);
    QCOMPARE(forwarded.at(0), (QVariantList{int(a), 3}));
    QCOMPARE(forwarded.at(1), (QVariantList{99999, 1}));

    // A class without praise: listed seats lose the button, unlisted keep theirs, and
    // every later seat comes without it.
    reply.total = 0;
    reply.praises = {{int(a), 3}};
    m_strip->SetPraiseResponse(&reply);
    QVERIFY(!praiseButtonShown(a));
    QVERIFY(praiseButtonShown(b));
    // A new response replaces the counts, so the uid it does not list falls back to 0.
    QCOMPARE(m_strip->praiseCount(99999), 0);
    m_room.participant(kStudents[2].uid, 6, kStudents[2].name, kOnStage);
    QTRY_VERIFY(seatOf(kStudents[2].uid));
    QVERIFY(!praiseButtonShown(kStudents[2].uid));
}

void tst_CameraView::layoutOrderAndHead()
{
    // Slots by strip position: a placeholder of position 5 goes after the seat of 5.
    {
        QWidget host;
        CameraViewLayout layout(&host);
        host.show();
        QVector<PeerView *> seats;
        for (int position : {3, 5, 7}) {
            seats << new PeerView(false, position, 0, &host);
            layout.addPeerViewWidget(seats.last());
        }
        // Arguments are strip position, uid and size; the uid 42 comes back below.
        auto *holder = new CameraViewLayout::PeerViewPlaceholder(5, 42, QSize(180, 135));
        layout.insertPeerViewWidgetForPosition(5, holder);
        QCOMPARE(layout.slotWidgets(), (QVector<QWidget *>{seats[0], seats[1], holder, seats[2]}));
        // Seats without a user (uid 0) are left out of the uids.
        QCOMPARE(layout.getAllPeerViewUID(), QVector<uint>{42});
        // Inserting a widget that already has a slot adds no second one: the count stays at three
        // seats and one placeholder.
        layout.insertPeerViewWidgetForPosition(5, seats[1]);
        QCOMPARE(layout.memberCount(), 4);
        holder->show();
        // The border is switched through the object name, which style sheets can select by. Hiding
        // the placeholder also takes the border away, so it does not come back with one.
        holder->setBorderEnabled(true);
        QCOMPARE(holder->objectName(), QStringLiteral("PeerViewPlaceHolderWithBorder"));
        holder->hide();
        QCOMPARE(holder->objectName(), QStringLiteral("PeerViewPlaceHolder"));
    }

    // Eight slots fill the stage: they are centred on the window's width.
    QVERIFY(m_room.enter(9));
    addStudents(5);
    for (uint32_t uid : {20011u, 20012u})
        m_room.participant(uid, 6, "学生", kOnStage);
    openClassroom(m_room.uid(), QSize(1500, 600));
    // The teacher, five students and the two added ones make eight, the maximum when neither room
    // nor course sets another.
    QCOMPARE(stripLayout()->memberCount(), 8);
    auto *outer = static_cast<QBoxLayout *>(m_strip->scrollArea()->widget()->layout());
    // Fetches the first layout item afresh for each check, since the layout may swap its spacer
    // between them and a kept pointer could go stale.
    const auto leading = [outer] { return outer->itemAt(0)->spacerItem(); };
    // Eight slots of 185 take 1480 of the 1500 pixels, so 10 remain on each side as a fixed
    // margin.
    QTRY_VERIFY(leading() && leading()->sizeHint().width() == (1500 - 185 * 8) / 2);
    QVERIFY(!(leading()->expandingDirections() & Qt::Horizontal));

    // One slot fewer: a stretch again.
    bridge()->SetUserStageState(20012, false, true);
    QTRY_COMPARE(stripLayout()->memberCount(), 7);
    QVERIFY(leading() && (leading()->expandingDirections() & Qt::Horizontal));
}

// The room's value wins if it is not 0, then the course's, then the default of 8. Without a
// classroom window the course's value is not found, so the default applies.
void tst_CameraView::maxStageCount_data()
{
    QTest::addColumn<int>("roomMax");
    QTest::addColumn<int>("courseCount");
    QTest::addColumn<bool>("classroom");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing set") << 0 << 0 << true << 8;
    QTest::newRow("the room's") << 3 << 5 << true << 3;
    QTest::newRow("the course's") << 0 << 5 << true << 5;
    QTest::newRow("no classroom") << 0 << 5 << false << 8;
}

void tst_CameraView::maxStageCount()
{
    QFETCH(int, roomMax);
    QFETCH(int, courseCount);
    QFETCH(bool, classroom);
    QFETCH(int, expected);
    QVERIFY(m_room.enter(9));
    Zontra::Test::setMaxStageCount(m_room.roomId(), roomMax);
    if (classroom) {
        // The window is never shown and gets no strip; it only has to exist and carry the course.
        // Kept in the member, it is destroyed by cleanup() as usual.
        m_window = std::make_unique<ClassroomWindow>();
        CourseInfo course;
        course.stagecount = courseCount;
        m_window->UpdateCourseInfo(course);
    }
    QWidget host;
    CameraViewLayout layout(&host);
    QCOMPARE(layout.getMaxStageCount(), expected);
}

void tst_CameraView::fallsTakeCellsAndRaiseGivesBack()
{
    QVERIFY(m_room.enter(9));
    addStudents(5);
    openClassroom(m_room.uid());
    QCOMPARE(PeerView::realPeerViewBigSizeForCanvas(), QSize(320, 240));
    QCOMPARE(area()->rows(), 2);
    QCOMPARE(area()->columns(), 4);

    // Cells are handed out down each column before the next column starts, so the third seat lands
    // at the top of the second column.
    const QVector<QPoint> cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}}; // (column, row)
    for (int i = 0; i < 4; ++i) {
        PeerView *seat = seatOf(kStudents[i].uid);
        doubleClick(seat);
        // The canvas mode is set as soon as the fall starts, while the new parent follows only on
        // landing.
        QCOMPARE(seat->GetMode(), PeerView::ModeCanvas);
        // A child widget is clipped to its parent, so the seat travels as a child of the window,
        // which spans both strip and canvas.
        QCOMPARE(seat->parentWidget(), m_window.get());
        QVERIFY(stripLayout()->placeholder(kStudents[i].uid));
        // A double-click while it falls changes nothing.
        doubleClick(seat);
        QVERIFY(seat->animationRunning());
        QTRY_COMPARE(seat->parentWidget(), m_canvas);
        QCOMPARE(cellOf(seat), cells[i]);
        // Each seat sits one pixel in from its cell's corner: cell (1, 1) gives (321, 241).
        QCOMPARE(seat->geometry(), QRect(cells[i].x() * 320 + 1, cells[i].y() * 240 + 1, 320, 240));
        QCOMPARE(seat->GetMode(), PeerView::ModeCanvas);
    }
    QCOMPARE(area()->freeCount(), 4);
    // On the teacher's client the room shows the seats on the canvas, microphones open.
    const auto roomState = [this](uint32_t uid) {
        // Yields the state bits the room holds for a user, or 0 if the user is not there.
        for (const Zontra::UserInfo &user : Zontra::Test::roomUsers(m_room.roomId())) {
            if (user.uid == uid)
                return user.state;
        }
        return 0u;
    };
    const uint third = kStudents[2].uid;
    QTRY_VERIFY((roomState(third) & (Zontra::USER_HEAD | Zontra::USER_MIC)) ==
                (Zontra::USER_HEAD | Zontra::USER_MIC));
    // The strip keeps the order: the teacher seat, then four placeholders and a seat.
    QCOMPARE(m_strip->allPeerViewUID().size(), 6);

    // Raised, the seat returns its cell and gets its microphone and placement back.
    PeerView *seat = seatOf(third);
    doubleClick(seat);
    // The cell is returned when the rise starts, whereas the mode changes only at its end; for a
    // fall the mode comes first.
    QCOMPARE(area()->freeCount(), 5);
    doubleClick(seat); // ignored while it rises
    QTRY_COMPARE(seat->GetMode(), PeerView::ModeCameraView);
    QCOMPARE(seat->parentWidget(), m_strip->scrollArea()->widget());
    QVERIFY(!stripLayout()->placeholder(third));
    QVERIFY(!m_canvas->seats().contains(seat));
    // The teacher seat is slot 0 and students follow from 1, so the third student belongs at 3
    // even though its neighbours are placeholders.
    QCOMPARE(stripLayout()->slotWidgets().indexOf(seat), 3);
    QTRY_COMPARE(roomState(third) & (Zontra::USER_HEAD | Zontra::USER_MIC), 0u);

    // The next fall takes the returned cell again.
    PeerView *fifth = seatOf(kStudents[4].uid);
    doubleClick(fifth);
    QTRY_COMPARE(fifth->parentWidget(), m_canvas);
    // The third seat gave up column 1, row 0, and that cell comes before the free ones in columns
    // 2 and 3.
    QCOMPARE(cellOf(fifth), QPoint(1, 0));
}

void tst_CameraView::resizeKeepsCellsAndScales()
{
    QVERIFY(m_room.enter(9));
    addStudents(4);
    openClassroom(m_room.uid());
    QVector<PeerView *> seats;
    for (int i = 0; i < 4; ++i) {
        seats << seatOf(kStudents[i].uid);
        doubleClick(seats.last());
        QTRY_COMPARE(seats.last()->parentWidget(), m_canvas);
    }
    const QRect before = seats[3]->geometry(); // (321, 241) 320 x 240

    // Three quarters of the canvas: the seats scale and keep their cells.
    m_window->resize(1115, m_strip->height() + 525);
    QTRY_COMPARE(m_canvas->size(), QSize(1115, 525));
    // 1115 / 320 gives 3 columns and 525 / 240 gives 2 rows; of these 6 cells, four are taken.
    QCOMPARE(area()->columns(), 3);
    QCOMPARE(area()->freeCount(), 2);
    QCOMPARE(seats[3]->size(), QSize(239, 179)); // 320 x 1115 / 1487, height 3/4 of it
    // The size is cut to whole pixels, 239.9 to 239, but the position is rounded: 321 x 1115 /
    // 1487 = 240.7 gives 241, and 180.75 gives 181.
    QCOMPARE(seats[3]->pos(), QPoint(qRound(321 * 1115 / 1487.0), qRound(241 * 525 / 700.0)));
    QCOMPARE(cellOf(seats[3]), QPoint(1, 1));

    // Back to the full size: the two new columns are free, the first fall takes column 2.
    m_window->resize(1487, m_strip->height() + 700);
    QTRY_COMPARE(m_canvas->size(), kCanvas);
    QCOMPARE(area()->freeCount(), 4);
    // Scaling down and up rounds twice, so a difference of one pixel is allowed.
    QVERIFY(qAbs(seats[3]->x() - before.x()) <= 1 && qAbs(seats[3]->y() - before.y()) <= 1);
    const Cell next = area()->nextPosition();
    QCOMPARE(QPoint(next.column, next.row), QPoint(2, 0));
    // The cell is handed back, so this look-up does not distort the grid for the steps below.
    area()->addPosition(next);

    // A grid of one column keeps every cell taken: the seats of column 1 move into column 0
    // and share its cells; a shared cell is free only when both have left it.
    m_window->resize(400, m_strip->height() + 700);
    QTRY_COMPARE(m_canvas->width(), 400);
    QCOMPARE(area()->columns(), 1);
    QCOMPARE(area()->freeCount(), 0);
    // Seats 0 and 2 now share row 0, and seats 1 and 3 share row 1. Raising seat 2 therefore frees
    // nothing while seat 0 is still there.
    QCOMPARE(cellOf(seats[2]), QPoint(0, 0));
    seats[2]->raiseToCameraView();
    QCOMPARE(area()->freeCount(), 0);
    seats[0]->raiseToCameraView();
    QCOMPARE(area()->freeCount(), 1);

    // A canvas that had no size gives no ratio.
    const QSize size = seats[3]->size();
    seats[3]->adjustCanvasSize(QSize(800, 600), QSize(0, 0));
    seats[3]->adjustCanvasPosition(QSize(800, 600), QSize(0, 0));
    QCOMPARE(seats[3]->size(), size);
}

void tst_CameraView::userLeavesWhileSeatMoves_data()
{
    QTest::addColumn<bool>("rising");
    QTest::newRow("falling") << false;
    QTest::newRow("rising") << true;
}

// The user's leave arrives queued from the library, so it may land mid-animation.
void tst_CameraView::userLeavesWhileSeatMoves()
{
    QFETCH(bool, rising);
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudents[0].uid, 6, kStudents[0].name, kOnStage);
    Participant &leaving = m_room.participant(kStudents[1].uid, 6, kStudents[1].name, kOnStage);
    openClassroom(m_room.uid());
    // A guarded pointer, because the seat is destroyed during the test.
    QPointer<PeerView> seat = seatOf(leaving.uid());
    doubleClick(seat);
    if (rising) {
        QTRY_COMPARE(seat->parentWidget(), m_canvas);
        doubleClick(seat);
    }
    // Makes sure the motion is under way when the user leaves; otherwise the test would only cover
    // a seat at rest.
    QVERIFY(seat->animationRunning());
    leaving.leave();
    QTRY_VERIFY(seat.isNull());
    QTest::qWait(300); // longer than the motion would have taken
    QVERIFY(m_canvas->seats().isEmpty());
    QVERIFY(!stripLayout()->placeholder(kStudents[1].uid));
    QCOMPARE(m_strip->allPeerViewUID(), (QVector<uint>{m_room.uid(), kStudents[0].uid}));
    // In the rising case the cell went back when the rise began, so a total of 8 also shows that
    // it is not returned a second time.
    QCOMPARE(area()->freeCount(), 8);
}

void tst_CameraView::dragOutAndBack()
{
    QVERIFY(m_room.enter(9));
    addStudents(2);
    openClassroom(m_room.uid());
    const uint uid = kStudents[1].uid;
    PeerView *seat = seatOf(uid);
    const auto roomState = [this, uid] {
        for (const Zontra::UserInfo &user : Zontra::Test::roomUsers(m_room.roomId())) {
            if (user.uid == uid)
                return user.state;
        }
        return 0u;
    };
    QCOMPARE(roomState() & Zontra::USER_MIC, 0u);

    // Dropped below the strip's edge: stays on the canvas where it was dropped.
    const QPoint start = seat->mapTo(m_window.get(), QPoint(0, 0));
    // The strip is 145 high, so a move of 300 down takes the seat well clear of it.
    drag(seat, QPoint(240, 300));
    QVERIFY(stripLayout()->placeholder(uid));
    QTRY_COMPARE(seat->parentWidget(), m_canvas);
    QCOMPARE(seat->GetMode(), PeerView::ModeCanvas);
    // The canvas begins below the strip, so the strip's height is taken off when the drop point is
    // turned from window into canvas coordinates.
    QCOMPARE(seat->pos(), start + QPoint(240, 300) - QPoint(0, m_strip->height()));
    // The seat grows from 180 x 135 to the canvas size with its top left corner staying at the
    // drop point.
    QCOMPARE(seat->size(), QSize(320, 240));
    QVERIFY(seat->holdsAreaPosition());
    QCOMPARE(area()->freeCount(), 7);
    QTRY_COMPARE(roomState() & (Zontra::USER_MIC | Zontra::USER_HEAD),
                 uint(Zontra::USER_MIC | Zontra::USER_HEAD));

    // A small move on the canvas keeps it there.
    drag(seat, QPoint(30, 20));
    QCOMPARE(seat->parentWidget(), m_canvas);
    QCOMPARE(seat->GetMode(), PeerView::ModeCanvas);

    // Dragged back over the strip: into its placeholder, the microphone as it was.
    drag(seat, QPoint(0, -seat->y() - 100));
    // The drag put the seat's top 100 pixels above the canvas edge, inside the strip's 145. A drop
    // into the strip has no rise to wait for, so mode and parent are checked directly.
    QCOMPARE(seat->GetMode(), PeerView::ModeCameraView);
    QCOMPARE(seat->parentWidget(), m_strip->scrollArea()->widget());
    QVERIFY(!stripLayout()->placeholder(uid));
    QCOMPARE(area()->freeCount(), 8);
    QTRY_COMPARE(roomState() & (Zontra::USER_MIC | Zontra::USER_HEAD), 0u);

    // Dropped back onto the strip without leaving it: nothing to restore.
    drag(seat, QPoint(10, 5));
    QCOMPARE(seat->GetMode(), PeerView::ModeCameraView);
    QCOMPARE(seat->parentWidget(), m_strip->scrollArea()->widget());
    QCOMPARE(m_strip->allPeerViewUID(), (QVector<uint>{m_room.uid(), kStudents[0].uid, uid}));
}

void tst_CameraView::directionSwitch()
{
    QVERIFY(m_room.enter(9));
    addStudents(2);
    openClassroom(m_room.uid());
    PeerView *inStrip = seatOf(kStudents[0].uid);
    PeerView *onCanvas = seatOf(kStudents[1].uid);
    doubleClick(onCanvas);
    QTRY_COMPARE(onCanvas->parentWidget(), m_canvas);

    m_strip->SetDirection(CameraView::Vertical);
    m_strip->SetVerticalMaxHeight(600);
    m_strip->AdjustSize();
    // The strip passes its direction on to its seats: 1 for vertical, 0 for horizontal.
    QCOMPARE(inStrip->direction(), 1);
    QCOMPARE(m_strip->width(), 190);
    // Only seats on the canvas can still be moved.
    doubleClick(inStrip);
    QCOMPARE(inStrip->GetMode(), PeerView::ModeCameraView);
    const QPoint was = inStrip->pos();
    drag(inStrip, QPoint(0, 300));
    QCOMPARE(inStrip->parentWidget(), m_strip->scrollArea()->widget());
    QCOMPARE(inStrip->pos(), was);
    const QPoint canvasWas = onCanvas->pos();
    drag(onCanvas, QPoint(60, 40));
    QCOMPARE(onCanvas->pos(), canvasWas + QPoint(60, 40));
    QCOMPARE(onCanvas->GetMode(), PeerView::ModeCanvas);

    // Horizontal again: the strip's seats move again.
    m_strip->SetDirection(CameraView::Horizontal);
    m_strip->AdjustSize();
    QCOMPARE(inStrip->direction(), 0);
    doubleClick(inStrip);
    QCOMPARE(inStrip->GetMode(), PeerView::ModeCanvas);
    QTRY_COMPARE(inStrip->parentWidget(), m_canvas);
}

void tst_CameraView::removalAnimations_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("horizontal: narrower") << 0;
    QTest::newRow("vertical: lower") << 1;
}

// The user stays in the room and only loses the stage, so the seat is removed with its closing
// animation, whose sizes are recorded.
void tst_CameraView::removalAnimations()
{
    QFETCH(int, direction);
    QVERIFY(m_room.enter(9));
    addStudents(2);
    openClassroom(m_room.uid());
    if (direction == 1) {
        m_strip->SetDirection(CameraView::Vertical);
        m_strip->AdjustSize();
    }
    QPointer<PeerView> seat = seatOf(kStudents[1].uid);
    const QSize full = seat->size();
    // Every size the seat takes on its way out, and when: a loaded machine may show few of the
    // animation's steps, so they are recorded as they happen rather than looked for now and then.
    QElapsedTimer clock;
    QVector<QPair<qint64, QSize>> sizes;
    ResizeRecorder recorder([&](const QSize &size) { sizes.append({clock.elapsed(), size}); });
    // The filter is installed and the clock started before the removal is requested, so no step is
    // missed and the times count from the request.
    seat->installEventFilter(&recorder);
    clock.start();
    bridge()->SetUserStageState(kStudents[1].uid, false, true);
    QTRY_VERIFY(seat.isNull());
    QVERIFY(!sizes.isEmpty());
    for (const auto &step : qAsConst(sizes)) {
        // The fade comes first, then only one side shrinks.
        QVERIFY2(step.first >= 200, qPrintable(QString::number(step.first)));
        // A horizontal strip closes the gap by width and a vertical one by height; the other side
        // must keep its full measure at every step.
        QCOMPARE(direction == 0 ? step.second.height() : step.second.width(),
                 direction == 0 ? full.height() : full.width());
    }
    const QSize last = sizes.last().second;
    // The last recorded size must be well below the start: less than 90 pixels in either
    // direction, from 180 wide or 135 high. This rules out a seat that vanished after a first
    // small step.
    QVERIFY2((direction == 0 ? last.width() : last.height()) < full.width() / 2,
             qPrintable(QStringLiteral("%1x%2").arg(last.width()).arg(last.height())));
    QCOMPARE(m_strip->allPeerViewUID(), (QVector<uint>{m_room.uid(), kStudents[0].uid}));
}

void tst_CameraView::hideButtonToggles()
{
    // Needs neither room nor window. The widget is never shown, which is why the checks read
    // isHidden() and not isVisible().
    VideoHideBtn button;
    QCOMPARE(button.size(), QSize(24, 24));
    auto *hide = button.findChild<QPushButton *>("VideoHideBtn");
    auto *show = button.findChild<QPushButton *>("VideoShowBtn");
    QCOMPARE(hide->toolTip(), QStringLiteral("隐藏头像"));
    QCOMPARE(show->toolTip(), QStringLiteral("显示头像"));
    QVERIFY(!hide->isHidden() && show->isHidden());
    QSignalSpy clicked(&button, &VideoHideBtn::signal_hideClicked);
    // Each click swaps the two buttons and sends one signal, true for hiding and false for showing
    // again.
    hide->click();
    QVERIFY(hide->isHidden() && !show->isHidden());
    show->click();
    QVERIFY(!hide->isHidden() && show->isHidden());
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.at(0).at(0).toBool(), true);
    QCOMPARE(clicked.at(1).at(0).toBool(), false);
}

void tst_CameraView::grabStripAndCanvas()
{
    QVERIFY(m_room.enter(9));
    addStudents(5);
    m_room.participant(20006, 6, "司马相如", kOnStage | Zontra::USER_MIC);
    openClassroom(m_room.uid());
    // The seats move one after the other, each awaited, so that they take their cells in a fixed
    // order.
    for (int i : {1, 3}) {
        PeerView *seat = seatOf(kStudents[i].uid);
        doubleClick(seat);
        QTRY_COMPARE(seat->parentWidget(), m_canvas);
    }
    PeerView *dropped = seatOf(kStudents[4].uid);
    drag(dropped, QPoint(300, 420));
    QTRY_COMPARE(dropped->parentWidget(), m_canvas);
    // One placeholder shows its border, as under a seat dragged over the strip.
    stripLayout()->showPlaceHolderBorder(kStudents[3].uid);
    QTest::qWait(600); // the appear animations end

    for (PeerView *seat : m_canvas->seats()) {
        auto *name = seat->findChild<QLabel *>("PeerViewNameLabel");
        QVERIFY(name->isVisible());
        // 0x2026 is the ellipsis that Qt appends when it shortens text, so a name ending in it
        // would not be shown in full.
        QVERIFY(!name->text().endsWith(QChar(0x2026)));
        QVERIFY(m_canvas->rect().contains(seat->geometry()));
    }
    QScreen *screen = m_window->windowHandle()->screen();
    // Creates missing parent directories as well; without the directory the saves below would
    // fail.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    // Takes the pixels from the screen, so the picture shows the window as composed, with seats,
    // placeholders and backdrop together.
    const QPixmap window = screen->grabWindow(m_window->winId());
    const QRect stripRect(m_strip->mapTo(m_window.get(), QPoint(0, 0)), m_strip->size());
    QVERIFY(window.copy(stripRect).save(QStringLiteral(LS_GRAB_DIR "/camera-strip.png")));
    QVERIFY(window.save(QStringLiteral(LS_GRAB_DIR "/camera-strip-and-canvas.png")));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(tst_CameraView)
#include "tst_cameraview.moc"
