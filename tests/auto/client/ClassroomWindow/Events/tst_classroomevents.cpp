// The classroom window as the receiver of the room's events, with the client under test
// and scripted participants in a room of the local service.

#include "ClassroomEventsSupport.h"
#include "ClassroomWindow/Board/BleItemData.h"
#include "ClassroomWindow/Board/BlePenView.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardMouseIndicator.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetBoardView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetView.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"
#include "ClassroomWindow/Canvas/Gadgets/PKUserInfo.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWndTitlebar.h"
#include "ClassroomWindow/ControlSenderPolicy.h"
#include "ClassroomWindow/PublicChatView.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "GraphEventBytes.h"
#include "LocalService.h"
#include "RoomFixture.h"
#include "ShownBoard.h"

#include "IWBZoneEvent.h"
#include "IZoneFrame.h"
#include "RobotPenTestControl.h"
#include "ZontraTestControl.h"

#include <QGraphicsSceneMouseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <memory>

using namespace LS;
using namespace LS::Test;

namespace {

// Uids of the scripted people, each joined with its role where a test needs it: kTeacher2 as 9,
// kAssistant as 12, kHost as 3. The sender tables tell people apart by these numbers, so a changed
// role at the join changes which rows may pass.
constexpr uint32_t kTeacher2 = 20009;
constexpr uint32_t kAssistant = 20012;
constexpr uint32_t kHost = 20001;
// Named as a sender in the tables but joined to the room by no test, so it stands for a uid the
// room's user list cannot resolve.
constexpr uint32_t kStranger = 30000;
// State bit given to a participant beside USER_CHAT. It is what separates the board student from
// the plain student: same role 6, but a slide trigger is taken from the one and refused from the
// other.
constexpr uint32_t kBoardBit = 0x10;

// The control messages whose sender is checked, built for a sender; `named` is the uid
// the command speaks for, where it names one.
using CommandMaker = std::function<std::shared_ptr<BaseCmd>(uint32_t named)>;

// Works for a command type that has a `uid` member; the result is handed back as the base type,
// which is what the sender check takes. Fields other than the uid keep the command's defaults.
template<typename Cmd> std::shared_ptr<BaseCmd> withUid(uint32_t uid)
{
    auto cmd = std::make_shared<Cmd>();
    cmd->uid = uid;
    return cmd;
}

// One command type carries the card's whole life, told apart by `type`: 0 prepared, 1 committed, 2
// ended, 3 closed. The sender rule depends on that value: a student may send 1 but not 0.
std::shared_ptr<BaseCmd> answerCard(int state)
{
    auto cmd = std::make_shared<AnswerCardSyncCmd>();
    cmd->type = state;
    return cmd;
}

// The same command is a press or a start, depending on `student`: 1 is a student's press, which
// speaks for `uid`, and 0 is the start, which belongs to those who run the class.
std::shared_ptr<BaseCmd> race(uint32_t uid, quint8 student)
{
    auto cmd = std::make_shared<RaceGadgetStartCmd>();
    cmd->uid = uid;
    cmd->student = student;
    return cmd;
}

// Keyed by the text in the "command" column of controlSenders_data, so a new row needs its name
// here first. Makers that ignore their argument build commands that name nobody; their rows pass 0
// as the named uid, praise aside, whose maker does use it. A name that is not in the table yields
// an empty function, which controlSenders checks before calling.
QHash<QString, CommandMaker> commandMakers()
{
    return {
        {"handup", [](uint32_t u) { return withUid<HandupCmd>(u); }},
        {"away", [](uint32_t u) { return withUid<UserAFKStateChangedCmd>(u); }},
        {"congratulation", [](uint32_t u) { return withUid<ScoreSyncCmd>(u); }},
        {"race press", [](uint32_t u) { return race(u, 1); }},
        {"race start", [](uint32_t u) { return race(u, 0); }},
        {"close tool", [](uint32_t) { return std::make_shared<GadgetDestroyCmd>(); }},
        {"dice", [](uint32_t) { return std::make_shared<DiceGadgetPlayCmd>(); }},
        {"race finish", [](uint32_t) { return std::make_shared<RaceGadgetFinishCmd>(); }},
        {"timer", [](uint32_t) { return std::make_shared<TimerGadgetStartCmd>(); }},
        {"card prepared", [](uint32_t) { return answerCard(0); }},
        {"card committed", [](uint32_t) { return answerCard(1); }},
        {"card ended", [](uint32_t) { return answerCard(2); }},
        {"card closed", [](uint32_t) { return answerCard(3); }},
        {"praise", [](uint32_t u) { return withUid<PraiseCmd>(u); }},
        {"camera pre-open", [](uint32_t) { return std::make_shared<PreOpenCameraCmd>(); }},
        {"slide trigger", [](uint32_t) { return std::make_shared<PPTTriggerSyncCommand>(); }},
        {"device bits",
         [](uint32_t) { return std::make_shared<UserDeviceAuthorizationStateCmd>(); }},
        {"chat line", [](uint32_t) { return std::make_shared<ChatEvent>(); }},
        {"window state", [](uint32_t) { return std::make_shared<WindowStateSyncCmd>(); }},
        {"sheet board", [](uint32_t) { return std::make_shared<AnswerSheetBoardCmd>(); }},
    };
}

} // namespace

// The tests share one local service, started once, and otherwise begin afresh: each opens or
// builds its own window and enters the room, and cleanup() takes both away again. Events come in
// three ways: from scripted participants through the service, from fireRoomEvent straight into the
// client's event sink, or as a command handed directly to the sender policy. Most checks wait for
// an effect; where nothing may happen, the test lets the room settle first, since an absence
// checked too early would prove nothing.
class tst_ClassroomEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void controlSenders_data();
    void controlSenders();
    void controlAddressees_data();
    void controlAddressees();
    void controlDispatch();
    void snapshotAndKeyPaths();
    void answerSheetSnapshotTakesItsOwnBoard();
    void graphEvents();
    void ownStrokeIdsAfterEntering();
    void erasuresFromThoseWhoMayErase_data();
    void erasuresFromThoseWhoMayErase();
    void pointerFromThoseOfferedIt_data();
    void pointerFromThoseOfferedIt();
    void cameraPreOpenOnlyWhenAskedOfThisUser_data();
    void cameraPreOpenOnlyWhenAskedOfThisUser();
    void seatLayoutFarTooWide_data();
    void seatLayoutFarTooWide();
    void objectIdGrant();
    void stateInfo_data();
    void stateInfo();
    void roomMode();
    void closingNotices_data();
    void closingNotices();
    void kickedOutByTeacher();
    void errorNotices();
    void pens();

private:
    // The room for the two sender-policy tests: the client as a teacher and five people of
    // differing roles. It opens no window, as those tests build a plain one themselves.
    void enterWithParticipants();
    // A live window entered with that role.
    bool enterWindow(int role, uint32_t state = Zontra::USER_CHAT);

    // Outlives the single tests: it is started in initTestCase and stopped in cleanupTestCase,
    // while the membership in the room lasts for one test or data row.
    RoomFixture m_room;
    // A guarded pointer, because the window deletes itself when it closes. It then turns null,
    // which closingNotices uses as the sign that the window has really gone.
    QPointer<ClassroomWindow> m_window;
};

