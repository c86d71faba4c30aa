/*
 * Exercises the seats of a classroom window, the small per-user views with camera picture, marks
 * and popup, against a running test room. Simulated participants change their state or publish
 * video, and the tests follow that news through the bridge and the seat manager to the seat's
 * widgets; popup clicks are followed the other way, to the room's state and the recorded requests.
 * One room fixture serves the whole run, while window, row and seats are built anew by each test
 * and torn down in cleanup. A test enters the room first, then opens the classroom, then adds
 * seats. Changes that cross the room are waited for, while signals emitted on the bridge by the
 * test itself are checked straight away.
 */
#include "ClassroomWindow/Camera/PeerFunctionView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Camera/Praise/PeerPraiseView.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/ToastWidget.h"
#include "Common/VideoDisplayOpenGLWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IVideoFilter.h"
#include "IZoneFrame.h"
#include "LocalService.h"
#include "RoomFixture.h"
#include "StallMeter.h"
#include "VideoTestFrame.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;

namespace {

constexpr uint32_t kStudent = 10002;
constexpr uint32_t kStudent2 = 10004;
constexpr uint32_t kStaff = 20001;
constexpr uint32_t kTeacher = 30001;
// Stretches the upper time limits of the blink test only; the lengths that the timers set are not
// scaled.
constexpr int kSlower = LS::Test::kInstrumentedSlowdown;

// Tests also emit this object's signals themselves to play news from the room; the slots have run
// when the emit returns, so the checks that follow need no waiting.
ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

// Fetch it again after PeerViewManager::Destroy(): the next call gives a new manager with an empty
// table, and a pointer kept from before is dead.
PeerViewManager *manager()
{
    return PeerViewManager::GetInstance();
}

// The seat's mark of that object name (marks of PeerIconView are named by their label).
QWidget *mark(PeerView *seat, const QString &name)
{
    auto *widget = seat->findChild<QWidget *>(name);
    if (!widget)
        return nullptr;
    // Where the name belongs to the label inside an icon view, size, position and visibility are
    // those of the view around it, so the parent is returned.
    QWidget *parent = widget->parentWidget();
    return parent && parent->inherits("LS::PeerIconView") ? parent : widget;
}

// isVisibleTo asks whether the mark would show if the seat did, so the answer does not depend on
// the window. A name without a widget counts as not shown.
bool markShown(PeerView *seat, const QString &name)
{
    QWidget *widget = mark(seat, name);
    return widget && widget->isVisibleTo(seat);
}

VideoDisplayOpenGLWidget *display(PeerView *seat)
{
    return seat->findChild<VideoDisplayOpenGLWidget *>();
}

// Takes the first label of each toast found at any depth below the parent. Callers compare the
// whole list, so a second toast that is still alive would fail them too.
QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (auto *label = toast->findChild<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// Command types of the control messages a participant received.
QList<int> ctrlTypes(const Participant &participant)
{
    // Reads the JSON body of each control message in the order received. A body without a numeric
    // "type" gives 0, which matches none of the types the tests look for.
    QList<int> types;
    for (const auto &event : participant.eventsOf("ctrl_message")) {
        const QJsonObject json =
            QJsonDocument::fromJson(QByteArray::fromStdString(event.data)).object();
        types << json.value(QStringLiteral("type")).toInt();
    }
    return types;
}

// Reads the state word on the room's side, not the client's copy, so it proves that a click really
// got through. An absent user gives 0, the same as a user with no bits set.
uint32_t roomState(uint32_t room, uint32_t uid)
{
    for (const Zontra::UserInfo &user : Zontra::Test::roomUsers(room)) {
        if (user.uid == uid)
            return user.state;
    }
    return 0;
}

// Picks the praise calls out of everything the local service has recorded. Tests clear the record
// first, so that the count covers only their own clicks.
QList<LS::Test::RecordedRequest> praiseRequests(const RoomFixture &room)
{
    QList<LS::Test::RecordedRequest> found;
    for (const auto &request : room.service()->requests()) {
        if (request.path.endsWith(QLatin1String("give_praise")))
            found << request;
    }
    return found;
}

// Sees every frame the library hands out, as the seat manager does, and keeps the chroma
// of each source's last camera frame.
class FrameProbe : public Zontra::IRemoteVideoFilter
{
public:
    void on_remote_video(uint32_t uid, uint8_t stream, const Zontra::VideoFrame &frame) override
    {
        // Frames are delivered on another thread than the one on which the test reads, so both
        // maps are touched only under this lock.
        QMutexLocker lock(&m_mutex);
        ++m_counts[{uid, stream}];
        // One sample of each chroma plane stands for the whole picture. Frames without chroma
        // planes are still counted above, but leave the last known chroma as it was.
        if (stream == 0 && frame.u && frame.v)
            m_chroma[uid] = QPoint(frame.u[0], frame.v[0]);
    }
    int count(uint32_t uid, uint8_t stream)
    {
        QMutexLocker lock(&m_mutex);
        // Indexing a std::map inserts a zero for a source not seen yet, so this read changes the
        // map and needs the lock as much as the writer does.
        return m_counts[{uid, stream}];
    }
    QPoint chroma(uint32_t uid)
    {
        QMutexLocker lock(&m_mutex);
        // (-1, -1) means that no camera frame has come from this user; real chroma is never
        // negative.
        return m_chroma.value(uid, QPoint(-1, -1));
    }

private:
    QMutex m_mutex;
    std::map<std::pair<uint32_t, uint8_t>, int> m_counts;
    QMap<uint32_t, QPoint> m_chroma;
};

// The size of the local camera's pictures.
class LocalProbe : public Zontra::ILocalVideoFilter
{
public:
    void on_local_video(uint8_t stream, const Zontra::VideoFrame &frame) override
    {
        // Width goes into the upper 16 bits and height into the lower, so one atomic store writes
        // both: 404 x 300 is stored as 404 * 65536 + 300 = 26476844. Before the first camera frame
        // the size is 0 x 0.
        if (stream == 0)
            m_size = int(frame.width) << 16 | int(frame.height);
    }
    QSize size() const { return QSize(m_size >> 16, m_size & 0xffff); }

private:
    std::atomic<int> m_size{0};
};

// The median chroma (U, V) of a picture, from the pixels that are not clipped, with the
// full-range BT.601 matrix of the display's shader.
QPoint medianChroma(const QImage &image)
{
    // Only the middle half of each side is sampled, at every third pixel, which keeps the
    // picture's edges out of the result and the loop short.
    QVector<int> us, vs;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 3) {
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 3) {
            const QColor c = image.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            // A channel at the end of its range may have been cut off on the way from YUV to RGB;
            // converting such a pixel back would give a chroma that was never sent.
            if (qMin(qMin(r, g), b) <= 2 || qMax(qMax(r, g), b) >= 253)
                continue;
            // The inverse of the shader's step, centred on 128: a grey pixel gives (128, 128), and
            // RGB (200, 50, 50) gives U = -33.7 - 16.6 + 25 + 128, about 103, and V = 100 - 20.9 -
            // 4.1 + 128 = 203.
            us << qRound(-0.168736 * r - 0.331264 * g + 0.5 * b + 128);
            vs << qRound(0.5 * r - 0.418688 * g - 0.081312 * b + 128);
        }
    }
    // With every sampled pixel clipped there is nothing to take a median of, and at(0) on an empty
    // vector would fail.
    if (us.isEmpty())
        return QPoint(-1, -1);
    // U and V are sorted apart, so the two medians may come from different pixels. A few stray
    // pixels do not move them, as they would move a mean.
    std::sort(us.begin(), us.end());
    std::sort(vs.begin(), vs.end());
    return QPoint(us.at(us.size() / 2), vs.at(vs.size() / 2));
}

} // namespace