// If the service does not start, the failure here makes Qt Test skip the test functions, instead
// of letting each run into its own timeouts.
void tst_ClassroomEvents::initTestCase()
{
    QVERIFY(m_room.start());
}

void tst_ClassroomEvents::cleanupTestCase()
{
    m_room.stop();
}

// Qt Test runs this after every test function and every data row, also after a failed one, so a
// test that returns early leaves no window or membership to the next. The contest's member list is
// a singleton that does not go with the window, hence the explicit clear.
void tst_ClassroomEvents::cleanup()
{
    closeWindow(m_window);
    m_room.leave();
    PKGroupMember::get()->clear();
}

// The window is opened before the room is entered, so that it is already listening when the
// entry's snapshots arrive. The result is that of the entry alone, and callers wrap it in QVERIFY.
// A test that has to act between the two steps, such as ownStrokeIdsAfterEntering, does them
// itself.
bool tst_ClassroomEvents::enterWindow(int role, uint32_t state)
{
    m_window = openLiveWindow();
    return m_room.enter(role, state);
}

void tst_ClassroomEvents::enterWithParticipants()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kDemoStudent.uid, 6, "小明");
    m_room.participant(kDemoStudent2.uid, 6, "小红", Zontra::USER_CHAT | kBoardBit);
    m_room.participant(kTeacher2, 9, "李老师");
    m_room.participant(kAssistant, 12, "助教");
    m_room.participant(kHost, 3, "主讲");
    // Six is the client itself and the five people above. The sender check goes by what the client
    // knows of a uid, so the user list has to be complete before a policy is asked; otherwise a
    // known sender would look like the stranger.
    QVERIFY(m_room.waitFor([this] { return m_room.users().size() == 6; }));
    m_room.settle();
}

// One row is one question to the policy: may `sender` send `command`, which speaks for `named`. Qt
// Test wants each value in its column's exact type, hence 0u rather than 0 where no uid is named.
// Rows come in pairs where they can, one taken and one refused, so that a policy which says the
// same to everybody fails.
void tst_ClassroomEvents::controlSenders_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<uint>("sender");
    QTest::addColumn<uint>("named"); // the uid the command speaks for
    QTest::addColumn<bool>("taken");

    // Both are students by role; the second has the board bit from enterWithParticipants. Only the
    // slide trigger treats them differently: the other commands that drive the class are refused
    // to both.
    const uint student = kDemoStudent.uid;
    const uint boardStudent = kDemoStudent2.uid;
    // Notices that speak for a user: from anybody, for themselves only.
    QTest::newRow("handup, own") << "handup" << student << student << true;
    QTest::newRow("handup, for another") << "handup" << student << boardStudent << false;
    QTest::newRow("away, own") << "away" << boardStudent << boardStudent << true;
    QTest::newRow("away, teacher for a student") << "away" << kTeacher2 << student << false;
    QTest::newRow("congratulation, own") << "congratulation" << student << student << true;
    QTest::newRow("congratulation, for another")
        << "congratulation" << boardStudent << student << false;
    QTest::newRow("race press, own") << "race press" << student << student << true;
    QTest::newRow("race press, teacher for a student")
        << "race press" << kTeacher2 << student << false;
    // Commands that drive the class: the host, teachers and assistants.
    QTest::newRow("race start, teacher") << "race start" << kTeacher2 << kTeacher2 << true;
    QTest::newRow("race start, student") << "race start" << student << student << false;
    QTest::newRow("close tool, assistant") << "close tool" << kAssistant << 0u << true;
    QTest::newRow("close tool, board student") << "close tool" << boardStudent << 0u << false;
    QTest::newRow("dice, host") << "dice" << kHost << 0u << true;
    QTest::newRow("dice, student") << "dice" << student << 0u << false;
    QTest::newRow("race finish, teacher") << "race finish" << kTeacher2 << 0u << true;
    QTest::newRow("race finish, stranger") << "race finish" << kStranger << 0u << false;
    QTest::newRow("timer, assistant") << "timer" << kAssistant << 0u << true;
    QTest::newRow("timer, student") << "timer" << student << 0u << false;
    QTest::newRow("card prepared, teacher") << "card prepared" << kTeacher2 << 0u << true;
    QTest::newRow("card prepared, student") << "card prepared" << student << 0u << false;
    QTest::newRow("card ended, host") << "card ended" << kHost << 0u << true;
    QTest::newRow("card closed, board student") << "card closed" << boardStudent << 0u << false;
    QTest::newRow("praise, host") << "praise" << kHost << student << true;
    QTest::newRow("praise, board student") << "praise" << boardStudent << student << false;
    QTest::newRow("camera pre-open, assistant") << "camera pre-open" << kAssistant << 0u << true;
    QTest::newRow("camera pre-open, student") << "camera pre-open" << student << 0u << false;
    // Operable students step slides too.
    QTest::newRow("slide trigger, board student") << "slide trigger" << boardStudent << 0u << true;
    QTest::newRow("slide trigger, teacher") << "slide trigger" << kTeacher2 << 0u << true;
    QTest::newRow("slide trigger, student") << "slide trigger" << student << 0u << false;
    QTest::newRow("slide trigger, stranger") << "slide trigger" << kStranger << 0u << false;
    // Anybody tells of a committed answer.
    QTest::newRow("card committed, student") << "card committed" << student << 0u << true;
    QTest::newRow("card committed, stranger") << "card committed" << kStranger << 0u << true;
    // Device bits speak for their sender, whom the room must know.
    QTest::newRow("device bits, student") << "device bits" << student << 0u << true;
    QTest::newRow("device bits, stranger") << "device bits" << kStranger << 0u << false;
    // Kinds this client gives no meaning as a control message.
    QTest::newRow("chat line, teacher") << "chat line" << kTeacher2 << 0u << false;
    QTest::newRow("window state, host") << "window state" << kHost << 0u << false;
    QTest::newRow("answer-sheet board, teacher") << "sheet board" << kTeacher2 << 0u << false;
}

// Asks the policy directly, with no message sent, so a row fails for the rule alone and not for
// wire format or timing. The window is needed for its course info, which names the host.
void tst_ClassroomEvents::controlSenders()
{
    QFETCH(QString, command);
    QFETCH(uint, sender);
    QFETCH(uint, named);
    QFETCH(bool, taken);
    enterWithParticipants();
    m_window = new ClassroomWindow;
    // Makes the closing of the window in cleanup() delete it too; a window built with plain new
    // would otherwise stay behind.
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    // Read, changed and written back, so that the other course fields keep their values. Naming
    // kHost as host here gives the host rows their meaning.
    CourseInfo course = m_window->GetCourseInfo();
    course.host_uid = kHost;
    m_window->UpdateCourseInfo(course);

    const CommandMaker make = commandMakers().value(command);
    // Catches a row whose command has no entry in commandMakers(): the lookup then returns an
    // empty function, and calling it would throw.
    QVERIFY(make);
    const std::shared_ptr<BaseCmd> cmd = make(named);
    // The receiver is left out, since these rules depend on the sender and the named uid. Rules on
    // whom a message was addressed to are covered by controlAddressees.
    QCOMPARE(ControlSenderPolicy::allows(*cmd, sender), taken);
}

// Three things must agree before an echo request is taken: the sender runs the class, the message
// went to one user, and that user is the one it names. Each refused row breaks one of them: an
// assistant who writes to the student but names the teacher, for instance, fails on the last
// alone.
void tst_ClassroomEvents::controlAddressees_data()
{
    QTest::addColumn<uint>("sender");
    QTest::addColumn<uint>("receiver"); // 0: everybody
    QTest::addColumn<uint>("named");
    QTest::addColumn<bool>("taken");

    const uint student = kDemoStudent.uid;
    const uint teacher = kDemoTeacher.uid;
    // An echo request: from those who run the class, to the one user it names.
    QTest::newRow("echo, assistant to the named") << kAssistant << teacher << teacher << true;
    QTest::newRow("echo, host to the named") << kHost << student << student << true;
    QTest::newRow("echo, student to the named") << student << teacher << teacher << false;
    QTest::newRow("echo, assistant to everybody") << kAssistant << 0u << teacher << false;
    QTest::newRow("echo, assistant to another") << kAssistant << student << teacher << false;
    QTest::newRow("echo, stranger to the named") << kStranger << teacher << teacher << false;
}

// The same room and host as in controlSenders, but the policy is also told the receiver, with 0
// for a message to everybody.
void tst_ClassroomEvents::controlAddressees()
{
    QFETCH(uint, sender);
    QFETCH(uint, receiver);
    QFETCH(uint, named);
    QFETCH(bool, taken);
    enterWithParticipants();
    m_window = new ClassroomWindow;
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    CourseInfo course = m_window->GetCourseInfo();
    course.host_uid = kHost;
    m_window->UpdateCourseInfo(course);

    ReportEchoCmd echo;
    echo.uid = qint32(named);
    QCOMPARE(ControlSenderPolicy::allows(echo, sender, receiver), taken);
}

namespace {

// A contest member in its stored form, kSize raw bytes and no JSON. The returned array copies the
// stack buffer, so it may outlive this call.
QByteArray member(uint32_t uid, quint8 team)
{
    PKUserInfo info;
    info.uid = uid;
    info.team = team;
    char raw[PKUserInfo::kSize];
    info.toBytes(raw);
    return QByteArray(raw, PKUserInfo::kSize);
}

// The length is passed on, since these records are binary: a string built from the bare pointer
// would end at the first zero byte.
std::string bytes(const QByteArray &data)
{
    return std::string(data.constData(), size_t(data.size()));
}

// A piece of the stroke `unit` on the board, from (1000, 1000) to (3000, 2000).
GraphBytes::Write strokePiece(short board, quint32 unit)
{
    GraphBytes::Write write;
    write.board = board;
    write.unit = unit;
    write.x1 = 1000;
    write.y1 = 1000;
    write.x2 = 3000;
    write.y2 = 2000;
    return write;
}

// Flattens the pen list into strings such as "Pen A:2", name and state, so that one comparison
// covers the order, the states and the number of rows, and a failure prints readably. In the pens
// test 2 is a connected pen and 0 one that is merely listed.
QStringList rows(const QVector<BleItemData> &items)
{
    QStringList list;
    for (const BleItemData &item : items)
        list << QStringLiteral("%1:%2").arg(item.name).arg(int(item.state));
    return list;
}

} // namespace

// Control messages reach the bridge's signals, each from the sender it may come from.
void tst_ClassroomEvents::controlDispatch()
{
    // Allowed and forbidden messages are sent mixed, and the counts at the end show that only the
    // allowed ones came through. A refused message gives no sign of its own, so the assistant's
    // praise goes out last and the test waits for that before it counts anything.
    QVERIFY(enterWindow(9));
    const uint student = kDemoStudent.uid;
    Zontra::Test::Participant &pupil = m_room.participant(student, 6, "小明");
    Zontra::Test::Participant &assistant = m_room.participant(kAssistant, 12, "助教");
    m_room.settle();
    ZoneFrameWrapper *bridge = m_room.bridge();
    // Filled by the lambdas below. They are declared before `receiver`, so `receiver` is destroyed
    // first and its connections end while the lists still exist.
    QList<int> cards; // card states
    QList<quint32> scores;
    QObject receiver;
    connect(bridge, &ZoneFrameWrapper::signal_sync_answer_card, &receiver,
            [&](const AnswerCardSyncCmd &cmd) { cards << cmd.type; });
    connect(bridge, &ZoneFrameWrapper::signal_sync_score, &receiver,
            [&](const ScoreSyncCmd &cmd) { scores << cmd.uid; });
    QSignalSpy away(bridge, &ZoneFrameWrapper::signal_user_afk_state_changed);
    QSignalSpy devices(bridge, &ZoneFrameWrapper::signal_user_dev_auth_state_changed);
    QSignalSpy handups(bridge, &ZoneFrameWrapper::signal_user_handup);
    QSignalSpy praised(bridge, &ZoneFrameWrapper::signal_user_praised);

    // Three cards are sent and two arrive: the pupil's 0 is refused, the assistant's 0 and the
    // pupil's 1 are taken, which gives the list {0, 1}. A wrongly accepted first card would show
    // as a second 0.
    AnswerCardSyncCmd card;
    card.type = 0;
    pupil.sendCtrl(0, wire(card)); // a student may not start a card
    assistant.sendCtrl(0, wire(card));
    card.type = 1;
    pupil.sendCtrl(0, wire(card));
    ScoreSyncCmd score;
    score.uid = kAssistant;
    pupil.sendCtrl(0, wire(score)); // for somebody else
    score.uid = student;
    pupil.sendCtrl(0, wire(score));
    // This client never sends these two; other clients write them so.
    pupil.sendCtrl(0, R"({"data":{"state":1,"uid":10002},"to_uid":0,"type":43,"ver":1})");
    // Differs from the message before it only in the uid it speaks for. A student may report only
    // its own absence, so of the two exactly one signal is expected, carrying the sender's uid.
    pupil.sendCtrl(0, R"({"data":{"state":1,"uid":10004},"to_uid":0,"type":43,"ver":1})");
    // The device bits name their user by the sender alone.
    pupil.sendCtrl(0, R"({"data":{"state_bits":5,"uid":20012},"to_uid":0,"type":45,"ver":1})");
    HandupCmd handup;
    handup.uid = student;
    pupil.sendCtrl(0, wire(handup));
    PraiseCmd praise;
    praise.uid = student;
    pupil.sendCtrl(0, wire(praise)); // praising oneself
    // Text that is no command must raise no signal and must not keep the later messages from being
    // handled.
    pupil.sendCtrl(0, "not a command");
    // An echo report is made only when the assistant asks it of this user.
    auto echoReports = [this] {
        // Counts the reports the local service has recorded so far. The requests are the only
        // outward trace of an echo, so the test compares this count before and after.
        int count = 0;
        for (const RecordedRequest &request : m_room.service()->requests())
            count += request.path.endsWith(QLatin1String("/echo_report")) ? 1 : 0;
        return count;
    };
    // Taken as a baseline, so that a report recorded earlier does not count as an answer to the
    // requests below.
    const int echoesBefore = echoReports();
    ReportEchoCmd echo;
    // Four requests follow, and the first three each break one condition: the wrong name, a
    // student as sender, everybody as receiver. Only the fourth meets all of them, so the count
    // must grow by exactly one.
    echo.uid = kAssistant;
    assistant.sendCtrl(m_room.uid(), wire(echo)); // naming somebody else
    echo.uid = m_room.uid();
    pupil.sendCtrl(m_room.uid(), wire(echo)); // from a student
    assistant.sendCtrl(0, wire(echo));        // to everybody
    assistant.sendCtrl(m_room.uid(), wire(echo));
    assistant.sendCtrl(0, wire(praise));

    // Sent last of all, this praise marks the end of the batch. The size must be 1, not 2: the
    // pupil's praise of itself was sent earlier and would have been counted as well.
    QTRY_COMPARE_WITH_TIMEOUT(praised.size(), 1, 5000);
    QCOMPARE(praised.at(0).at(0).toUInt(), student);
    QCOMPARE(cards, (QList<int>{0, 1}));
    QCOMPARE(scores, QList<quint32>{student});
    QCOMPARE(away.size(), 1);
    QCOMPARE(away.at(0), (QList<QVariant>{student, 1u}));
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.at(0), (QList<QVariant>{student, 5u}));
    QCOMPARE(handups.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(echoReports(), echoesBefore + 1, 5000);
    // The wait above ends as soon as the first report is there. This pause gives a wrongly
    // triggered second one time to reach the service before the count is read again.
    QTest::qWait(200);
    QCOMPARE(echoReports(), echoesBefore + 1);
}