// The private slots are the test functions; a slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class tst_Seats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void stateBitsMirrored_data();
    void stateBitsMirrored();
    void awayAndDevicePermissionMarks();
    void handUpBlinksFiveTimes();
    void contestTeamAlsoOnLaterSeat();
    void eachSeatShowsItsOwnCamera();
    void screenStreamNeverReachesASeat();
    void firstPictureAfterStageEnded();
    void seatsRemovedWhileFramesArrive();
    void popupButtonsReachTheRoom();
    void praiseQuotaUsedUp();
    void teacherSeatWaitsUnderKeyZero();
    void makePeerViewFallPutsUserOnStage();
    void pendingFallForgotten_data();
    void pendingFallForgotten();
    void ownCameraFollowsSeatSize();
    void seatRowGrab();

private:
    // A classroom window with a row standing in for the camera strip.
    void openClassroom(uint32_t hostUid);
    // The row owns the seat as its Qt parent. The pointer stays good until the seat is deleted, at
    // the latest when the window goes.
    PeerView *addSeat(uint32_t uid, bool teacherSeat = false);
    Zontra::UserInfo userInfo(uint32_t uid);

    RoomFixture m_room;
    // Owns the row, and through it the seats; m_row is a plain pointer into it and must be cleared
    // whenever the window is destroyed.
    std::unique_ptr<ClassroomWindow> m_window;
    QWidget *m_row = nullptr;
};

void tst_Seats::initTestCase()
{
    QVERIFY(m_room.start());
    // The texts are loaded by the fixture's start; the style sheet as the client loads it.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_Seats::cleanup()
{
    // The window goes while the room is still entered, and takes the row and the remaining seats
    // with it. The manager must be gone with it too, or its table and remembered user states would
    // carry over into the next test.
    m_window.reset();
    m_row = nullptr;
    QVERIFY(!PeerViewManager::IsCreated());
    m_room.leave();
}

void tst_Seats::cleanupTestCase()
{
    m_room.stop();
}

// hostUid says who teaches the course: the fixture's own uid when the client under test is the
// teacher, or another uid when it is a student's client.
void tst_Seats::openClassroom(uint32_t hostUid)
{
    m_window = std::make_unique<ClassroomWindow>();
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.host_uid = hostUid;
    course.isallowgood = true;
    m_window->UpdateCourseInfo(course);
    m_window->resize(1180, 420);
    // The row is a bare child laid over the window at a fixed place, not part of the window's own
    // layout. Its width holds a line of seats, and seatRowGrab cuts exactly this rectangle out of
    // the screen.
    m_row = new QWidget(m_window.get());
    m_row->setGeometry(10, 40, 1160, 140);
    auto *layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The stretch stays the last item and takes up the free width, so the seats keep to the left.
    // addSeat relies on it being there.
    layout->addStretch();
    m_window->show();
    // Several tests ask isVisible(), which is true only when every ancestor is shown as well, and
    // seatRowGrab reads the screen, so no test goes on before the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Settles the room before asking the bridge, so that a participant added on the line before can
// already be known to it.
Zontra::UserInfo tst_Seats::userInfo(uint32_t uid)
{
    m_room.settle();
    Zontra::UserInfo info;
    bridge()->GetUserInfo(uid, info);
    return info;
}

// As the camera strip does it: made, filled, entered (the appear animation runs).
PeerView *tst_Seats::addSeat(uint32_t uid, bool teacherSeat)
{
    // The record is fetched before the seat is made, since settling may run other events; from
    // here to the end of the function the seat is set up in one go.
    const Zontra::UserInfo info = userInfo(uid);
    auto *seat = new PeerView(teacherSeat, int(manager()->getNextPeerViewPosition()), 0, m_row);
    auto *layout = static_cast<QHBoxLayout *>(m_row->layout());
    // Puts the seat in front of the stretch: with two seats and the stretch count() is 3, so the
    // new one goes to index 2, to the right of the others.
    layout->insertWidget(layout->count() - 1, seat);
    seat->SetUserState(info);
    // From this call on, frames for the uid can reach the seat from other threads, so its state
    // has been filled in before.
    manager()->AddPeerView(uid, seat);
    seat->show();
    return seat;
}

void tst_Seats::stateBitsMirrored_data()
{
    QTest::addColumn<uint>("bit");
    QTest::addColumn<bool>("byStaff"); // else the student changes its own bit
    QTest::addColumn<QString>("markName");
    QTest::addColumn<bool>("shownWhenSet");
    QTest::addColumn<QString>("otherMark"); // shown exactly when the first is not, or empty

    QTest::newRow("microphone") << uint(Zontra::USER_MIC) << false << "MicrophoneOnIcon" << true
                                << "MicrophoneOffIcon";
    // The status label is the mark of a user who is off stage, so for this row shown and set are
    // opposites.
    QTest::newRow("stage") << uint(Zontra::USER_STAGE) << true << "PeerStatusLabel" << false << "";
    QTest::newRow("board") << uint(Zontra::USER_AUTH) << true << "AuthorizeIcon" << true << "";
    QTest::newRow("pen") << uint(Zontra::USER_PEN) << true << "AuthorizePenIcon" << true << "";
}

// Each row sends one bit through the room, set and then cleared, and compares the seat's own
// record and marks after each step.
void tst_Seats::stateBitsMirrored()
{
    QFETCH(uint, bit);
    QFETCH(bool, byStaff);
    QFETCH(QString, markName);
    QFETCH(bool, shownWhenSet);
    QFETCH(QString, otherMark);
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    Participant &staff = m_room.participant(kStaff, 12, "张助教");
    openClassroom(m_room.uid());
    PeerView *seat = addSeat(kStudent);
    Participant &actor = byStaff ? staff : student;

    for (bool set : {true, false}) {
        actor.stateOp(set ? Zontra::STATE_OP_SET_USER_BITS : Zontra::STATE_OP_CLEAR_USER_BITS,
                      kStudent, bit);
        // Waits for the seat's record, since the operation travels through the room. The marks
        // below are checked without waiting: they must have changed together with the record.
        QTRY_COMPARE(bool(seat->GetUserState().state & bit), set);
        // Comparing set with shownWhenSet covers both kinds of mark. For the microphone, set gives
        // true == true, so the mark is shown; for the stage, set gives true == false, so the label
        // is hidden, and clearing brings it back.
        QCOMPARE(markShown(seat, markName), set == shownWhenSet);
        if (!otherMark.isEmpty())
            QCOMPARE(markShown(seat, otherMark), set != shownWhenSet);
    }
    // The loop ends with the bit cleared, so these check what a closed microphone or a user off
    // stage leaves hidden.
    if (bit == Zontra::USER_MIC)
        QVERIFY(!markShown(seat, "PeerViewVolumeBar"));
    if (bit == Zontra::USER_STAGE)
        QVERIFY(!display(seat)->isVisible());
}

void tst_Seats::awayAndDevicePermissionMarks()
{
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    m_room.participant(kStudent2, 6, "小红");
    openClassroom(m_room.uid());
    PeerView *seat = addSeat(kStudent);

    struct Kind
    {
        uint bits;
        const char *name;
        QSize size;
    };
    // Bit 0x1 stands for the microphone, 0x2 for the camera and both together have a wider mark of
    // their own. The order matters: the zero row checks that the mark goes, and the last row
    // brings the microphone mark back for the away checks below.
    const Kind kinds[] = {{0x1, "PeerViewMicUnAuthState", {104, 28}},
                          {0x2, "PeerViewCameraUnAuthState", {104, 28}},
                          {0x3, "PeerViewMicCameraUnAuthState", {150, 28}},
                          {0x0, "", {}},
                          {0x1, "PeerViewMicUnAuthState", {104, 28}}};
    for (const Kind &kind : kinds) {
        emit bridge()->signal_user_dev_auth_state_changed(kStudent, kind.bits);
        QCOMPARE(manager()->peerViewDeviceAuthState(kStudent), kind.bits);
        // Without any bit there is no mark to look up or measure, so only its absence is checked.
        if (!kind.bits) {
            QVERIFY(!markShown(seat, "PeerViewMicUnAuthState"));
            continue;
        }
        QVERIFY2(markShown(seat, kind.name), kind.name);
        QCOMPARE(mark(seat, kind.name)->size(), kind.size);
        // A difference of one pixel is allowed, because QRect::center() rounds down when a side
        // has an even length.
        const QPoint offCentre = mark(seat, kind.name)->geometry().center() - seat->rect().center();
        QVERIFY(offCentre.manhattanLength() <= 1);
    }

    // Away hides the permission mark; back again shows it.
    emit bridge()->signal_user_afk_state_changed(kStudent, 1);
    QVERIFY(manager()->isAFKState(kStudent));
    QVERIFY(markShown(seat, "PeerViewAFKIcon"));
    QVERIFY(!markShown(seat, "PeerViewMicUnAuthState"));
    emit bridge()->signal_user_afk_state_changed(kStudent, 0);
    QVERIFY(!markShown(seat, "PeerViewAFKIcon"));
    QVERIFY(markShown(seat, "PeerViewMicUnAuthState"));

    // A seat made after the news still shows them.
    emit bridge()->signal_user_afk_state_changed(kStudent2, 1);
    emit bridge()->signal_user_dev_auth_state_changed(kStudent2, 0x2);
    PeerView *later = addSeat(kStudent2);
    // Both pieces of news came before the seat, so the manager must have kept them and handed them
    // over, along with the rule that away hides the permission mark.
    QVERIFY(markShown(later, "PeerViewAFKIcon"));
    QVERIFY(!markShown(later, "PeerViewCameraUnAuthState"));

    // A user who leaves is forgotten.
    student.leave();
    // Leaving goes through the room and is waited for. The away state is then checked at once, as
    // both must be dropped by the same news.
    QTRY_VERIFY(manager()->peerViewDeviceAuthState(kStudent) == 0);
    QVERIFY(!manager()->isAFKState(kStudent));
}

void tst_Seats::handUpBlinksFiveTimes()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudent, 6, "小明");
    openClassroom(m_room.uid());
    PeerView *seat = addSeat(kStudent);
    QWidget *handup = mark(seat, "HandupIcon");

    // Counts the blinks by the Show events of the mark. Returning false lets each event go on to
    // the widget, so the counting does not disturb the blinking.
    struct ShowCounter : QObject
    {
        int shows = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                ++shows;
            return false;
        }
    } counter;
    // Installed before the signal is emitted, so that the very first show is counted.
    handup->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    emit bridge()->signal_user_handup(kStudent);
    QTRY_COMPARE_WITH_TIMEOUT(counter.shows, 5, 6000 * kSlower);
    // The fifth show is not the end: the mark has to be hidden once more before the length of the
    // whole run is taken.
    QTRY_VERIFY_WITH_TIMEOUT(!handup->isVisible(), 1000 * kSlower);
    // Timers set the blink's length (5 s). What the bound allows beyond it is the interface
    // thread's lateness in answering the last tick, which the instrumented build's slower code
    // makes longer on a busy machine; the plain build checks 5.5 s (label "timing").
    QVERIFY2(clock.elapsed() < 5000 + 500 * kSlower, qPrintable(QString::number(clock.elapsed())));
    // Leaves time for a sixth show, so the count below proves that the blinking has ended and not
    // just paused.
    QTest::qWait(700);
    QCOMPARE(counter.shows, 5);
    // isHidden() tells that the mark itself was hidden, whatever its ancestors are.
    QVERIFY(handup->isHidden());
}