// The snapshot after an entry restores the store in key order, member packages before the
// contest's meta; live sets and deletions reach the canvas.
void tst_ClassroomEvents::snapshotAndKeyPaths()
{
    // Two passes over the same keys: first live changes against an open window, then the store as
    // a new window finds it on entering. The second participant stays in the room throughout, and
    // it is she who writes the store.
    QVERIFY(enterWindow(9));
    Zontra::Test::Participant &teacher = m_room.participant(kTeacher2, 9, "李老师");
    CanvasView *canvas = m_window->GetCanvasView();
    QVERIFY(canvas);

    // A member package set while no contest meta exists.
    QCOMPARE(teacher.kvSet(SyncKeySpace::PKMemberPackageKey(5), bytes(member(kAssistant, 1))), 0);
    QTRY_COMPARE_WITH_TIMEOUT(PKGroupMember::get()->groupToMemberUid(kAssistant), 1, 5000);

    // A courseware set, then deleted.
    CWMetaSyncCmd meta;
    // The id in the record and the id in the key have to match, 20 in both. Any free id would do,
    // but 1 is the main whiteboard's.
    meta.cw_id = 20;
    meta.cw_zorder = 20;
    meta.cw_type = int(CW_BOARD);
    meta.cw_name = QStringLiteral("白板二");
    meta.uid = kTeacher2;
    QCOMPARE(teacher.kvSet(SyncKeySpace::CoursewareDescKey(20), wire(meta)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(canvas->GetCWWidget(20), 5000);
    // The deletion goes to the courseware's state key, while the widget came from its description
    // key. It is the state key's removal that takes the widget off the canvas.
    QCOMPARE(teacher.kvDelete(SyncKeySpace::CoursewareStateKey(20)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!canvas->GetCWWidget(20), 5000);

    // The store as a re-entry finds it: two packages and a closed contest, and a value
    // that is no command.
    QCOMPARE(teacher.kvDelete(SyncKeySpace::PKMemberPackageKey(5)), 0);
    QCOMPARE(teacher.kvSet(SyncKeySpace::PKMemberPackageKey(1), bytes(member(kDemoStudent.uid, 0))),
             0);
    QCOMPARE(
        teacher.kvSet(SyncKeySpace::PKMemberPackageKey(2), bytes(member(kDemoStudent2.uid, 1))), 0);
    // Written after the packages, but that is not what decides the outcome: the snapshot is
    // applied in key order. Were this closed contest applied first, the two packages would be
    // turned away and the checks at the end would fail.
    PKMetaSyncCmd closed;
    closed.available = false;
    QCOMPARE(teacher.kvSet(SyncKeySpace::PKMeta, wire(closed)), 0);
    // Not valid JSON on purpose. The snapshot must report this entry and carry on with the others.
    QCOMPARE(teacher.kvSet(SyncKeySpace::PraiseRanking + 3, "{broken"), 0);
    m_room.settle();
    closeWindow(m_window);
    // Empties the singleton, so that the teams found after the entry can only have come from the
    // snapshot and not from the live changes above.
    PKGroupMember::get()->clear();
    m_window = openLiveWindow();
    // The earlier pointer belonged to the window just closed; the canvas has to be fetched again.
    canvas = m_window->GetCanvasView();

    // Registered before the entry, during which the broken value is read. It also serves as a
    // check: Qt Test fails the test if the announced message does not come.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^parse kv sync json data failed: ")));
    QVERIFY(m_room.enter(9));
    // A closed contest takes no packages: they came first.
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(kDemoStudent.uid), 0);
    // Compared at once, without a retry, so the snapshot has to be applied by the time enter()
    // returns. The teams are the ones written above, 0 for the first student and 1 for the second.
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(kDemoStudent2.uid), 1);
    // The rest of the snapshot was applied: the main whiteboard is back.
    QVERIFY(canvas->GetCWWidget(1));
}

// Any member can write an object for a board of its choosing: one on a board above the
// answer sheet's neither takes the place of the sheet's objects for a late joiner nor shows.
void tst_ClassroomEvents::answerSheetSnapshotTakesItsOwnBoard()
{
    // The first window is only there while the store is filled. What counts is the second one,
    // which gets the sheet and both objects from the snapshot, as a late joiner does.
    QVERIFY(enterWindow(6));
    Zontra::Test::Participant &teacher = m_room.participant(kTeacher2, 9, "李老师");
    Zontra::Test::Participant &intruder = m_room.participant(kDemoStudent2.uid, 6, "小红");
    // Both objects get the same type, place and size, so that only board, id and creator differ
    // and nothing else can explain why one shows and the other does not.
    const auto sticker = [](qint16 board, qint16 id, uint32_t creator) {
        BoardStickerSyncEvent record;
        record.cw_id = board;
        record.object_id = id;
        record.creator_id = qint32(creator);
        record.z = 3;
        record.type = 1;
        record.pos_x = 8000;
        record.pos_y = 4000;
        record.width = 2000;
        record.height = 2000;
        return record;
    };
    // Names this client as a user of the sheet; together with the board, the action and the
    // running state below, it makes the sheet open when the room is entered again.
    AnswerSheetUserCmd user;
    user.id = qint32(m_room.uid());
    AnswerSheetBoardCmd board;
    board.boardId = 1003;
    AnswerSheetActionCmd action;
    action.action = 1;
    QCOMPARE(teacher.kvSet(SyncKeySpace::AnswerSheetUserKey(0), wire(user)), 0);
    QCOMPARE(teacher.kvSet(SyncKeySpace::AnswerSheetBoard, wire(board)), 0);
    QCOMPARE(teacher.kvSet(SyncKeySpace::AnswerSheetAction, wire(action)), 0);
    QCOMPARE(RoomFixture::setSheetRunning(teacher, true), 0);
    QCOMPARE(teacher.kvSet(SyncKeySpace::BoardObjectKey(11), wire(sticker(1003, 11, kTeacher2))),
             0);
    // Board 30000 lies above the sheet's 1003. A client that took the objects of the highest
    // board, and not of the board the sheet names, would pick this one and lose object 11.
    QCOMPARE(intruder.kvSet(SyncKeySpace::BoardObjectKey(12),
                            wire(sticker(30000, 12, kDemoStudent2.uid))),
             0);
    m_room.settle();
    closeWindow(m_window);
    m_window = openLiveWindow();

    QVERIFY(m_room.enter(6));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->GetCanvasView()->GetAnswerSheetView(), 5000);
    auto *sheetBoard =
        m_window->GetCanvasView()->GetAnswerSheetView()->findChild<AnswerSheetBoardView *>();
    QVERIFY(sheetBoard);
    QCOMPARE(sheetBoard->getId(), short(1003));
    // Comes before the check for 12: with object 11 in place the sheet's objects have been
    // applied, so the absence of 12 means it was kept out and not that it is still to come.
    QVERIFY(sheetBoard->getEventHandler()->getObject(11));
    QVERIFY(!sheetBoard->getEventHandler()->getObject(12));
}