void tst_Seats::contestTeamAlsoOnLaterSeat()
{
    QVERIFY(m_room.enter(9));
    Participant &staff = m_room.participant(kStaff, 12, "张助教");
    m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    m_room.participant(kStudent2, 6, "小红");
    openClassroom(m_room.uid());
    PeerView *seat = addSeat(kStudent);

    // Team 0 has the red mark and team 1 the blue one. The seat follows the call at once, without
    // the room being asked.
    PKGroupMember::get()->addMember(kStudent, 0);
    QVERIFY(markShown(seat, "PeerViewPKRedIcon"));
    // The board mark is needed only to see how it makes room for the team mark.
    staff.stateOp(Zontra::STATE_OP_SET_USER_BITS, kStudent, Zontra::USER_AUTH);
    QTRY_VERIFY(markShown(seat, "AuthorizeIcon"));
    // The board mark moves below the team mark.
    QCOMPARE(mark(seat, "AuthorizeIcon")->pos(), QPoint(seat->width() - 27, 32));
    PKGroupMember::get()->addMember(kStudent, 1);
    QVERIFY(markShown(seat, "PeerViewPKBlueIcon"));

    // Teams formed before the seat exists.
    PKGroupMember::get()->addMember(kStudent2, 1);
    // This seat was not there when its user joined the team, so it has to fetch the team while it
    // is being set up.
    PeerView *later = addSeat(kStudent2);
    QVERIFY(markShown(later, "PeerViewPKBlueIcon"));

    // No team: refused, nothing changes.
    PKGroupMember::get()->addMember(kStudent2, -1);
    QVERIFY(markShown(later, "PeerViewPKBlueIcon"));

    // Ends the contest for both seats, and the board mark moves up from y = 32 to y = 5, into the
    // place the team mark had.
    PKGroupMember::get()->clear();
    QVERIFY(!markShown(seat, "PeerViewPKBlueIcon"));
    QVERIFY(!markShown(later, "PeerViewPKBlueIcon"));
    QCOMPARE(mark(seat, "AuthorizeIcon")->pos(), QPoint(seat->width() - 27, 5));
}