// Strokes of another participant reach the board as records with the writer's uid;
// a short event is dropped.
void tst_ClassroomEvents::graphEvents()
{
    // Sends three strokes that differ in format, version and length, and looks for each by the key
    // the board files it under.
    QVERIFY(enterWindow(9));
    Zontra::Test::Participant &pupil = m_room.participant(kDemoStudent.uid, 6, "小明");
    const short board = 77;
    auto view = Test::shownBoard(board);
    QVERIFY(view);
    BoardWritingLayer *layer = view->getScene()->getWritingLayer();
    // The layer's key has the stroke's number in the upper 32 bits and the writer's uid in the
    // lower, so stroke 5 of two writers gives two separate entries.
    auto unitOf = [&](quint32 unit, quint32 writer) {
        return layer->getUnit(quint64(unit) << 32 | writer);
    };

    GraphBytes::Write write = strokePiece(board, 5);
    QCOMPARE(pupil.sendGraph(true, bytes(write.bytes())), 0);
    // The older event version is still taken: stroke 6 has to appear just like stroke 5, which
    // went out with the default version.
    write.version = 1;
    write.unit = 6;
    QCOMPARE(pupil.sendGraph(true, bytes(write.bytes())), 0);
    write.version = 2;
    write.unit = 7;
    // Cut to 29 bytes, which is less than a whole write event. It is sent in full form otherwise,
    // so that the length alone is the reason to drop it.
    QCOMPARE(pupil.sendGraph(true, bytes(write.bytes().left(29))), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("bytes dropped")));
    // Stroke 6 was sent after stroke 5 by the same writer, so once it is there, 5 can be checked
    // without a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(unitOf(6, kDemoStudent.uid), 5000);
    QVERIFY(unitOf(5, kDemoStudent.uid));
    // The stroke must be filed under its writer's uid only, not under 0 as well.
    QVERIFY(!unitOf(5, 0));
    // Stroke 7 went out last, so the wait for 6 says nothing of it. Only after the room has
    // settled does its absence mean that it was dropped.
    m_room.settle();
    QVERIFY(!unitOf(7, kDemoStudent.uid));
}

// This user's strokes 1 and 12 are in the room from an earlier run. Between the two
// snapshots of an entry the boards exist but the room's strokes are not applied: no stroke
// starts then. After them strokes go on from 13, and an older snapshot (a reconnect to a
// room that lost strokes) never takes the numbering back.
void tst_ClassroomEvents::ownStrokeIdsAfterEntering()
{
    QVERIFY(enterWindow(9));
    // Sent through the client's own frame, so the room records them under this user's uid. The gap
    // between 1 and 12 matters: numbering must go on from the highest number, not from the count
    // of strokes, which would give 3.
    for (quint32 unit : {1u, 12u}) {
        GraphBytes::Write write;
        write.unit = unit;
        write.x2 = 2000;
        const QByteArray data = write.bytes();
        QCOMPARE(m_room.frame()->send_graph_data(1, data.constData(), uint32_t(data.size())), 0);
    }
    // The record must hold both strokes before the window closes, or the next entry would get a
    // shorter snapshot and the expected 13 would be wrong.
    QVERIFY(m_room.waitFor([&] { return m_room.graphLog().size() == 2; }));
    closeWindow(m_window); // the board registry starts again, as in a new process

    // Tries to draw a stroke on the main whiteboard and returns its number, 0 if the layer started
    // none, or quint32(-1) if there is no board yet. The number is read between press and release,
    // while the unit is active. The release then ends the stroke, so that the next call can begin
    // another.
    const auto startStroke = [this]() -> quint32 {
        CoursewareBaseWidget *board = m_window->GetCanvasView()->GetCWWidget(1);
        if (!board || !board->GetBoardView())
            return quint32(-1);
        BoardWritingLayer *layer = board->GetBoardView()->getScene()->getWritingLayer();
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setScenePos(QPointF(100, 100));
        layer->handleMousePressEvent(&press);
        const BoardAbstractWritingUnit *unit = layer->getActiveUnit();
        const quint32 id = unit ? unit->getUnitId() : 0;
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::LeftButton);
        release.setScenePos(QPointF(100, 100));
        layer->handleMouseReleaseEvent(&release);
        return id;
    };
    m_window = openLiveWindow();
    // Starts as the "no board" value, not as 0: if the handler below never ran, or ran before the
    // board existed, the comparison with 0 fails and does not pass by accident.
    quint32 betweenSnapshots = quint32(-1);
    // Context of the connection below. It ends the connection with this function, so the lambda
    // cannot run after the locals it refers to are gone.
    QObject probe;
    // After the window's own handler: the boards of the key-value snapshot are there.
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_kv_sync_notify, &probe,
            [&] { betweenSnapshots = startStroke(); });
    QVERIFY(m_room.enter(9));
    // Exactly 0 is wanted: the board was there, and it refused to start a stroke while the room's
    // strokes were still to come. A number handed out here could repeat one already in the record.
    QCOMPARE(betweenSnapshots, 0u);
    // The highest recorded number is 12, so the next is 13.
    QCOMPARE(startStroke(), 13u);

    // A snapshot that knows this user's stroke 5 only. Numbering taken from it alone would go on
    // at 6 and soon give out 12 and 13 a second time.
    GraphBytes::Write older;
    older.unit = 5;
    QMultiMap<int, QByteArray> snapshot;
    snapshot.insert(int(m_room.uid()), older.bytes());
    BoardViewManager::getInstance()->synchronizeGraphEvent(GraphSnapshot::fromMap(snapshot));
    // Nothing is numbered while the snapshot is read.
    QCOMPARE(startStroke(), 0u);
    // The snapshot is read over several turns of the event loop, so the test waits for its end
    // before it draws.
    QTRY_VERIFY(!BoardViewManager::getInstance()->isSynchronizing());
    // 13 was the last number given out, and the attempt during the reading used none up. So 14
    // follows, whatever the older snapshot contained.
    QCOMPARE(startStroke(), 14u);
}

void tst_ClassroomEvents::erasuresFromThoseWhoMayErase_data()
{
    // Three erasers by two paths make six rows. The path is part of the row's name, so a failure
    // tells whether live handling or the snapshot broke the rule.
    QTest::addColumn<uint>("eraser");
    QTest::addColumn<bool>("lateJoin");
    QTest::addColumn<bool>("erased");
    for (bool late : {false, true}) {
        const char *path = late ? "late join" : "live";
        QTest::addRow("another student, %s", path) << uint(kDemoStudent2.uid) << late << false;
        QTest::addRow("a teacher, %s", path) << uint(kTeacher2) << late << true;
        QTest::addRow("the writer, %s", path) << uint(kDemoStudent.uid) << late << true;
    }
}

// The writer's stroke goes only by its writer's erasure or a teacher's, whether the
// erasure arrives live or in the room's record of a late joiner.
void tst_ClassroomEvents::erasuresFromThoseWhoMayErase()
{
    QFETCH(uint, eraser);
    QFETCH(bool, lateJoin);
    QFETCH(bool, erased);
    const short board = 77;
    const uint32_t writer = kDemoStudent.uid;
    using Zontra::Test::Participant;
    // These people are made here and not by the fixture, since in the late-join rows they have to
    // be in the room, and to have drawn, before the client enters.
    std::deque<std::unique_ptr<Participant>> early;
    const auto people = [&](uint32_t room) {
        early.push_back(std::make_unique<Participant>(room, writer, 6, "小明"));
        early.push_back(std::make_unique<Participant>(room, kDemoStudent2.uid, 6, "小红"));
        early.push_back(std::make_unique<Participant>(room, kTeacher2, 9, "李老师"));
    };
    // Finds a participant by uid. The data rows name only the three people created above, so the
    // last line, which returns the writer, is there to give the function a result on every path.
    const auto who = [&](uint32_t uid) -> Participant & {
        for (const auto &person : early) {
            if (person->uid() == uid)
                return *person;
        }
        return *early.front();
    };
    // Draws strokes 5 and 6 and then sends an erasure of 5 in the eraser's name. Stroke 6 is the
    // control: it must show in every row, whoever erased.
    const auto drawAndErase = [&] {
        GraphBytes::Write write = strokePiece(board, 5);
        QCOMPARE(who(writer).sendGraph(true, bytes(write.bytes())), 0);
        write.unit = 6; // a second stroke, which nobody erases
        QCOMPARE(who(writer).sendGraph(true, bytes(write.bytes())), 0);
        QCOMPARE(RoomFixture::sendErase(who(eraser), board, 5, writer), 0);
    };
    std::unique_ptr<PlainBoardView> view;
    // Late join: drawing and erasing are over before the client enters, so it learns of both from
    // the room's record. In the other branch the client is in first, and the room settles after
    // the people join, so that their roles are known when the erasure arrives.
    if (lateJoin) {
        people(kDemoLive.room);
        drawAndErase();
        QVERIFY(enterWindow(9));
        view = Test::shownBoard(board);
    } else {
        QVERIFY(enterWindow(9));
        people(m_room.roomId());
        m_room.settle();
        view = Test::shownBoard(board);
        drawAndErase();
    }
    QVERIFY(view);
    BoardWritingLayer *layer = view->getScene()->getWritingLayer();
    // Waits for the stroke nobody erases, which proves that the writer's events have reached the
    // board. Without it an empty board would pass the rows that expect stroke 5 to be gone.
    QTRY_VERIFY_WITH_TIMEOUT(layer->getUnit(quint64(6) << 32 | writer), 5000);
    // The erasure was sent after stroke 6, possibly by somebody else, so it gets time to arrive
    // before stroke 5 is looked up.
    m_room.settle();
    QCOMPARE(!layer->getUnit(quint64(5) << 32 | writer), erased);
}

// Both rows use the same student and role. Only the board bit differs, so it alone decides whether
// the pointer shows.
void tst_ClassroomEvents::pointerFromThoseOfferedIt_data()
{
    QTest::addColumn<uint>("state");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a student") << uint(Zontra::USER_CHAT) << false;
    QTest::newRow("a student authorised on the board")
        << uint(Zontra::USER_CHAT | kBoardBit) << true;
}

// The client enters as a student and watches a pointer that another member sends. The check comes
// after the room has settled and without a retry, because the hidden marker of the first row is
// also the state before anything arrives.
void tst_ClassroomEvents::pointerFromThoseOfferedIt()
{
    QFETCH(uint, state);
    QFETCH(bool, shown);
    const short board = 78;
    QVERIFY(enterWindow(6));
    Zontra::Test::Participant &pupil = m_room.participant(kDemoStudent2.uid, 6, "小红", state);
    m_room.settle();
    auto view = Test::shownBoard(board);
    QVERIFY(view);
    BoardMouseIndicator *marker = view->getScene()->getMouseIndicator();
    QCOMPARE(RoomFixture::sendPointer(pupil, board, 4800, 2700), 0);
    m_room.settle();
    QCOMPARE(marker->isVisible(), shown);
}

// An ordinary width first, to show that a layout entry is applied at all, then widths for which
// scaling to the canvas in int arithmetic could leave the range.
void tst_ClassroomEvents::seatLayoutFarTooWide_data()
{
    QTest::addColumn<int>("width"); // at the reference canvas, as the record carries it
    QTest::newRow("a seat's width") << 320;
    QTest::newRow("2^30") << (1 << 30);
    QTest::newRow("the widest a record carries") << std::numeric_limits<int>::max();
}