// Three sources send pictures of different colours, and the chroma drawn in each seat is compared
// with the chroma that the probe saw for the same uid.
void tst_Seats::eachSeatShowsItsOwnCamera()
{
    QVERIFY(m_room.enter(9));
    const uint32_t onStage = Zontra::USER_CHAT | Zontra::USER_STAGE;
    const uint32_t uids[] = {kStudent, kStudent2, kStaff};
    Participant *people[] = {&m_room.participant(kStudent, 6, "小明", onStage),
                             &m_room.participant(kStudent2, 6, "小红", onStage),
                             &m_room.participant(kStaff, 12, "张助教", onStage)};
    FrameProbe probe;
    // The library is given the address of a local object, so the probe is taken out again before
    // the function ends.
    m_room.frame()->add_remote_video_filter(&probe);
    openClassroom(m_room.uid());
    QVector<PeerView *> seats;
    for (uint32_t uid : uids)
        seats << addSeat(uid);
    for (Participant *person : people)
        person->publish(0, true);

    for (int i = 0; i < 3; ++i) {
        // The display is shown only once a picture has come, so this waits for the first frame of
        // each seat.
        QTRY_VERIFY(display(seats[i])->isVisible());
        QVERIFY(!mark(seats[i], "PeerViewDefaultAvatar")->isVisible());
        const QPoint expected = probe.chroma(uids[i]);
        // Rules out the probe's mark for "nothing seen", against which a comparison would mean
        // nothing.
        QVERIFY(expected.x() >= 0);
        // Reads the inner OpenGL widget's own buffer, so marks of the seat lying over the picture
        // are not in the image.
        const QImage picture = display(seats[i])->findChild<QOpenGLWidget *>()->grabFramebuffer();
        const QPoint actual = medianChroma(picture);
        // The differences in U and V are added and may reach 12, which leaves room for rounding:
        // sent 100,150 and read 104,157 makes 11 and passes, read 104,159 makes 13 and fails.
        QVERIFY2((actual - expected).manhattanLength() <= 12,
                 qPrintable(QStringLiteral("seat %1: chroma %2,%3, sent %4,%5")
                                .arg(uids[i])
                                .arg(actual.x())
                                .arg(actual.y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
    // The sources really differ, so a seat showing another's picture would fail above.
    QVERIFY(probe.chroma(kStudent) != probe.chroma(kStudent2));
    QVERIFY(probe.chroma(kStudent) != probe.chroma(kStaff));
    m_room.frame()->remove_remote_video_filter(&probe);
}

void tst_Seats::screenStreamNeverReachesASeat()
{
    QVERIFY(m_room.enter(9));
    Participant &sharer =
        m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    FrameProbe probe;
    m_room.frame()->add_remote_video_filter(&probe);
    openClassroom(m_room.uid());
    PeerView *seat = addSeat(kStudent);
    // Stream 1 is the screen and stream 0 the camera. The user is on stage, so a camera frame
    // would have been shown.
    sharer.publish(1, true, 640, 360);

    // Ten frames seen by the probe prove that the library was handing out the screen stream;
    // otherwise a hidden display would only show that nothing had been sent.
    QTRY_VERIFY(probe.count(kStudent, 1) >= 10);
    QVERIFY(!display(seat)->isVisible());
    QVERIFY(markShown(seat, "PeerViewDefaultAvatar"));
    m_room.frame()->remove_remote_video_filter(&probe);
}

// The first picture's show request is queued to the GUI thread; the user may leave the
// stage before it runs, and then the avatar stays.
void tst_Seats::firstPictureAfterStageEnded()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    openClassroom(m_room.uid());
    PeerView *seat = addSeat(kStudent);
    VideoTestFrame picture(320, 240, {{76, 85, 255}});
    // Calls the manager on a thread of its own, as the library does, and joins it before
    // returning. The call is then over, but whatever it queued for the GUI thread has not run yet.
    // The frame only points into picture, which therefore outlives every delivery.
    auto deliver = [&] {
        Zontra::VideoFrame frame;
        frame.y = picture.planes()[0];
        frame.u = picture.planes()[1];
        frame.v = picture.planes()[2];
        frame.width = 320;
        frame.height = 240;
        frame.y_stride = picture.strides()[0];
        frame.u_stride = picture.strides()[1];
        frame.v_stride = picture.strides()[2];
        PeerViewManager *target = manager();
        std::thread([target, frame] { target->on_remote_video(kStudent, 0, frame); }).join();
    };

    deliver();
    // No event loop runs between the delivery and this line, so the stage ends while the show
    // request is still waiting. A wait in between would let the request run first and test
    // something else.
    seat->OnUserStageStateChange(false);
    QTest::qWait(200);
    QVERIFY(!display(seat)->isVisible());
    QVERIFY(markShown(seat, "PeerViewDefaultAvatar"));

    // Off stage, pictures go into the hidden display.
    deliver();
    QTest::qWait(200);
    QVERIFY(!display(seat)->isVisible());

    // Coming back on stage is followed by a new frame, and that one has to bring the display back
    // even though earlier frames went into it unseen.
    seat->OnUserStageStateChange(true);
    deliver();
    QTRY_VERIFY(display(seat)->isVisible());
    QVERIFY(!markShown(seat, "PeerViewDefaultAvatar"));
}

// A stress test of the table that GUI thread and delivery threads share: seats are added and
// removed in several ways while frames for the same uids keep coming.
void tst_Seats::seatsRemovedWhileFramesArrive()
{
    QVERIFY(m_room.enter(9));
    const uint32_t onStage = Zontra::USER_CHAT | Zontra::USER_STAGE;
    const uint32_t uids[] = {kStudent, kStudent2, kStaff, 20002};
    for (uint32_t uid : uids)
        m_room.participant(uid, 6, "学生" + std::to_string(uid), onStage).publish(0, true);
    openClassroom(m_room.uid());
    // All frames point into this one picture. It is declared outside the loop, so it lives until
    // the last delivering thread has been joined.
    VideoTestFrame picture(320, 240, {{128, 128, 128}});
    Zontra::VideoFrame frame;
    frame.y = picture.planes()[0];
    frame.u = picture.planes()[1];
    frame.v = picture.planes()[2];
    frame.width = 320;
    frame.height = 240;
    frame.y_stride = picture.strides()[0];
    frame.u_stride = picture.strides()[1];
    frame.v_stride = picture.strides()[2];

    for (int round = 0; round < 4; ++round) {
        // Besides the library's 15 frames a second, a thread delivering as fast as it can.
        PeerViewManager *target = manager();
        std::atomic<bool> stop{false};
        // Captures target, stop and frame by reference, so the thread has to be joined before the
        // round ends.
        std::thread hammer([&] {
            while (!stop) {
                for (uint32_t uid : uids)
                    target->on_remote_video(uid, 0, frame);
            }
        });
        for (int i = 0; i < 15; ++i) {
            QVector<PeerView *> seats;
            for (uint32_t uid : uids)
                seats << addSeat(uid);
            // Waits 0, 10, 20 or 30 ms by turns, so that the seats go at different points of their
            // appear animation, the first of them before any event has run.
            QTest::qWait(i % 4 * 10);
            // Adding the round shifts the order of the three ways: i = 0 takes case 0 in round 0,
            // case 1 in round 1 and case 2 in round 2.
            switch ((i + round) % 3) {
            case 0: // as the strip removes them: out of the table, gone after the animation
                for (uint32_t uid : uids)
                    target->RemovePeerView(uid);
                break;
            case 1: // deleted while still in the table
                qDeleteAll(seats);
                break;
            default: // the teacher seat's moves between keys, then deleted from the event loop
                target->addDefaultTeacherPeerView(seats.first());
                target->removeRealTeacherPeerView(uids[1]);
                for (PeerView *seat : seats)
                    seat->deleteLater();
                // deleteLater() takes effect only when the event loop gets to it. Sending these
                // events here makes the seats go before the count is checked.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                break;
            }
            // Holds for all three ways: in the last two no one removes the seats by uid, so their
            // deletion alone has to clear the table.
            QCOMPARE(target->peerViewCount(), 0);
        }
        stop = true;
        // The thread calls the manager through a plain pointer and so must have ended before the
        // manager is destroyed below.
        hammer.join();
        // Seats removed by uid live on in the row until their animation is over; the next step
        // needs a row without them.
        QTRY_COMPARE(m_row->findChildren<PeerView *>().size(), 0);
        // Ending the manager with seats in its table while the library delivers.
        for (uint32_t uid : uids)
            addSeat(uid);
        // At 15 frames a second one frame takes about 67 ms, so each source has had time to
        // deliver about once to the new seats.
        QTest::qWait(70);
        // Here the seats outlive the manager: it goes with a full table, and only then are the
        // seats deleted. The next round gets a new manager.
        PeerViewManager::Destroy();
        qDeleteAll(m_row->findChildren<PeerView *>());
    }
    QCOMPARE(manager()->peerViewCount(), 0);
}

void tst_Seats::popupButtonsReachTheRoom()
{
    QVERIFY(m_room.enter(9, Zontra::USER_CHAT | Zontra::USER_STAGE));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    Participant &staff = m_room.participant(kStaff, 12, "张助教");
    openClassroom(m_room.uid());
    PeerView *own = addSeat(m_room.uid());
    PeerView *studentSeat = addSeat(kStudent);
    PeerView *staffSeat = addSeat(kStaff);
    // These counts are static and outlast a test, so each test that gives praise sets them itself.
    PeerPraiseView::setTotalPraiseCount(10);
    PeerPraiseView::setCurrentPraiseCount(0);
    m_room.service()->clearRequests();

    // The popup's buttons depend on whose seat it is: 4 on the teacher's own, 5 on the staff
    // member's, 6 on a student's.
    QCOMPARE(own->functionView()->findChildren<QPushButton *>().size(), 4);
    QCOMPARE(staffSeat->functionView()->findChildren<QPushButton *>().size(), 5);
    QCOMPARE(studentSeat->functionView()->findChildren<QPushButton *>().size(), 6);
    // One popup per seat, whatever the number of records it is given.
    PeerFunctionView *popup = studentSeat->functionView();
    studentSeat->SetUserState(userInfo(kStudent));
    QCOMPARE(studentSeat->functionView(), popup);

    // click() acts on a button even while its popup is not shown, so the popups need not be
    // opened.
    auto click = [](PeerView *seat, PeerFunctionView::FunctionButtonId id) {
        seat->functionView()->button(id)->click();
    };
    const uint32_t room = m_room.roomId();

    // Stage with the room's microphones open: on stage with the microphone.
    click(studentSeat, PeerFunctionView::StageButton);
    QTRY_COMPARE(roomState(room, kStudent) & 0x3, 0x3u);
    // The popup follows the room's news. It has to show the microphone as on before the next
    // click, which is meant to switch it off.
    QTRY_VERIFY(
        studentSeat->functionView()->button(PeerFunctionView::MicrophoneButton)->isChecked());
    click(studentSeat, PeerFunctionView::MicrophoneButton);
    QTRY_COMPARE(roomState(room, kStudent) & Zontra::USER_MIC, 0u);
    click(studentSeat, PeerFunctionView::AuthorizeAllButton);
    QTRY_VERIFY(roomState(room, kStudent) & Zontra::USER_AUTH);
    click(studentSeat, PeerFunctionView::AuthorizePenButton);
    QTRY_VERIFY(roomState(room, kStudent) & Zontra::USER_PEN);
    click(staffSeat, PeerFunctionView::StageButton);
    QTRY_VERIFY(roomState(room, kStaff) & Zontra::USER_STAGE);

    click(studentSeat, PeerFunctionView::ReportEchoButton);
    // Control message 8 is the echo reminder and goes to the student; message 7, further down, is
    // the praise.
    QTRY_VERIFY(ctrlTypes(student).contains(8));
    QCOMPARE(toastTexts(studentSeat), QStringList{"已提醒回声消除"});

    click(studentSeat, PeerFunctionView::GivePraisingButton);
    QTRY_VERIFY(ctrlTypes(student).contains(7));
    QVERIFY(ctrlTypes(staff).contains(7)); // to the whole room
    QList<LS::Test::RecordedRequest> praises;
    // The assignment stands inside the waited condition, so the list is fetched anew on each try
    // and the last one is kept for the checks below.
    QTRY_VERIFY((praises = praiseRequests(m_room)).size() == 1);
    const QJsonObject body = QJsonDocument::fromJson(praises.first().body).object();
    QCOMPARE(body.value("uid").toInt(), int(kStudent));
    QCOMPARE(body.value("course_id").toString(), m_room.courseId());

    // The teacher's own row: every microphone at once.
    student.stateOp(Zontra::STATE_OP_SET_USER_BITS, kStudent, Zontra::USER_MIC);
    QTRY_VERIFY(roomState(room, kStudent) & Zontra::USER_MIC);
    click(own, PeerFunctionView::CloseAllMicrophonesButton);
    // The toast is there as soon as the click returns, while the room's state has to be waited
    // for.
    QCOMPARE(toastTexts(own), QStringList{"全体学生已禁麦"});
    QTRY_COMPARE(roomState(room, kStudent) & Zontra::USER_MIC, 0u);
    // The shift binds tighter than the mask: the mode flags lie above the lowest 8 bits of the
    // word, so they are moved down before the test.
    QVERIFY(!(Zontra::Test::roomModeWord(room) >> 8 & Zontra::ROOM_MIC_OPEN));
    click(own, PeerFunctionView::OpenAllMicrophonesButton);
    QTRY_VERIFY(roomState(room, kStudent) & Zontra::USER_MIC);
    // Opening all microphones reaches the staff member on stage as well, not only students.
    QVERIFY(roomState(room, kStaff) & Zontra::USER_MIC);
    QVERIFY(Zontra::Test::roomModeWord(room) >> 8 & Zontra::ROOM_MIC_OPEN);
}

void tst_Seats::praiseQuotaUsedUp()
{
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    openClassroom(m_room.uid());
    PeerView *seat = addSeat(kStudent);
    PeerPraiseView::setTotalPraiseCount(10);
    // Given equals total, so no praise is left and the click must end in a toast.
    PeerPraiseView::setCurrentPraiseCount(10);
    m_room.service()->clearRequests();

    seat->functionView()->button(PeerFunctionView::GivePraisingButton)->click();
    QCOMPARE(toastTexts(seat->praiseView()), QStringList{"10次点赞已用完"});
    // Something that must not happen cannot be waited for. The pause and the settling give a
    // wrongly sent message or request time to arrive before the lists are checked.
    QTest::qWait(300);
    m_room.settle();
    QVERIFY(!ctrlTypes(student).contains(7));
    QVERIFY(praiseRequests(m_room).isEmpty());

    // Praise is shown on the student's seat only; the teacher's seat ignores counts.
    seat->SetPraiseCount(3);
    QCOMPARE(seat->praiseView()->findChild<QLabel *>("PraiseLabel")->text(), QStringLiteral("×3"));
}

void tst_Seats::teacherSeatWaitsUnderKeyZero()
{
    // Role 6 is a student, so this is the student's view of a course whose teacher has not come
    // yet.
    QVERIFY(m_room.enter(6));
    openClassroom(kTeacher);
    // Built by hand and not with addSeat, because there is no user record to fill it from. The
    // manager keeps it under key 0 until the teacher's uid turns up.
    PeerView *teacherSeat = new PeerView(true, int(manager()->getNextPeerViewPosition()), 0, m_row);
    static_cast<QHBoxLayout *>(m_row->layout())->insertWidget(0, teacherSeat);
    manager()->addDefaultTeacherPeerView(teacherSeat);
    teacherSeat->show();
    QList<uint32_t> realTeacher;
    connect(manager(), &PeerViewManager::realTeacherAdded, manager(),
            [&](uint32_t uid) { realTeacher << uid; });

    // The course's host finds the waiting seat although the table has no entry for that uid, while
    // any other uid without a seat gets null.
    QCOMPARE(manager()->peerViewForUid(kTeacher), teacherSeat);
    QCOMPARE(manager()->peerViewForUid(kStudent), nullptr);
    QVERIFY(markShown(teacherSeat, "PeerTitleLabel"));
    QCOMPARE(teacherSeat->findChild<QLabel *>("PeerTitleLabel")->text(), QStringLiteral("主讲人"));
    QVERIFY(teacherSeat->findChild<QFrame *>("PeerTeacherLeaveAvatar")->isVisible());
    QVERIFY(!markShown(teacherSeat, "PeerStatusLabel"));
    QVERIFY(!teacherSeat->functionView()); // a student's client has no popups

    // Events for the teacher's uid look up the exact key: dropped before the teacher joins.
    emit bridge()->signal_on_user_mic_state_change(kTeacher, true);
    QVERIFY(!markShown(teacherSeat, "MicrophoneOnIcon"));

    // The strip's part: the teacher joins and leaves.
    QObject strip;
    connect(bridge(), &ZoneFrameWrapper::signal_on_remote_user_add, &strip,
            [](Zontra::UserInfo info) {
                if (info.role == 9)
                    manager()->addRealTeacherPeerView(info);
            });
    connect(bridge(), &ZoneFrameWrapper::signal_on_del_user, &strip, [](Zontra::UserInfo info) {
        if (info.role == 9)
            manager()->removeRealTeacherPeerView(info.uid);
    });
    Participant &teacher =
        m_room.participant(kTeacher, 9, "王老师", Zontra::USER_CHAT | Zontra::USER_STAGE);
    QTRY_COMPARE(realTeacher, QList<uint32_t>{kTeacher});
    // The same seat has moved from key 0 to the teacher's uid, so it must be found under one of
    // them only.
    QVERIFY(manager()->contains(kTeacher) && !manager()->contains(0));
    QVERIFY(!teacherSeat->findChild<QFrame *>("PeerTeacherLeaveAvatar")->isVisible());
    QCOMPARE(teacherSeat->findChild<QLabel *>("PeerViewNameLabel")->text(),
             QStringLiteral("王老师"));
    // The teacher already has the seat, so a second add hands out nothing.
    QCOMPARE(manager()->addRealTeacherPeerView(userInfo(kTeacher)), nullptr);

    teacher.leave();
    // Leaving undoes the move: the seat is not deleted but goes back to key 0 and waits again,
    // with the title in place of the name.
    QTRY_VERIFY(manager()->contains(0));
    QVERIFY(!manager()->contains(kTeacher));
    QCOMPARE(manager()->peerViewForUid(kTeacher), teacherSeat);
    QVERIFY(teacherSeat->findChild<QFrame *>("PeerTeacherLeaveAvatar")->isVisible());
    QVERIFY(markShown(teacherSeat, "PeerTitleLabel"));
    QVERIFY(!markShown(teacherSeat, "PeerViewNameLabel"));
}

void tst_Seats::makePeerViewFallPutsUserOnStage()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudent, 6, "小明");
    m_room.participant(kStudent2, 6, "小红", Zontra::USER_CHAT | Zontra::USER_STAGE);
    openClassroom(m_room.uid());
    PeerView *onStage = addSeat(kStudent2);
    QList<uint32_t> added;
    // The signal comes when a seat's appear animation has ended in the strip, not when the seat is
    // made.
    connect(manager(), &PeerViewManager::newPeerViewAdded, manager(),
            [&](uint32_t uid, PeerView *) { added << uid; });
    QTRY_COMPARE(added, QList<uint32_t>{kStudent2}); // its appear animation ended
    // Emptied, so that whatever shows up from here on belongs to the user who is about to fall.
    added.clear();

    // The strip's part: a user who comes on stage gets a seat.
    QObject strip;
    connect(bridge(), &ZoneFrameWrapper::signal_on_user_stage_state_change, &strip,
            [this](uint uid, bool set) {
                if (set && !manager()->contains(uid))
                    addSeat(uid);
            });

    // This user has neither seat nor stage. The manager asks the room for the stage and remembers
    // the fall; the stage news then makes the strip add a seat, and the manager sends that seat on
    // to the canvas.
    manager()->makePeerViewFall(kStudent);
    const uint32_t room = m_room.roomId();
    QTRY_COMPARE(roomState(room, kStudent) & 0x3, 0x3u); // on stage with the microphone
    QTRY_VERIFY(manager()->contains(kStudent));
    PeerView *fallen = manager()->peerViewForUid(kStudent);
    QTRY_COMPARE(fallen->GetMode(), PeerView::ModeCanvas);
    // The fall is also made known to the room, as a bit in the user's state.
    QTRY_VERIFY(roomState(room, kStudent) & Zontra::USER_HEAD);
    QTest::qWait(300);
    QVERIFY(added.isEmpty()); // a seat that falls is not announced

    // A seat that exists falls at once.
    manager()->makePeerViewFall(kStudent2);
    QCOMPARE(onStage->GetMode(), PeerView::ModeCanvas);
}

void tst_Seats::pendingFallForgotten_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("stage refused") << "refused";
    QTest::newRow("user left") << "left";
    QTest::newRow("user back after the ask") << "back";
    QTest::newRow("time limit") << "late";
}

// A fall asked for a user whose stage change does not come, or who is absent or enters
// again after the ask, is forgotten: when the user comes on stage later with the
// microphone closed, the seat stays in the strip and the microphone stays closed.
void tst_Seats::pendingFallForgotten()
{
    QFETCH(QString, end);
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudent2, 6, "小红", Zontra::USER_CHAT | Zontra::USER_STAGE);
    openClassroom(m_room.uid());
    const uint32_t room = m_room.roomId();
    QObject strip;
    connect(bridge(), &ZoneFrameWrapper::signal_on_user_stage_state_change, &strip,
            [this](uint uid, bool set) {
                if (set && !manager()->contains(uid))
                    addSeat(uid);
            });
    QList<uint32_t> added;
    connect(manager(), &PeerViewManager::newPeerViewAdded, &strip,
            [&](uint32_t uid, PeerView *) { added << uid; });

    // Each branch lets the remembered fall end in another way, and all of them leave kStudent in
    // the room, off stage and without a seat.
    if (end == QLatin1String("refused")) {
        m_room.participant(kStudent, 6, "小明");
        // kStudent2 is on stage already, so a limit of one makes the room refuse the next user.
        Zontra::Test::setMaxStageCount(room, 1);
        // The bridge reports errors on the library's thread; counted here, queued.
        QObject counter;
        int errors = 0;
        connect(bridge(), &ZoneFrameWrapper::signal_on_error, &counter, [&errors] { ++errors; });
        manager()->makePeerViewFall(kStudent);
        QTRY_COMPARE(errors, 1);
        // Lifts the limit again, since the user has to get on stage at the end of the test.
        Zontra::Test::setMaxStageCount(room, 0);
    } else if (end == QLatin1String("back")) {
        // Away when the fall is asked, and back well within its time limit.
        m_room.participant(kStudent, 6, "小明").leave();
        // The user's leaving has to be known before the fall is asked for; otherwise the ask would
        // concern a user who is still present.
        m_room.settle();
        manager()->makePeerViewFall(kStudent);
        m_room.participant(kStudent, 6, "小明");
    } else {
        // Not in the room: nobody is put on stage.
        manager()->makePeerViewFall(kStudent);
        Participant &first = m_room.participant(kStudent, 6, "小明");
        if (end == QLatin1String("left")) {
            // The fall was asked before the user came, so entering, leaving and entering again
            // must not revive it.
            first.leave();
            m_room.participant(kStudent, 6, "小明");
        } else {
            // In the "late" case the user stays in the room, so only the time limit, with 200 ms
            // to spare, can end the fall.
            QTest::qWait(PeerViewManager::kPendingFallMs + 200);
        }
    }
    m_room.settle();
    QVERIFY(added.isEmpty());

    // Brings the user on stage with the microphone closed. A fall still remembered would show in
    // one of the three checks below.
    bridge()->SetUserStageState(kStudent, true, false);
    // Only a seat that stays in the strip is announced, so the signal itself already tells that it
    // did not fall.
    QTRY_COMPARE(added, QList<uint32_t>{kStudent});
    QCOMPARE(manager()->peerViewForUid(kStudent)->GetMode(), PeerView::ModeCameraView);
    QCOMPARE(roomState(room, kStudent) & Zontra::USER_MIC, 0u);
}