void tst_ClassroomEvents::seatLayoutFarTooWide()
{
    QFETCH(int, width);
    // This client is on the stage as well, as is the student whose seat is moved. The member who
    // writes the layout is not.
    QVERIFY(enterWindow(6, Zontra::USER_CHAT | Zontra::USER_STAGE));
    // A layout entry is scaled to the canvas of the open classroom window: one laid out.
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
    Zontra::Test::Participant &intruder = m_room.participant(kDemoStudent2.uid, 6, "小红");
    m_room.participant(kDemoStudent.uid, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    m_room.settle();
    QTRY_VERIFY_WITH_TIMEOUT(PeerViewManager::GetInstance()->peerViewForUid(kDemoStudent.uid),
                             10000);
    PeerView *seat = PeerViewManager::GetInstance()->peerViewForUid(kDemoStudent.uid);
    CanvasView *canvas = m_window->GetCanvasView();
    QVERIFY(canvas);

    // The height is divided before it is multiplied, since the widest row would overflow the other
    // way round: 2147483647 / 4 * 3 is 1610612733, which still fits an int. The ordinary row gives
    // 320 by 240.
    QCOMPARE(RoomFixture::writeSeatLayout(intruder, kDemoStudent.uid, 0, 0, width, width / 4 * 3),
             0);
    m_room.settle();
    // Cut to the canvas, whatever the size the record claims.
    QTRY_COMPARE_WITH_TIMEOUT(seat->parentWidget(), canvas, 10000);
    // The seat has to lie wholly within the canvas. Its geometry may settle only after it has
    // changed its parent, hence the second wait.
    QTRY_VERIFY(canvas->rect().contains(seat->geometry()));
    // Cutting must leave something to see: a seat shrunk to nothing would also lie within the
    // canvas.
    QVERIFY(!seat->size().isEmpty());
}

// The two teacher rows differ in the addressee only: a sender who may ask for the camera is still
// refused when the request goes to everybody.
void tst_ClassroomEvents::cameraPreOpenOnlyWhenAskedOfThisUser_data()
{
    QTest::addColumn<uint>("sender");
    QTest::addColumn<bool>("toThisUser");
    QTest::addColumn<bool>("opened");
    QTest::newRow("a teacher, to this user") << uint(kTeacher2) << true << true;
    QTest::newRow("a teacher, to everybody") << uint(kTeacher2) << false << false;
    QTest::newRow("an assistant, to everybody") << uint(kAssistant) << false << false;
}

void tst_ClassroomEvents::cameraPreOpenOnlyWhenAskedOfThisUser()
{
    QFETCH(uint, sender);
    QFETCH(bool, toThisUser);
    QFETCH(bool, opened);
    QVERIFY(enterWindow(6));
    Zontra::Test::Participant &teacher = m_room.participant(kTeacher2, 9, "李老师");
    Zontra::Test::Participant &assistant = m_room.participant(kAssistant, 12, "助教");
    m_room.settle();
    // Forgets device calls made while entering, so that what is counted below was caused by this
    // request.
    Zontra::Test::clearDeviceCalls();
    QCOMPARE(RoomFixture::sendControl(sender == kTeacher2 ? teacher : assistant,
                                      toThisUser ? m_room.uid() : 0, PreOpenCameraCmd()),
             0);
    m_room.settle();
    const std::vector<std::string> calls = Zontra::Test::deviceCalls();
    // In the opened row the camera must be pre-opened exactly once; a second call for the same
    // request would fail it.
    QCOMPARE(std::count(calls.begin(), calls.end(), "pre_open_camera") == 1, opened);
}

// A student granted the board asks for an object-id block; the grant writes the tag
// record and then makes the block the source of new ids.
void tst_ClassroomEvents::objectIdGrant()
{
    // Set before the entry, so that the block handed to this student starts at a known id and the
    // key and numbers below can be written out.
    Zontra::Test::setNextAtomicId(kDemoLive.room, 0, 7000);
    QVERIFY(enterWindow(6));
    Zontra::Test::Participant &teacher = m_room.participant(kTeacher2, 9, "李老师");
    BoardGlobalData *board = BoardGlobalData::getInstance();
    // Entering as a student gives no block yet. This makes sure that the later check sees the
    // effect of the grant.
    QVERIFY(!board->isObjectIdBaseLimitValid());
    QCOMPARE(teacher.stateOp(Zontra::STATE_OP_SET_USER_BITS, m_room.uid(), Zontra::USER_AUTH), 0);
    // The tag record is stored under its own object id within the board-object keys, here 7000,
    // the first id of the block.
    const quint32 key = SyncKeySpace::BoardObject | 7000;
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(key) == 1; }));
    // Reads the record as the room stored it, whose fields lie two levels down, under "data" and
    // then "detail".
    const QJsonObject tag =
        QJsonDocument::fromJson(QByteArray::fromStdString(m_room.store().at(key)))
            .object()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("detail"))
            .toObject();
    QCOMPARE(tag.value(QStringLiteral("object_type")).toInt(), 0);
    QCOMPARE(tag.value(QStringLiteral("object_id")).toInt(), 7000);
    QCOMPARE(tag.value(QStringLiteral("base")).toInt(), 7000);
    // A student's block holds 1000 ids: the limit is the last of them.
    QCOMPARE(tag.value(QStringLiteral("limit")).toInt(), 7999);
    QCOMPARE(tag.value(QStringLiteral("creator_id")).toInt(), int(m_room.uid()));
    // The record is written before the block is put to use, so finding it in the store does not
    // yet mean that ids can be drawn. Hence a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(board->isObjectIdBaseLimitValid(), 5000);
    // The first id, 7000, is spent on the tag record itself, so new objects begin at 7001.
    QCOMPARE(board->newObjectId(), quint16(7001));
}

// The rows sit on both sides of the limits: a round trip of 299 and a loss of 79 are still good,
// 300 or 80 brings up the label. A report without "inum" counts as no packets received, however
// good its other figures are.
void tst_ClassroomEvents::stateInfo_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("labelShown");
    QTest::newRow("no packets received") << R"({"rtt":10,"loss":0})" << true;
    QTest::newRow("good") << R"({"inum":5,"rtt":299,"loss":79,"out":1.5})" << false;
    QTest::newRow("slow") << R"({"inum":5,"rtt":300,"loss":0})" << true;
    QTest::newRow("lossy") << R"({"inum":5,"rtt":10,"loss":80})" << true;
}

void tst_ClassroomEvents::stateInfo()
{
    QFETCH(QString, report);
    QFETCH(bool, labelShown);
    QVERIFY(enterWindow(9));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The text is captured by value as a std::string, so the lambda owns the characters that
    // c_str() points to for as long as the event needs them.
    auto fire = [](const QString &text) {
        const std::string info = text.toStdString();
        return Zontra::Test::fireRoomEvent(
            [info](Zontra::IWBZoneEvent &sink) { sink.on_state_info(info.c_str()); });
    };
    // Start from the other state, so that the report is what changes it.
    QVERIFY(fire(labelShown ? QStringLiteral(R"({"inum":1,"rtt":1,"loss":0})")
                            : QStringLiteral(R"({"inum":0})")));
    m_room.settle();
    QVERIFY(fire(report));
    // Follows the real report, so a client that reset the label on unreadable text would end in
    // the wrong state.
    QVERIFY(fire(QStringLiteral("not json"))); // changes nothing
    m_room.settle();
    // The label may not exist before it is first needed, so a null pointer counts as not shown.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->networkStateLabel() &&
                                  m_window->networkStateLabel()->isVisible(),
                              labelShown, 5000);
}

// One notice carries both settings: 0x300 turns on the chat ban and the open microphones together,
// 0 turns both off. Each is checked in both directions, so a setting that sticks is noticed.
void tst_ClassroomEvents::roomMode()
{
    QVERIFY(enterWindow(9));
    PublicChatView *chat = m_window->GetCanvasView()->GetChatView();
    QVERIFY(chat);
    QVERIFY(!chat->isGlobalProhibit());
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_room_state_notify(kDemoLive.room, 0x300, 0); }));
    QTRY_VERIFY_WITH_TIMEOUT(chat->isGlobalProhibit(), 5000);
    QVERIFY(PeerViewManager::GetInstance()->roomMicOpenState());
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_room_state_notify(kDemoLive.room, 0, 0); }));
    QTRY_VERIFY_WITH_TIMEOUT(!chat->isGlobalProhibit(), 5000);
    QVERIFY(!PeerViewManager::GetInstance()->roomMicOpenState());
}

void tst_ClassroomEvents::closingNotices_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("text");
    QTest::newRow("kick-out") << "kickout"
                              << "您被移出课堂";
    QTest::newRow("lock") << "lock"
                          << "课堂被锁定";
    QTest::newRow("class over") << "class over"
                                << "课程结束";
}

// Each notice leaves the room and shows a box whose confirmation closes the window.
void tst_ClassroomEvents::closingNotices()
{
    // The notice is put straight into the client's event sink, so the local service has not
    // removed the client itself. That the uid disappears from the user list is therefore the
    // client's own leaving.
    QFETCH(QString, notice);
    QFETCH(QString, text);
    QVERIFY(enterWindow(9));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QSignalSpy ended(m_window.data(), &ClassroomWindow::signal_endClass);
    const uint32_t self = m_room.uid();
    // The lambda takes copies of the row's name and the uid. Any name other than "kickout" or
    // "lock" runs the class-over notice, so a misspelt row would fail on its text.
    QVERIFY(Zontra::Test::fireRoomEvent([notice, self](Zontra::IWBZoneEvent &sink) {
        if (notice == QLatin1String("kickout"))
            sink.on_kickout_notify(self);
        else if (notice == QLatin1String("lock"))
            sink.on_lock_notify();
        else
            sink.on_class_over_notify();
    }));
    QTRY_COMPARE_WITH_TIMEOUT(boxText(m_window), text, 5000);
    // Only the end of the class is announced by signal_endClass; being removed or locked out
    // closes the window without it.
    QCOMPARE(ended.size(), notice == QLatin1String("class over") ? 1 : 0);
    QVERIFY(m_room.waitFor([&] {
        for (const Zontra::UserInfo &user : m_room.users()) {
            if (user.uid == self)
                return false;
        }
        return true;
    }));
    QVERIFY(confirmBox(m_window));
    // Confirming closes the window, which deletes itself, and the guarded pointer turns null.
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 5000);
}

// The same box as in closingNotices, but reached the real way: a teacher sets the kicked bit on
// this user, and the room turns that into the notice.
void tst_ClassroomEvents::kickedOutByTeacher()
{
    QVERIFY(enterWindow(6));
    Zontra::Test::Participant &teacher = m_room.participant(kTeacher2, 9, "李老师");
    QCOMPARE(teacher.stateOp(Zontra::STATE_OP_SET_USER_BITS, m_room.uid(), Zontra::USER_KICKED), 0);
    QTRY_COMPARE_WITH_TIMEOUT(boxText(m_window), QStringLiteral("您被移出课堂"), 5000);
}

// Codes 100 to 110 end the class with a box; others are a passing toast.
void tst_ClassroomEvents::errorNotices()
{
    // The passing errors come first, as 108 ends the class. 111 lies one past the range that does
    // so, and 108 inside it.
    QVERIFY(enterWindow(9));
    const QString lost = m_room.bridge()->GetErrorCodeDetail(111);
    QVERIFY(Zontra::Test::fireRoomEvent([](Zontra::IWBZoneEvent &sink) { sink.on_error(111); }));
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(m_window).contains(lost), 5000);
    // An empty text means that no box is open, so the class goes on after the toast.
    QCOMPARE(boxText(m_window), QString());
    // A video channel error resets video and says so, and the class goes on.
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_vch_error_notify(3); }));
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(m_window).contains(QStringLiteral("视频错误")), 5000);
    QVERIFY(Zontra::Test::fireRoomEvent([](Zontra::IWBZoneEvent &sink) { sink.on_error(108); }));
    QTRY_COMPARE_WITH_TIMEOUT(boxText(m_window), m_room.bridge()->GetErrorCodeDetail(108), 5000);
}

// The pens of the simulated kit in a live window: the first found is connected after the
// first show, another can be chosen, a lost pen is shown so, and a failed connection that
// restarts the scan lists no pen twice.
void tst_ClassroomEvents::pens()
{
    // The simulated kit keeps its pens in state shared by the whole program, so it is reset at
    // both ends of the test. The two pens are added before the window is shown, because showing it
    // starts the search.
    RobotPenTest::reset();
    RobotPenTest::injectPen("Pen A");
    RobotPenTest::injectPen("笔 B");
    QVERIFY(enterWindow(9));
    m_window->show();
    QTRY_COMPARE_WITH_TIMEOUT(rows(m_window->blePenItems()), (QStringList{"Pen A:2", "笔 B:0"}),
                              5000);
    QCOMPARE(RobotPenTest::connectedPen(), std::string("Pen A"));
    QVERIFY(toastTexts(m_window).contains(QStringLiteral("手写笔已连接")));
    BlePenView *picker = m_window->blePenView();
    QVERIFY(picker);

    // The title bar's pen button opens and closes the picker.
    auto *penButton =
        m_window->GetTitleBar()->findChild<QPushButton *>(QStringLiteral("BlePenBtnMac"));
    // The button's object name depends on whether a pen is connected, so it is looked up under
    // either name.
    if (!penButton)
        penButton = m_window->GetTitleBar()->findChild<QPushButton *>(
            QStringLiteral("BlePenBtnMacConnected"));
    QVERIFY(penButton);
    penButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(picker->isVisible(), 2000);
    penButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!picker->isVisible(), 2000);

    // The connected row and a busy row take no choice.
    m_window->OnBlePenSelected(0);
    // The list has two rows, 0 and 1, so 5 names none of them and must change nothing either. The
    // choice of row 1 that follows is the only one to move the connection, from Pen A to the
    // other.
    m_window->OnBlePenSelected(5);
    m_window->OnBlePenSelected(1);
    QTRY_COMPARE_WITH_TIMEOUT(rows(m_window->blePenItems()), (QStringList{"Pen A:0", "笔 B:2"}),
                              5000);
    QCOMPARE(RobotPenTest::connectedPen(), std::string("笔 B"));

    // The pen goes out of reach.
    RobotPenTest::removePen("笔 B");
    // The lost pen keeps its row and only its state falls back to 0. Pen A is not connected in its
    // place.
    QTRY_COMPARE_WITH_TIMEOUT(rows(m_window->blePenItems()), (QStringList{"Pen A:0", "笔 B:0"}),
                              5000);
    QVERIFY(toastTexts(m_window).contains(QStringLiteral("手写笔失去连接")));

    // A failed connection restarts the kit's scan, which reports the pens again.
    RobotPenTest::setNextConnectOutcome(RobotPenTest::ConnectOutcome::Fail);
    m_window->OnBlePenSelected(0);
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(m_window).contains(QStringLiteral("手写笔连接失败")), 5000);
    // Lets the restarted scan deliver its reports and the window handle them before the list is
    // read. Checked earlier, the list would have two rows even if the new reports were about to
    // add more.
    RobotPenTest::flush();
    m_room.settle();
    QCoreApplication::processEvents();
    QCOMPARE(rows(m_window->blePenItems()), (QStringList{"Pen A:0", "笔 B:0"}));
    RobotPenTest::reset();
}

// Written out in place of Qt Test's own main macro because the client's code runs under its own
// application class. The application object has to exist before any widget, and the exit code is
// the number of failed tests.
int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_ClassroomEvents test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classroomevents.moc"