void tst_Seats::ownCameraFollowsSeatSize()
{
    QVERIFY(m_room.enter(9, Zontra::USER_CHAT | Zontra::USER_STAGE));
    m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    LocalProbe probe;
    m_room.frame()->add_local_video_filter(&probe);
    m_room.frame()->start_video_record(0);
    openClassroom(m_room.uid());
    PeerView *own = addSeat(m_room.uid());
    PeerView *other = addSeat(kStudent);

    // Without a canvas the size is taken as it is, rounded up to multiples of 4.
    own->changeResolutionRatio(QSize(401, 299));
    QTRY_COMPARE(probe.size(), QSize(404, 300));
    // Neither call may change the camera: the first size is not valid, and the second is asked by
    // another user's seat.
    own->changeResolutionRatio(QSize(-1, 240));
    other->changeResolutionRatio(QSize(640, 480));
    QTest::qWait(300);
    QCOMPARE(probe.size(), QSize(404, 300));
    // The own seat's picture shows as soon as it is on stage.
    QTRY_VERIFY(display(own)->isVisible());

    // Recording stops before the probe is taken out, and both happen before the local probe goes.
    m_room.frame()->stop_video_record(0);
    m_room.frame()->remove_local_video_filter(&probe);
}

void tst_Seats::seatRowGrab()
{
    const uint32_t onStage = Zontra::USER_CHAT | Zontra::USER_STAGE;
    QVERIFY(m_room.enter(9, onStage | Zontra::USER_MIC));
    struct Person
    {
        uint32_t uid;
        int role;
        const char *name;
        uint32_t state;
    };
    // Each person brings another mix of marks, so that one picture of the row shows most of the
    // seat's states. seats keeps this order, and the indexes below depend on it.
    const Person people[] = {
        {kStudent, 6, "小明", onStage | Zontra::USER_MIC},
        {kStudent2, 6, "欧阳娜娜同学的名字很长很长",
         onStage | Zontra::USER_AUTH | Zontra::USER_PEN},
        {20002, 6, "李华", onStage},
        {kStaff, 12, "张助教", onStage | Zontra::USER_MIC},
        {20003, 6, "赵雷", Zontra::USER_CHAT},
    };
    for (const Person &person : people) {
        Participant &participant =
            m_room.participant(person.uid, person.role, person.name, person.state);
        // Only people on stage publish, which leaves the last one without a picture.
        if (person.state & Zontra::USER_STAGE)
            participant.publish(0, true);
    }
    m_room.frame()->start_video_record(0);
    openClassroom(m_room.uid());
    PeerView *own = addSeat(m_room.uid(), true);
    QVector<PeerView *> seats;
    for (const Person &person : people)
        seats << addSeat(person.uid);

    PeerPraiseView::setTotalPraiseCount(10);
    seats[0]->SetPraiseCount(5);
    seats[1]->SetPraiseCount(12);
    PKGroupMember::get()->addMember(kStudent2, 0);
    PKGroupMember::get()->addMember(20003, 1);
    emit bridge()->signal_user_afk_state_changed(20002, 1);
    emit bridge()->signal_user_dev_auth_state_changed(kStaff, 0x3);
    emit bridge()->signal_user_handup(20003);

    // The first four people are on stage and publishing; the fifth would never show a display.
    for (PeerView *seat : seats.mid(0, 4))
        QTRY_VERIFY(display(seat)->isVisible());
    QTRY_VERIFY(display(own)->isVisible());
    // The hand mark blinks, so this waits for a moment when it is on.
    QTRY_VERIFY(mark(seats[4], "HandupIcon")->isVisible());
    QTest::qWait(400); // opacity of the appear animation and a few meter readings

    // The long name is cut with an ellipsis inside the seat.
    auto *longName = seats[1]->findChild<QLabel *>("PeerViewNameLabel");
    QVERIFY(longName->text().endsWith(QChar(0x2026)));
    QVERIFY(longName->geometry().right() < seats[1]->width());
    QCOMPARE(seats[0]->findChild<QLabel *>("PeerViewNameLabel")->text(), QStringLiteral("小明"));

    // Taken from the screen and not with QWidget::grab(), so the pictures hold what is really
    // displayed, OpenGL content included. windowHandle() exists because the window has been shown.
    QScreen *screen = m_window->windowHandle()->screen();
    // save() does not make missing directories and would fail without this.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    // The row's rectangle in window coordinates: as placed by openClassroom it starts at (10, 40)
    // and measures 1160 x 140.
    const QRect rowRect(m_row->mapTo(m_window.get(), QPoint(0, 0)), m_row->size());
    const QPixmap row = screen->grabWindow(m_window->winId()).copy(rowRect);
    QVERIFY(row.save(QStringLiteral(LS_GRAB_DIR "/seat-row.png")));

    // With the teacher's popup under a student's seat.
    seats[1]->functionView()->show();
    QTest::qWait(300);
    // The whole window is kept this time, since the popup reaches below the row.
    const QPixmap withPopup = screen->grabWindow(m_window->winId());
    QVERIFY(withPopup.save(QStringLiteral(LS_GRAB_DIR "/seat-row-popup.png")));
    m_room.frame()->stop_video_record(0);
}

// Makes the main function with a QApplication, which widgets need. The class with Q_OBJECT is
// declared in a source file, so the moc file has to be included after it.
QTEST_MAIN(tst_Seats)
#include "tst_seats.moc"
