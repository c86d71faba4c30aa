/*
 * Runs the bridge singleton against a simulated room: the fixture logs one client in as the demo
 * teacher, Participant objects play the other members, and the tests compare what the bridge
 * signals, what it answers when asked and what the room itself holds. Signals are flattened into
 * strings by a SignalLog that lives for a single test run, so most checks are comparisons of
 * ordered text. Because delivery is asynchronous, tests wait for a known entry, or send a marked
 * message through the room, before they assert that something did not happen. Some tests skip the
 * room and fire library callbacks straight into the bridge. The rotation tests depend on real
 * timers, and the last test exercises the time editor widget alone.
 */
#include "Base/Locale.h"
#include "ClassroomWindow/UserList/CarouselTimeWidget.h"
#include "ClassroomWindow/UserList/RotateStageManager.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "RoomFixture.h"
#include "StallMeter.h"
#include "ZontraTestControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

using LS::ZoneFrameWrapper;
using Zontra::Test::Participant;

namespace {

QString bits(bool set)
{
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

// Every bridge signal a test looks at, written down in the order it arrived.
class SignalLog : public QObject
{
public:
    // Subscribes to the bridge with this object as the context. The connections therefore end when
    // the log is destroyed, and a signal emitted on another thread is queued to the thread the log
    // was made on.
    SignalLog()
    {
        using W = ZoneFrameWrapper;
        // Ties one signal to a formatter that turns its arguments into a single string. The
        // formatters spell out a QString return type so that their different string expressions
        // all reach add() as the same type.
        auto on = [this](auto signal, auto format) {
            connect(ZoneFrameWrapper::GetInstance(), signal, this,
                    [this, format](auto... args) { add(format(args...)); });
        };
        on(&W::signal_on_connect_notify,
           [](uint r) -> QString { return QStringLiteral("connect:%1").arg(r); });
        on(&W::signal_on_local_user_add,
           [](LS::UserInfo u) -> QString { return QStringLiteral("local_user:%1").arg(u.uid); });
        // The mode is written in hexadecimal, so the room's bits can be read from the entry: mode
        // 0x700 becomes "room_init:700".
        on(&W::signal_on_room_state_init_notify, [](uint, ushort mode, ushort) -> QString {
            return QStringLiteral("room_init:%1").arg(mode, 0, 16);
        });
        on(&W::signal_on_room_state_change_notify, [](uint, ushort mode, ushort) -> QString {
            return QStringLiteral("room_change:%1").arg(mode, 0, 16);
        });
        on(&W::signal_on_remote_user_add,
           [](LS::UserInfo u) -> QString { return QStringLiteral("user_add:%1").arg(u.uid); });
        on(&W::signal_on_del_user,
           [](LS::UserInfo u) -> QString { return QStringLiteral("user_del:%1").arg(u.uid); });
        // These signals share one signature and become "name:uid:0" or "name:uid:1", for example
        // "mic:200:1". The two colons in that shape are what userStateBits uses to pick them out
        // of the log, so changing the format breaks that filter.
        const std::pair<void (W::*)(uint, bool), const char *> stateSignals[] = {
            {&W::signal_on_user_mic_state_change, "mic"},
            {&W::signal_on_user_stage_state_change, "stage"},
            {&W::signal_on_user_chat_state_change, "chat"},
            {&W::signal_on_user_kick_state_change, "kick"},
            {&W::signal_on_user_auth_state_change, "auth"},
            {&W::signal_on_user_head_state_change, "head"},
            {&W::signal_on_user_pen_state_change, "pen"},
        };
        for (const auto &entry : stateSignals) {
            const QString name = QLatin1String(entry.second);
            connect(ZoneFrameWrapper::GetInstance(), entry.first, this,
                    [this, name](uint uid, bool set) {
                        add(name + QLatin1Char(':') + QString::number(uid) + QLatin1Char(':') +
                            bits(set));
                    });
        }
        on(&W::signal_on_ctrl_message, [](uint s, uint r, uchar p, QByteArray t) -> QString {
            return QStringLiteral("ctrl:%1:%2:%3:").arg(s).arg(r).arg(p) + QString::fromUtf8(t);
        });
        on(&W::signal_on_chat_message, [](uint s, uint r, uchar p, QByteArray t) -> QString {
            return QStringLiteral("chat:%1:%2:%3:").arg(s).arg(r).arg(p) + QString::fromUtf8(t);
        });
        on(&W::signal_on_kv_op_notify, [](uint op, uint key, QByteArray d) -> QString {
            return QStringLiteral("kv_op:%1:%2:").arg(op).arg(key) + QString::fromUtf8(d);
        });
        // QMap iterates by ascending key, so the text doesn't depend on the order in which the
        // keys were written to the room.
        on(&W::signal_on_kv_sync_notify, [](QMap<uint, QByteArray> map) -> QString {
            QStringList items;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                items << QString::number(it.key()) + QLatin1Char('=') +
                             QString::fromUtf8(it.value());
            return QStringLiteral("kv_sync:") + items.join(QLatin1Char(','));
        });
        // One member can own several graph records, hence the multimap. Members come in ascending
        // order, and QMultiMap lists the values of one key with the latest inserted first, which
        // is why expectations read "10=g2,10=g1".
        on(&W::signal_on_graph_sync_data, [](const LS::GraphSnapshot &snapshot) -> QString {
            const QMultiMap<qint32, QByteArray> map = snapshot.toMap();
            QStringList items;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                items << QString::number(it.key()) + QLatin1Char('=') +
                             QString::fromUtf8(it.value());
            return QStringLiteral("graph_sync:") + items.join(QLatin1Char(','));
        });
        on(&W::signal_on_error,
           [](uint code) -> QString { return QStringLiteral("error:%1").arg(code); });
        on(&W::signal_on_atomic_id_notify, [](uint type, uint base, uint limit) -> QString {
            return QStringLiteral("atomic:%1:%2:%3").arg(type).arg(base).arg(limit);
        });
        on(&W::signal_on_lock_notify, []() -> QString { return QStringLiteral("lock"); });
        on(&W::signal_on_class_over, []() -> QString { return QStringLiteral("class_over"); });
        on(&W::signal_on_kickout_notify,
           [](uint uid) -> QString { return QStringLiteral("kickout:%1").arg(uid); });
        on(&W::signal_on_vch_start_play, [](uint uid, uchar pic) -> QString {
            return QStringLiteral("start_play:%1:%2").arg(uid).arg(pic);
        });
        on(&W::signal_on_mic_queue_notify, [](QVector<uint> ids) -> QString {
            QStringList items;
            for (uint id : ids)
                items << QString::number(id);
            return QStringLiteral("mic_queue:") + items.join(QLatin1Char(','));
        });
        // A null string is written as "null" to keep it apart from an empty one; the callback
        // tests rely on that difference.
        on(&W::signal_on_state_info, [](QString info) -> QString {
            return QStringLiteral("state_info:") + (info.isNull() ? QStringLiteral("null") : info);
        });
        on(&W::signal_on_dev_added, [](QString name) -> QString {
            return QStringLiteral("dev_added:") + (name.isNull() ? QStringLiteral("null") : name);
        });
        on(&W::signal_user_handup,
           [](uint uid) -> QString { return QStringLiteral("handup:%1").arg(uid); });
        on(&W::signal_user_praised,
           [](uint uid) -> QString { return QStringLiteral("praised:%1").arg(uid); });
        on(&W::signal_answer_sheet_authorization_error,
           []() -> QString { return QStringLiteral("answer_sheet_refused"); });
    }

    // Entries in arrival order. Tests read it directly and clear it when only what follows
    // matters.
    QStringList entries;
    // Set once an entry is added away from the GUI thread and never reset, so a single check at
    // the end of a test covers all that was logged before.
    bool offGuiThread = false;

    // Runs the event loop until the exact entry is present, which is what lets queued signals
    // arrive. It returns at once if the entry is already there and gives false when the time runs
    // out; a prefix is not enough to match.
    bool waitFor(const QString &entry, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return entries.contains(entry); }, ms);
    }
    // Keeps arrival order, so the result can be compared as a sequence or counted.
    QStringList startingWith(const QString &prefix) const
    {
        QStringList matching;
        for (const QString &entry : entries) {
            if (entry.startsWith(prefix))
                matching << entry;
        }
        return matching;
    }

private:
    // The list has no lock. A call from a foreign thread is noted in the flag, not guarded
    // against.
    void add(const QString &entry)
    {
        if (QThread::currentThread() != qApp->thread())
            offGuiThread = true;
        entries << entry;
    }
};

// Reads the state from the simulated room and not from the bridge, so a test can compare the two
// sides. An absent member gives 0xFFFFFFFF, which can't be confused with the small bit sets used
// here.
uint32_t bitsOf(uint32_t room, uint32_t uid)
{
    for (const Zontra::UserInfo &user : Zontra::Test::roomUsers(room)) {
        if (user.uid == uid)
            return user.state;
    }
    return 0xFFFFFFFF;
}

// The client under test is the fixture's logged-in demo teacher.
constexpr uint32_t kSelf = LS::Test::kDemoTeacher.uid;
// The room the participants join and whose records the tests inspect. It has to be the one the
// fixture enters, or the client and the participants would never meet.
constexpr uint32_t kRoom = LS::Test::kDemoLive.room;
constexpr uint32_t kStudent = 200;
constexpr uint32_t kGone = 0xFFFFFFFF; // what bitsOf gives for a uid no longer in the room

} // namespace

using StateCall = std::function<void(ZoneFrameWrapper *)>;
using Fire = std::function<void(Zontra::IWBZoneEvent &)>;
// QTest keeps column values in QVariant, so the callable types and std::string have to be declared
// as metatypes before they can be used in addColumn and QFETCH.
Q_DECLARE_METATYPE(StateCall)
Q_DECLARE_METATYPE(Fire)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::function<void(Participant &)>)

class tst_ZoneFrameWrapper : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these four by name: the first two once around the whole run, init and cleanup
    // around every test function and again around every data row. A slot ending in _data supplies
    // the rows for the slot it is named after.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void usersJoinAndLeave();
    void userStateBits_data();
    void userStateBits();
    void teacherOwnSeatKeepsGrants();
    void roomBitsAndAnswerSheet();
    void studentMayNotChangeOthers();
    void messagesReachOthersOnly();
    void keyValuesEchoToWriter();
    void lateJoinerGetsWholeSnapshots();
    void idBlocksAndZOrder();
    void errorTexts_data();
    void errorTexts();
    void signalsToldOnGuiThreadInOrder();
    void callbacksConvert_data();
    void callbacksConvert();
    void stateBitsKeepTheirPlace_data();
    void stateBitsKeepTheirPlace();
    void othersNamesShownBounded_data();
    void othersNamesShownBounded();
    void lookupsCostNoMoreForLongNames();
    void ratesOutlastEnteringAgain();
    void othersTextLoggedCut_data();
    void othersTextLoggedCut();

    void rotateStageRefusals();
    void rotateStageTurns();
    void rotateStageLockedUsersStay();
    void rotateStagePreOpensCamera();
    void carouselTimeEditor_data();
    void carouselTimeEditor();

private:
    // Enters as kSelf; 9 is the role with which IsSelfTeacher answers true, and 6 is one with
    // which it answers false.
    bool enterRoom(int32_t role, uint32_t state = 0);
    // A message from `p` to the bridge: everything the room sent before it has arrived
    // once it is logged.
    bool roundTrip(Participant &p);
    // Looks the manager up among the bridge's children on each call and gives null while there is
    // none. Don't keep the pointer across StopRotateStage, which removes a manager that was
    // running.
    LS::RotateStageManager *manager() const
    {
        return m_bridge->findChild<LS::RotateStageManager *>();
    }

    LS::Test::RoomFixture m_fixture;
    ZoneFrameWrapper *m_bridge = nullptr;
    Zontra::IZoneFrame *m_frame = nullptr;
    // Replaced before each test run and dropped after it. It also serves as the context object for
    // extra connections made inside tests, which then end with it.
    std::unique_ptr<SignalLog> m_log;
    const uint32_t m_room = kRoom;
    // Counts up across the whole run and is never reset, so a mark from an earlier test can't
    // satisfy a later wait.
    int m_marks = 0;
};

// Checks the singleton's life cycle on the way: there is no zone frame before the fixture starts,
// and a second Init gives false and leaves the existing frame in place.
void tst_ZoneFrameWrapper::initTestCase()
{
    m_bridge = ZoneFrameWrapper::GetInstance();
    QCOMPARE(ZoneFrameWrapper::GetInstance(), m_bridge);
    QVERIFY(!m_bridge->GetZoneFrameInterface());
    QVERIFY(m_fixture.start()); // initialises the bridge
    m_frame = m_bridge->GetZoneFrameInterface();
    QVERIFY(m_frame);
    QCOMPARE(m_fixture.uid(), kSelf);
    QVERIFY(!m_bridge->Init());
    QCOMPARE(m_bridge->GetZoneFrameInterface(), m_frame);
}

// Leaves the room before the bridge is shut down, and stops the fixture last. UnInit and
// DestroyInstance are each called twice to show that repeating them does no harm. The bridge
// pointer is not used after the first DestroyInstance.
void tst_ZoneFrameWrapper::cleanupTestCase()
{
    m_fixture.leave();
    m_bridge->UnInit();
    QVERIFY(!m_bridge->GetZoneFrameInterface());
    m_bridge->UnInit();
    // Without a zone frame the operations do nothing rather than crash.
    m_bridge->SetUserMicState(1, true);
    // These calls are made with the frame already gone: KVDelete reports this as -1 and SetHandup
    // as false.
    m_bridge->RequestBoardObjectIdBlock();
    QCOMPARE(m_bridge->KVDelete(1), -1);
    QVERIFY(!m_bridge->SetHandup());
    ZoneFrameWrapper::DestroyInstance();
    ZoneFrameWrapper::DestroyInstance();
    m_fixture.stop();
}

// The log is in place before a test enters the room, so the signals of the entry itself are
// recorded too.
void tst_ZoneFrameWrapper::init()
{
    m_log.reset(new SignalLog);
}

// The bridge is shared by all tests, so a running rotation or a raised answer-sheet flag would
// leak into the next one unless it is cleared here. The log goes last, after the room has been
// left.
void tst_ZoneFrameWrapper::cleanup()
{
    m_bridge->StopRotateStage();
    m_bridge->SetRoomAnswerSheetFlag(false);
    // Whatever the library still had queued arrives before the next test listens.
    m_fixture.leave();
    m_log.reset();
}

// The client under test enters with the role and the state bits a test needs.
bool tst_ZoneFrameWrapper::enterRoom(int32_t role, uint32_t state)
{
    return m_fixture.enter(role, state);
}

// Sends a uniquely numbered control message and waits for its entry, such as
// "ctrl:200:<self>:0:mark1". The entry stays in the log, so a test that counts control messages
// has to allow for one per round trip.
bool tst_ZoneFrameWrapper::roundTrip(Participant &p)
{
    const std::string mark = "mark" + std::to_string(++m_marks);
    p.sendCtrl(kSelf, mark);
    return m_log->waitFor(QStringLiteral("ctrl:%1:%2:0:").arg(p.uid()).arg(kSelf) +
                          QString::fromStdString(mark));
}

// The inner scope makes the student leave: the participant's destructor takes it out of the room,
// which produces the user_del entry awaited afterwards.
void tst_ZoneFrameWrapper::usersJoinAndLeave()
{
    QVERIFY(enterRoom(9));
    QVERIFY(m_log->entries.contains(QStringLiteral("local_user:%1").arg(kSelf)));
    {
        Participant student(m_room, kStudent, 6, "s");
        QVERIFY(m_log->waitFor(QStringLiteral("user_add:200")));
        QCOMPARE(m_bridge->GetStudentCount(), 1);
        Zontra::UserInfo info;
        QVERIFY(m_bridge->GetUserInfo(kStudent, info));
        QCOMPARE(info.name, std::string("s"));
        QVERIFY(m_bridge->GetUserInfo(kSelf, info));
        QCOMPARE(info.role, 9);
        // A failed lookup must give false and leave the caller's structure as it was, which the
        // marker name proves.
        info.name = "untouched";
        QVERIFY(!m_bridge->GetUserInfo(999, info));
        QCOMPARE(info.name, std::string("untouched"));
    }
    QVERIFY(m_log->waitFor(QStringLiteral("user_del:200")));
    QCOMPARE(m_bridge->GetStudentCount(), 0);
    QVERIFY(m_bridge->IsSelfTeacher());
}

// Each row gives a call, the student's bits before and after it, and the exact signals expected.
// The rows show the layout: 0x1 microphone, 0x2 stage, 0x4 chat, 0x10 authorisation, 0x20 head,
// 0x40 pen.
void tst_ZoneFrameWrapper::userStateBits_data()
{
    using Call = StateCall;
    QTest::addColumn<Call>("call");
    QTest::addColumn<uint>("startBits");
    QTest::addColumn<uint>("endBits");
    QTest::addColumn<QStringList>("signalsSeen");

    QTest::newRow("mic open") << Call([](ZoneFrameWrapper *b) {
        b->SetUserMicState(kStudent, true);
    }) << 0u << 0x1u << QStringList{"mic:200:1"};
    QTest::newRow("mic close") << Call([](ZoneFrameWrapper *b) {
        b->SetUserMicState(kStudent, false);
    }) << 0x3u << 0x2u << QStringList{"mic:200:0"};
    QTest::newRow("speak") << Call([](ZoneFrameWrapper *b) {
        b->SetUserSpeakState(kStudent, true);
    }) << 0u << 0x4u << QStringList{"chat:200:1"};
    // Kicking removes the member, so the end state is the "no longer in the room" value and not a
    // set of bits.
    QTest::newRow("kick") << Call([](ZoneFrameWrapper *b) { b->KickOutUser(kStudent); }) << 0u
                          << kGone << QStringList{"kick:200:1"};
    QTest::newRow("authorise") << Call([](ZoneFrameWrapper *b) {
        b->SetUserAuthorizeState(kStudent, true);
    }) << 0u << 0x10u << QStringList{"auth:200:1"};
    QTest::newRow("head") << Call([](ZoneFrameWrapper *b) { b->SetUserHeadState(kStudent, true); })
                          << 0u << 0x20u << QStringList{"head:200:1"};
    // The pen is already granted, so no signal is expected. userStateBits replaces this row's end
    // bits by looking for the tag "pen"; renaming the row would change what is compared.
    QTest::newRow("pen") << Call([](ZoneFrameWrapper *b) { b->SetUserPenState(kStudent, true); })
                         << 0x40u << 0x0u << QStringList{};
    QTest::newRow("pen withdraw") << Call([](ZoneFrameWrapper *b) {
        b->SetUserPenState(kStudent, false);
    }) << 0x40u << 0x0u << QStringList{"pen:200:0"};
    // One call sets two bits, 0x1 and 0x2, and is told as two signals, the microphone before the
    // stage.
    QTest::newRow("stage with mic")
        << Call([](ZoneFrameWrapper *b) { b->SetUserStageState(kStudent, true, true); }) << 0u
        << 0x3u << QStringList{"mic:200:1", "stage:200:1"};
    QTest::newRow("stage without mic")
        << Call([](ZoneFrameWrapper *b) { b->SetUserStageState(kStudent, true, false); }) << 0u
        << 0x2u << QStringList{"stage:200:1"};
    // Leaving the stage takes microphone, stage, authorisation, head and pen together, 0x73 in
    // all: 0x7F without 0x73 leaves 0x0C. Chat, 0x04, survives, so no chat signal is expected.
    QTest::newRow("off stage clears grants")
        << Call([](ZoneFrameWrapper *b) { b->SetUserStageState(kStudent, false, true); }) << 0x7Fu
        << 0x0Cu
        << QStringList{"mic:200:0", "stage:200:0", "auth:200:0", "head:200:0", "pen:200:0"};
}

void tst_ZoneFrameWrapper::userStateBits()
{
    using Call = StateCall;
    QFETCH(Call, call);
    QFETCH(uint, startBits);
    QFETCH(uint, endBits);
    QFETCH(QStringList, signalsSeen);

    QVERIFY(enterRoom(9));
    // The student joins before the witness, so once the witness's arrival is logged the bridge
    // knows both. The witness exists because the student may be kicked during the call and could
    // not then send the closing round trip.
    Participant student(m_room, kStudent, 6, "s", startBits);
    Participant witness(m_room, 300, 6, "w");
    QVERIFY(m_log->waitFor(QStringLiteral("user_add:300")));
    if (QByteArray(QTest::currentDataTag()) == "pen") // already granted: set again, no change
        endBits = 0x40u;
    call(m_bridge);
    // After the round trip the log holds all that the call caused, which makes the comparison
    // below valid for rows that expect no signal.
    QVERIFY(roundTrip(witness));
    QStringList seen;
    // Two colons select the state signals: "mic:200:1" passes, while "user_add:200" has one and
    // the round trip's "ctrl:300:<self>:0:mark1" has four.
    for (const QString &entry : m_log->entries) {
        if (entry.count(QLatin1Char(':')) == 2 && !entry.startsWith(QLatin1String("atomic")))
            seen << entry;
    }
    QCOMPARE(seen, signalsSeen);
    QCOMPARE(bitsOf(m_room, kStudent), endBits);
    // The views read the member as the room now has it.
    Zontra::UserInfo info;
    // The bridge's own record must agree with the room's, both in the bits and in whether the
    // member is still there.
    const bool present = m_bridge->GetUserInfo(kStudent, info);
    QCOMPARE(present, endBits != kGone);
    if (present)
        QCOMPARE(info.state, endBits);
    // A kicked student is told so and is out of the room.
    QCOMPARE(student.eventsOf("kickout_notify").size(), size_t(endBits == kGone ? 1 : 0));
    QCOMPARE(m_log->entries.contains(QStringLiteral("user_del:200")), endBits == kGone);
}

// Shows the exception to the off-stage rule. The teacher starts with 0x73 and loses just
// microphone and stage, 0x3, keeping 0x70; a student making the same move would lose those grants
// as well.
void tst_ZoneFrameWrapper::teacherOwnSeatKeepsGrants()
{
    QVERIFY(enterRoom(9, 0x73));
    Participant student(m_room, kStudent, 6, "s");
    m_bridge->SetUserStageState(kSelf, false, true);
    QVERIFY(roundTrip(student));
    QCOMPARE(bitsOf(m_room, kSelf), 0x70u);
    QVERIFY(m_bridge->IsSelfAuthorized());
    QVERIFY(m_bridge->IsSelfPenAuthorized());
}

// Follows the room mode through its bits: closing chat sets 0x100, opening the microphone adds
// 0x200 and starting the sheet adds 0x400, giving 100, 300 and 700 in turn. The chat bit is
// inverted: it is set while chat is off.
void tst_ZoneFrameWrapper::roomBitsAndAnswerSheet()
{
    QVERIFY(enterRoom(9));
    Participant student(m_room, kStudent, 6, "s", 0);
    m_bridge->SetRoomChatState(false);
    m_bridge->SetRoomMicState(true);
    m_bridge->SetRoomAnswerSheetFlag(true);
    QVERIFY(m_log->waitFor(QStringLiteral("room_change:700")));
    QCOMPARE(m_log->startingWith(QStringLiteral("room_change:")),
             (QStringList{"room_change:100", "room_change:300", "room_change:700"}));
    QCOMPARE(student.eventsOf("room_state_notify").size(), size_t(3));

    // The refusals are local and immediate: both entries are counted straight after the calls,
    // without waiting. The round trip then shows that neither request changed the student in the
    // room.
    m_bridge->SetUserAuthorizeState(kStudent, true);
    m_bridge->SetUserPenState(kStudent, true);
    QCOMPARE(m_log->startingWith(QStringLiteral("answer_sheet_refused")).size(), 2);
    QVERIFY(roundTrip(student));
    QCOMPARE(bitsOf(m_room, kStudent), 0u);

    // Ending the sheet takes 0x700 to 0x300 and opening chat takes it to 0x200, the microphone bit
    // alone. Authorising works again from here.
    m_bridge->SetRoomAnswerSheetFlag(false);
    m_bridge->SetRoomChatState(true);
    m_bridge->SetUserAuthorizeState(kStudent, true);
    QVERIFY(m_log->waitFor(QStringLiteral("auth:200:1")));
    QVERIFY(m_log->entries.contains(QStringLiteral("room_change:200")));

    // An assistant's client starts the sheet: this client refuses once it hears of it.
    Participant assistant(m_room, 300, 12, "a");
    // Raises the sheet bit from another client, so the mode goes from 0x200 to 0x600. This client
    // has to learn of it from the room's notice, not from its own setter.
    assistant.stateOp(5, 0, 4);
    QVERIFY(m_log->waitFor(QStringLiteral("room_change:600")));
    // Cleared so that the whole log can be compared: the refusal is the single entry, and it is
    // there as soon as the call returns.
    m_log->entries.clear();
    m_bridge->SetUserPenState(kStudent, true);
    QCOMPARE(m_log->entries, QStringList{"answer_sheet_refused"});

    // A client entering a room with a running sheet knows it from the connect.
    m_frame->leave_room();
    m_bridge->SetRoomAnswerSheetFlag(false); // out of the room: only the local flag
    // Without this the entries of the first stay in the room would still be there, and the refusal
    // checked at the end could be an old one.
    m_log->entries.clear();
    QVERIFY(enterRoom(9));
    QVERIFY(m_log->entries.contains(QStringLiteral("room_init:600")));
    // Withdrawing a grant is refused during a sheet just as giving one is.
    m_bridge->SetUserAuthorizeState(kStudent, false);
    QVERIFY(m_log->entries.contains(QStringLiteral("answer_sheet_refused")));
}

// Two kinds of refusal: the room rejects the microphone change and answers later with error 902,
// while the bridge itself turns down the rotation at once and does not even create a manager.
void tst_ZoneFrameWrapper::studentMayNotChangeOthers()
{
    Participant teacher(m_room, 300, 9, "t");
    QVERIFY(enterRoom(6));
    QVERIFY(!m_bridge->IsSelfTeacher());
    QCOMPARE(m_bridge->GetStudentCount(), 1);
    m_bridge->SetUserMicState(300, true);
    QVERIFY(m_log->waitFor(QStringLiteral("error:902")));
    QCOMPARE(m_bridge->GetErrorCodeDetail(902), QStringLiteral("禁止的请求"));
    QVERIFY(!m_bridge->StartRotateStage(12, {}));
    QVERIFY(!manager());
}

// Sends a mix of broadcast and private messages, then counts them at both receivers. The student
// gets five control messages: three broadcasts, the echo report and the camera request. The other
// member gets just the three broadcasts.
void tst_ZoneFrameWrapper::messagesReachOthersOnly()
{
    QVERIFY(enterRoom(9));
    Participant student(m_room, kStudent, 6, "s");
    Participant other(m_room, 300, 6, "o");

    LS::PraiseCmd praise;
    praise.uid = kStudent;
    QCOMPARE(m_bridge->SendCtrlMsg(0, 0, &praise), 0);
    LS::ChatEvent chat;
    chat.SetMsg(QStringLiteral("你好"));
    QCOMPARE(m_bridge->SendChatMsg(0, 0, &chat), 0);
    QCOMPARE(m_bridge->ReportEcho(kStudent), 0);
    QVERIFY(m_bridge->SetHandup());
    m_bridge->GivePraise(300);
    m_bridge->sendPreOpenCameraMsg(kStudent);
    QVERIFY(roundTrip(student));

    // Nothing this client sent came back to it; its own hand-up and praise are local signals.
    QCOMPARE(m_log->startingWith(QStringLiteral("ctrl:")).size(), 1);
    QVERIFY(m_log->startingWith(QStringLiteral("chat:")).isEmpty());
    QVERIFY(m_log->entries.contains(QStringLiteral("handup:%1").arg(kSelf)));
    QVERIFY(m_log->entries.contains(QStringLiteral("praised:300")));

    // The indices follow the order of the calls above: praise command, echo report (type 8),
    // hand-up (2), praise (7), camera request (46). Reordering the calls means reordering these
    // checks. Field c is 1 for the messages meant for one member.
    const auto ctrl = student.eventsOf("ctrl_message");
    QCOMPARE(ctrl.size(), size_t(5));
    QCOMPARE(ctrl[0].a, kSelf);
    QCOMPARE(QByteArray::fromStdString(ctrl[0].data), LS::ConvertSyncCmdToJson(&praise));
    QCOMPARE(ctrl[1].c, 1u); // the echo report, to this student only
    QCOMPARE(LS::ConvertJsonToSyncCmd(QByteArray::fromStdString(ctrl[1].data))->type, 8);
    QCOMPARE(LS::ConvertJsonToSyncCmd(QByteArray::fromStdString(ctrl[2].data))->type, 2);
    QCOMPARE(LS::ConvertJsonToSyncCmd(QByteArray::fromStdString(ctrl[3].data))->type, 7);
    QCOMPARE(LS::ConvertJsonToSyncCmd(QByteArray::fromStdString(ctrl[4].data))->type, 46);
    QCOMPARE(ctrl[4].c, 1u);
    QCOMPARE(other.eventsOf("ctrl_message").size(), size_t(3));
    const auto chats = other.eventsOf("chat_message");
    QCOMPARE(chats.size(), size_t(1));
    QCOMPARE(QByteArray::fromStdString(chats[0].data), LS::ConvertSyncCmdToJson(&chat));

    student.sendChat(0, "hi");
    QVERIFY(m_log->waitFor(QStringLiteral("chat:200:0:0:hi")));
    // These two calls raise the local signals for a member without any message being sent by that
    // member.
    m_bridge->OnUserHandup(kStudent);
    m_bridge->OnUserPraised(kStudent);
    QVERIFY(m_log->entries.contains(QStringLiteral("handup:200")));
    QVERIFY(m_log->entries.contains(QStringLiteral("praised:200")));
}

// Unlike control and chat messages, a key change comes back to its writer. The log shows the key
// in decimal, so 0x06000000 appears as 100663296; operation 1 is a set and 2 a delete, which
// carries no data.
void tst_ZoneFrameWrapper::keyValuesEchoToWriter()
{
    QVERIFY(enterRoom(9));
    Participant student(m_room, kStudent, 6, "s");
    LS::RotateStageData data;
    data.is_on = true;
    data.time = 12;
    const QByteArray json = LS::ConvertSyncCmdToJson(&data);
    QCOMPARE(m_bridge->KVSet(0x06000000, &data), 0);
    QVERIFY(m_log->waitFor(QStringLiteral("kv_op:1:100663296:") + QString::fromUtf8(json)));
    QCOMPARE(QByteArray::fromStdString(Zontra::Test::roomStore(m_room).at(0x06000000)), json);
    QCOMPARE(student.eventsOf("kv_op_notify").size(), size_t(1));
    QCOMPARE(m_bridge->KVDelete(0x06000000), 0);
    QVERIFY(m_log->waitFor(QStringLiteral("kv_op:2:100663296:")));
    QVERIFY(Zontra::Test::roomStore(m_room).empty());
}

// The others write before this client enters, so it sees their work only as snapshots. Key 5 was
// written twice and arrives once with its last value, "c". The graph record sent with false is not
// kept by the room and so is absent.
void tst_ZoneFrameWrapper::lateJoinerGetsWholeSnapshots()
{
    Participant teacher(m_room, 10, 9, "t");
    Participant student(m_room, 30, 6, "s");
    teacher.kvSet(5, "a");
    teacher.kvSet(3, "b");
    teacher.kvSet(5, "c");
    teacher.sendGraph(true, "g1");
    student.sendGraph(true, "h1");
    teacher.sendGraph(false, "pointer");
    teacher.sendGraph(true, "g2");

    QVERIFY(enterRoom(6));
    // The full sequence is compared right after entering: connection, own user, room state, other
    // members, then keys and graph records. Receivers can count on the members being known before
    // either snapshot arrives.
    const QStringList expected{"connect:0",
                               QStringLiteral("local_user:%1").arg(kSelf),
                               "room_init:0",
                               "user_add:10",
                               "user_add:30",
                               "kv_sync:3=b,5=c",
                               "graph_sync:10=g2,10=g1,30=h1"};
    QCOMPARE(m_log->entries, expected);
    QVERIFY(!m_log->offGuiThread);
}

// Grants are logged as "atomic:type:base:limit", with type 0 for object ids and 1 for the z-order.
// The room hands out ranges from a counter shared by the members, so blocks taken by different
// clients must not overlap.
void tst_ZoneFrameWrapper::idBlocksAndZOrder()
{
    QVERIFY(enterRoom(9));
    Participant student(m_room, kStudent, 6, "s");
    m_bridge->RequestBoardObjectIdBlock();
    // The first grant has to be in before the student asks, as the expected bases depend on the
    // order of the requests.
    QVERIFY(QTest::qWaitFor(
        [this] { return m_log->startingWith(QStringLiteral("atomic:0")).size() == 1; }, 5000));
    // The student's 1000 ids fall between the teacher's two blocks. If the student's block starts
    // at 6000, the teacher's second block starts at 7000.
    student.requestAtomicId(0, 1000);
    m_bridge->RequestBoardObjectIdBlock();
    m_bridge->RequestBoardObjectZOrder();
    m_bridge->RequestBoardObjectZOrder();
    // Four entries in all: two id blocks followed by two z-order values.
    QVERIFY(QTest::qWaitFor(
        [this] { return m_log->startingWith(QStringLiteral("atomic:")).size() == 4; }, 5000));
    const QStringList grants = m_log->startingWith(QStringLiteral("atomic:"));
    // Section 2 of "atomic:0:base:5000" is the base. The tests compare bases with each other and
    // not with fixed numbers, because the counter's starting point isn't known here.
    const uint first = grants[0].section(QLatin1Char(':'), 2, 2).toUInt();
    const uint studentFirst = student.eventsOf("atomic_id_notify").at(0).b;
    QCOMPARE(grants[0], QStringLiteral("atomic:0:%1:5000").arg(first));
    QCOMPARE(grants[1], QStringLiteral("atomic:0:%1:5000").arg(studentFirst + 1000));
    QVERIFY(studentFirst >= first + 5000);
    const uint z1 = grants[2].section(QLatin1Char(':'), 2, 2).toUInt();
    QCOMPARE(grants[3], QStringLiteral("atomic:1:%1:1").arg(z1 + 1));

    // Anybody but the teacher asks for 1000.
    m_log->entries.clear();
    QVERIFY(enterRoom(6));
    m_bridge->RequestBoardObjectIdBlock();
    QVERIFY(QTest::qWaitFor(
        [this] { return !m_log->startingWith(QStringLiteral("atomic:")).isEmpty(); }, 5000));
    QVERIFY(m_log->startingWith(QStringLiteral("atomic:"))[0].endsWith(QLatin1String(":1000")));
}

// Pairs codes with the key of their text. Codes without a text of their own, whether they lie
// between known ones (108, 123) or far outside (5, 1000), share the unknown-error text.
void tst_ZoneFrameWrapper::errorTexts_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("key");
    QTest::newRow("100") << 100u << QStringLiteral("IDS_CONNECT_TIMEOUT");
    QTest::newRow("107") << 107u << QStringLiteral("IDS_ROOM_NOT_EXIST");
    QTest::newRow("126") << 126u << QStringLiteral("IDS_OPEN_MIC_FULL");
    QTest::newRow("901") << 901u << QStringLiteral("IDS_INVALID_PARAM");
    QTest::newRow("108 has none") << 108u << QStringLiteral("IDS_UNKOWN_ERROR");
    QTest::newRow("123 has none") << 123u << QStringLiteral("IDS_UNKOWN_ERROR");
    QTest::newRow("5") << 5u << QStringLiteral("IDS_UNKOWN_ERROR");
    QTest::newRow("1000") << 1000u << QStringLiteral("IDS_UNKOWN_ERROR");
}

void tst_ZoneFrameWrapper::errorTexts()
{
    QFETCH(uint, code);
    QFETCH(QString, key);
    // The expected text is looked up by key, so the test holds in whatever language is loaded. The
    // check for an empty text stops two missing strings from comparing as equal.
    const QString text = LS::Locale::GetInstance()->GetStringFromID(key);
    QVERIFY(!text.isEmpty());
    QCOMPARE(m_bridge->GetErrorCodeDetail(code), text);
}

// The room's events reach every receiver on the GUI thread, in the order they came.
void tst_ZoneFrameWrapper::signalsToldOnGuiThreadInOrder()
{
    bool emittedElsewhere = false;
    // A direct connection runs its slot on the emitting thread, so this sees where the bridge
    // emits. The log alone could not tell: its own connection would be queued to the GUI thread
    // and hide a foreign emitter.
    connect(
        m_bridge, &ZoneFrameWrapper::signal_on_ctrl_message, m_log.get(),
        [&] {
            if (QThread::currentThread() != qApp->thread())
                emittedElsewhere = true;
        },
        Qt::DirectConnection);
    QVERIFY(enterRoom(9));
    Participant student(m_room, kStudent, 6, "s");
    // The messages are numbered so that a swap shows up as a wrong entry and not merely as a
    // correct total.
    for (int i = 0; i < 300; ++i)
        student.sendCtrl(kSelf, std::to_string(i));
    QVERIFY(QTest::qWaitFor(
        [this] { return m_log->startingWith(QStringLiteral("ctrl:")).size() == 300; }, 5000));
    const QStringList ctrl = m_log->startingWith(QStringLiteral("ctrl:"));
    for (int i = 0; i < 300; ++i)
        QCOMPARE(ctrl[i], QStringLiteral("ctrl:200:%1:0:%2").arg(kSelf).arg(i));
    QVERIFY(!m_log->offGuiThread);
    QVERIFY(!emittedElsewhere);
}

// Each row drives the library's callback interface by hand and lists the signals that must result,
// in order. This reaches cases such as null pointers, unknown status values and cut-off snapshots.
void tst_ZoneFrameWrapper::callbacksConvert_data()
{
    QTest::addColumn<Fire>("fire");
    QTest::addColumn<QStringList>("expected");
    // The callback passes 1 and then 42; the signal has the user first, so 42 comes out as the uid
    // and 1 as the picture number.
    QTest::newRow("start play swaps")
        << Fire([](Zontra::IWBZoneEvent &e) { e.on_vch_start_play(1, 42); })
        << QStringList{"start_play:42:1"};
    QTest::newRow("empty mic queue")
        << Fire([](Zontra::IWBZoneEvent &e) { e.on_mic_queue_notify(nullptr, 0); })
        << QStringList{"mic_queue:"};
    // The count decides, not the array: with three ids and a count of 2, the last id must not be
    // read.
    QTest::newRow("mic queue count") << Fire([](Zontra::IWBZoneEvent &e) {
        static const uint32_t ids[] = {7, 8, 9};
        e.on_mic_queue_notify(ids, 2);
    }) << QStringList{"mic_queue:7,8"};
    QTest::newRow("null state info")
        << Fire([](Zontra::IWBZoneEvent &e) { e.on_state_info(nullptr); })
        << QStringList{"state_info:null"};
    QTest::newRow("user state ignored")
        << Fire([](Zontra::IWBZoneEvent &e) { e.on_user_state_notify(1, 2); }) << QStringList{};
    // Items gather until SYNC_END. Key 9 is written twice and keeps "new", the item with status 3
    // is dropped, and data passed along with the end is not taken in. The second end gives an
    // empty map, so the collection is emptied once it has been told.
    QTest::newRow("kv batch keeps the later value") << Fire([](Zontra::IWBZoneEvent &e) {
        e.on_kv_sync_notify(Zontra::SYNC_ITEM, 9, "old", 3);
        e.on_kv_sync_notify(static_cast<Zontra::SyncStatus>(3), 8, "bad", 3);
        e.on_kv_sync_notify(Zontra::SYNC_ITEM, 9, "new", 3);
        e.on_kv_sync_notify(Zontra::SYNC_END, 1, "end", 3);
        e.on_kv_sync_notify(Zontra::SYNC_END, 0, nullptr, 0);
    }) << QStringList{"kv_sync:9=new", "kv_sync:"};
    // The first batch ends normally and is told. A disconnect then drops the half-received graph
    // record, and another drops key 5, so the later batches hold nothing left over from before.
    QTest::newRow("snapshots cut by a disconnect start again") << Fire([](Zontra::IWBZoneEvent &e) {
        e.on_kv_sync_notify(Zontra::SYNC_ITEM, 9, "gone", 4);
        e.on_kv_sync_notify(Zontra::SYNC_END, 0, nullptr, 0);
        e.on_graph_sync_data(Zontra::SYNC_ITEM, 10, "g0", 2);
        e.on_disconnect_notify();
        e.on_kv_sync_notify(Zontra::SYNC_ITEM, 5, "x", 1);
        e.on_disconnect_notify();
        e.on_kv_sync_notify(Zontra::SYNC_ITEM, 3, "y", 1);
        e.on_kv_sync_notify(Zontra::SYNC_END, 0, nullptr, 0);
        e.on_graph_sync_data(Zontra::SYNC_ITEM, 10, "g1", 2);
        e.on_graph_sync_data(Zontra::SYNC_END, 0, nullptr, 0);
    }) << QStringList{"kv_sync:9=gone", "kv_sync:3=y", "graph_sync:10=g1"};
    // The mode passed along carries 0x400, the answer-sheet bit. With a failure code it must be
    // ignored: no room_init entry is expected, and the grant tried in callbacksConvert must not be
    // refused.
    QTest::newRow("failed connect")
        << Fire([](Zontra::IWBZoneEvent &e) { e.on_connect_notify(107, 0, 0, 0x400, 0); })
        << QStringList{"connect:107"};
}

// A lock notice is fired after the row's callbacks as an end mark. Once it is logged, all that the
// row caused has arrived, so even a row that expects nothing can be checked exactly.
void tst_ZoneFrameWrapper::callbacksConvert()
{
    QFETCH(Fire, fire);
    QFETCH(QStringList, expected);
    QVERIFY(Zontra::Test::fireRoomEvent(fire));
    QVERIFY(Zontra::Test::fireRoomEvent([](Zontra::IWBZoneEvent &e) { e.on_lock_notify(); }));
    QVERIFY(m_log->waitFor(QStringLiteral("lock")));
    QCOMPARE(m_log->entries, expected + QStringList{"lock"});

    // A failed connect leaves the answer-sheet flag alone.
    m_bridge->SetUserAuthorizeState(1, true);
    QVERIFY(!m_log->entries.contains(QStringLiteral("answer_sheet_refused")));

    // Device callbacks go through a separate interface. A null device name has to arrive as a null
    // string.
    QVERIFY(Zontra::Test::fireDeviceEvent(
        [](Zontra::IEndpointDevEventCB &e) { e.on_dev_added(nullptr); }));
    QVERIFY(m_log->waitFor(QStringLiteral("dev_added:null")));
}

// Each row is a notice of another kind, together with the entry it produces. They are placed
// between state changes to show that none of them is overtaken.
void tst_ZoneFrameWrapper::stateBitsKeepTheirPlace_data()
{
    QTest::addColumn<Fire>("notice");
    QTest::addColumn<QString>("told");
    QTest::newRow("microphone queue")
        << Fire([](Zontra::IWBZoneEvent &e) { e.on_mic_queue_notify(nullptr, 0); })
        << QStringLiteral("mic_queue:");
    QTest::newRow("kick-out") << Fire([](Zontra::IWBZoneEvent &e) { e.on_kickout_notify(7); })
                              << QStringLiteral("kickout:7");
    QTest::newRow("error") << Fire([](Zontra::IWBZoneEvent &e) { e.on_error(113); })
                           << QStringLiteral("error:113");
    QTest::newRow("class over") << Fire([](Zontra::IWBZoneEvent &e) { e.on_class_over_notify(); })
                                << QStringLiteral("class_over");
    QTest::newRow("video channel")
        << Fire([](Zontra::IWBZoneEvent &e) { e.on_vch_start_play(0, 42); })
        << QStringLiteral("start_play:42:0");
    QTest::newRow("lock") << Fire([](Zontra::IWBZoneEvent &e) { e.on_lock_notify(); })
                          << QStringLiteral("lock");
}

// A member's state bits on either side of any other notice are told on that side of it, in
// the order in which they came.
void tst_ZoneFrameWrapper::stateBitsKeepTheirPlace()
{
    QFETCH(Fire, notice);
    QFETCH(QString, told);
    // All four callbacks are made in one go, which gives the bridge the chance to gather state
    // changes. The microphone goes on and off again within the same burst, and both must still be
    // told, on their own sides of the notice.
    QVERIFY(Zontra::Test::fireRoomEvent([notice](Zontra::IWBZoneEvent &e) {
        e.on_user_mic_state_change(kStudent, true);
        notice(e);
        e.on_user_stage_state_change(kStudent, true);
        e.on_user_mic_state_change(kStudent, false);
    }));
    QVERIFY(m_log->waitFor(QStringLiteral("mic:200:0")));
    QCOMPARE(m_log->entries,
             QStringList({QStringLiteral("mic:200:1"), told, QStringLiteral("stage:200:1"),
                          QStringLiteral("mic:200:0")}));
}

// Names are each member's own choice; the bridge hands every view the same one: on one line,
// without direction controls that would turn the text after it, and cut to a bound.
void tst_ZoneFrameWrapper::othersNamesShownBounded_data()
{
    // Names are given as the raw UTF-8 a member would send, next to the text the views should get.
    QTest::addColumn<std::string>("name");
    QTest::addColumn<QString>("shown");

    const QString ellipsis(QChar(0x2026));
    QTest::newRow("plain") << std::string("小明") << QStringLiteral("小明");
    // The bound is 64 UTF-16 units with the ellipsis included: 63 characters of the name and one
    // for the mark.
    QTest::newRow("10,000 characters")
        << QString(10000, QChar(0x540d)).toStdString() << QString(63, QChar(0x540d)) + ellipsis;
    QTest::newRow("1 MB") << std::string(1 << 20, 'n') << QString(63, QLatin1Char('n')) + ellipsis;
    // A run of breaks and tabs becomes one space, so "\r\n\t" gives a single gap. The last three
    // bytes are U+2028, the line separator, and disappear at the end of the name.
    QTest::newRow("line breaks and tabs") << std::string("小明\n第二行\r\n\t第三行\xe2\x80\xa8")
                                          << QStringLiteral("小明 第二行 第三行");
    // The bytes are U+202E, which would turn the direction of whatever follows the name if it were
    // left in.
    QTest::newRow("right-to-left override left open")
        << std::string("Bob\xe2\x80\xae") + "live" << QStringLiteral("Boblive");
    // Holds U+2069, U+202B and U+2067. The literal is split after each escape because a
    // hexadecimal escape takes in all hex digits that follow, and a, b and c would be read as part
    // of it.
    QTest::newRow("isolates and embeddings") << std::string("\xe2\x81\xa9"
                                                            "a\xe2\x80\xab"
                                                            "b\xe2\x81\xa7"
                                                            "c")
                                             << QStringLiteral("abc");
    // Letters that run right to left by themselves must pass unchanged; just the invisible
    // controls are removed.
    QTest::newRow("right-to-left letters stay") << std::string("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")
                                                << QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    // Each emoji takes two UTF-16 units, so the name is 62 + 4 = 66 long. Cutting after 63 would
    // split the first pair, so the cut moves back to 62 and the ellipsis follows.
    QTest::newRow("surrogate pair at the bound")
        << QString(QString(62, QLatin1Char('a')) + QStringLiteral("\U0001F600\U0001F600"))
               .toStdString()
        << QString(62, QLatin1Char('a')) + ellipsis;
}

void tst_ZoneFrameWrapper::othersNamesShownBounded()
{
    QFETCH(std::string, name);
    QFETCH(QString, shown);
    QVERIFY(enterRoom(9));
    // The bridge emits these on the library's thread; a receiver here gets them queued.
    QObject receiver;
    QStringList joined;
    QStringList left;
    connect(m_bridge, &ZoneFrameWrapper::signal_on_remote_user_add, &receiver,
            [&joined](const LS::UserInfo &user) { joined << QString::fromStdString(user.name); });
    connect(m_bridge, &ZoneFrameWrapper::signal_on_del_user, &receiver,
            [&left](const LS::UserInfo &user) { left << QString::fromStdString(user.name); });
    {
        // The scope ends the student's stay, so the same name is checked on both occasions: when
        // the member joins and when it leaves.
        Participant student(m_room, kStudent, 6, name);
        QTRY_COMPARE(joined.size(), 1);
        QCOMPARE(joined.first(), shown);
        // The direct lookups must give the same bounded name as the signals, or views that read
        // the member in different ways would disagree.
        Zontra::UserInfo info;
        QVERIFY(m_bridge->GetUserInfo(kStudent, info));
        QCOMPARE(QString::fromStdString(info.name), shown);
        std::map<uint32_t, Zontra::UserInfo> users;
        QVERIFY(m_bridge->GetUserMap(users));
        QCOMPARE(QString::fromStdString(users.at(kStudent).name), shown);
    }
    QTRY_COMPARE(left.size(), 1);
    QCOMPARE(left.first(), shown);
}

// Every chat line and list refresh looks members up: a lookup costs the same whatever the
// size of a name another member chose.
void tst_ZoneFrameWrapper::lookupsCostNoMoreForLongNames()
{
    QVERIFY(enterRoom(9));
    // Two names of 16 MB each, so any copy of the full text during a lookup shows up clearly in
    // the time.
    Participant student(m_room, kStudent, 6, std::string(16 << 20, 'n'));
    Participant teacher(m_room, 300, 9, std::string(16 << 20, 't'));
    QVERIFY(m_log->waitFor(QStringLiteral("user_add:300")));
    timespec start{};
    // Counts the processor time of this thread alone, so waiting and the work of the library's
    // threads do not blur the result.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    for (int i = 0; i < 200; ++i) {
        Zontra::UserInfo info;
        QVERIFY(m_bridge->GetUserInfo(kStudent, info));
        std::map<uint32_t, Zontra::UserInfo> users;
        QVERIFY(m_bridge->GetUserMap(users));
        // Three members are in the room and the map holds two: this client is not in it.
        QCOMPARE(users.size(), size_t(2));
    }
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    // The nanosecond part may be negative and still comes out right: from 1.9 s to 2.1 s gives
    // 1000 - 800 = 200 ms.
    const qint64 spentMs =
        (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000;
    // Copying the names as written took over 2 s of this thread's time.
    QVERIFY2(spentMs < 250 * LS::Test::kInstrumentedSlowdown,
             qPrintable(QString::number(spentMs)));
}

using Send = std::function<void(Participant &)>;

// A line of the log holds the start of what another member wrote and its length, whatever its
// size: the log leaves the machine.
// A member sends all the chat it may at once, and more once the room is entered again: its
// allowance outlasts the entry (its rate measured on a clock that stands still), so the
// burst is not taken twice.
void tst_ZoneFrameWrapper::ratesOutlastEnteringAgain()
{
    QVERIFY(enterRoom(9));
    // With the clock held at one value no time passes, so none of the allowance can come back
    // during the test.
    m_bridge->SetRateClock([] { return qint64(1000); });
    // A failing check returns from the function early. The guard still puts the clock back, which
    // matters because the bridge is shared with later tests.
    auto clockAgain = qScopeGuard([this] { m_bridge->SetRateClock({}); });
    int told = 0;
    connect(m_bridge, &ZoneFrameWrapper::signal_on_chat_message, m_log.get(),
            [&told](uint sender) { told += sender == kStudent ? 1 : 0; });
    const int atOnce = LS::RoomIntake::kRates[LS::RoomIntake::ChatLine].atOnce;
    const auto burst = [](int lines) {
        Zontra::Test::fireRoomEvent([lines](Zontra::IWBZoneEvent &sink) {
            for (int i = 0; i < lines; ++i)
                sink.on_chat_message(kStudent, 0, 0, "{}", 2);
        });
    };
    // Uses up the allowance exactly. The successful connect that follows stands for entering the
    // room again.
    burst(atOnce);
    Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_connect_notify(0, 0, kRoom, 0, 0); });
    // These ten must all be refused. Had the connect renewed the allowance, the total would be
    // atOnce + 10.
    burst(10);
    m_fixture.settle();
    QCOMPARE(told, atOnce);
}

// A text sent before the client enters reaches it in a snapshot, one sent afterwards as a single
// change or message. Both ways have to keep the log short, hence the beforeEntry column.
void tst_ZoneFrameWrapper::othersTextLoggedCut_data()
{
    QTest::addColumn<bool>("beforeEntry");
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("arrived"); // the signal log's entry for it; empty: refused
    QTest::addColumn<int>("size");

    const auto record = [](int size) {
        return Send([=](Participant &p) { p.kvSet(0x06000000, std::string(size, 'z')); });
    };
    const int message = 60000; // a message's length is a 16-bit number
    QTest::newRow("key record") << false << record(200000) << "kv_op:" << 200000;
    // The expected prefix includes the key, 0x06000000 in decimal, because a kv_sync entry can
    // also arrive without it.
    QTest::newRow("snapshot item") << true << record(200000) << "kv_sync:100663296=" << 200000;
    // Far beyond any record this client writes: refused before anything reads it.
    QTest::newRow("key record of 8 MB") << false << record(8 << 20) << "" << (8 << 20);
    // 8 << 20 is 8388608 bytes. The empty prefix tells the test to look for the absence of the
    // record instead of its arrival.
    QTest::newRow("snapshot item of 8 MB") << true << record(8 << 20) << "" << (8 << 20);
    QTest::newRow("control message")
        << false << Send([=](Participant &p) { p.sendCtrl(kSelf, std::string(message, 'z')); })
        << "ctrl:" << message;
    QTest::newRow("chat message") << false << Send([=](Participant &p) {
        p.sendChat(0, std::string(message, 'z'));
    }) << "chat:" << message;
}

namespace {

// Every log line written while it lives, from any thread.
class LogCapture
{
public:
    // The list is emptied before the handler goes in, so no other thread can be writing to it yet.
    // While installed, the handler keeps messages to itself and does not pass them on to the
    // previous one.
    LogCapture()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler found at construction. Captures share static state, so two must not be
    // alive at the same time.
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    // Returns a copy made under the lock, as other threads may still be logging.
    QStringList lines() const
    {
        QMutexLocker locker(&s_mutex);
        return s_lines;
    }

private:
    // Qt takes a plain function pointer as its message handler, so this has to be static, and so
    // does the state it writes to. It is called on whichever thread logs, hence the lock.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker locker(&s_mutex);
        s_lines << message;
    }
    static QMutex s_mutex;
    static QStringList s_lines;
    static QtMessageHandler s_previous;
};
QMutex LogCapture::s_mutex;
QStringList LogCapture::s_lines;
QtMessageHandler LogCapture::s_previous = nullptr;

} // namespace

void tst_ZoneFrameWrapper::othersTextLoggedCut()
{
    QFETCH(bool, beforeEntry);
    QFETCH(Send, send);
    QFETCH(QString, arrived);
    QFETCH(int, size);

    // Starts before anybody enters, so lines written while the snapshots are received count
    // towards the total as well.
    LogCapture log;
    std::unique_ptr<Participant> other;
    if (beforeEntry) {
        other.reset(new Participant(m_room, kStudent, 9, "t"));
        send(*other);
    }
    QVERIFY(enterRoom(9));
    if (!beforeEntry) {
        other.reset(new Participant(m_room, kStudent, 9, "t"));
        send(*other);
    }
    if (arrived.isEmpty()) {
        // A refused record leaves no signal to wait for. The round trip proves it has had its
        // chance to arrive, and then neither a change nor a snapshot may mention the key.
        QVERIFY(roundTrip(*other));
        QVERIFY(m_log->startingWith(QStringLiteral("kv_op:")).isEmpty());
        QVERIFY(!m_log->entries.join(QLatin1Char(',')).contains(QLatin1String("100663296=")));
    } else {
        QTRY_VERIFY(!m_log->startingWith(arrived).isEmpty());
    }
    m_fixture.settle();

    // Two conditions together: all lines of the test stay under 16384 characters, although the
    // texts start at 60000, and some line names the full length, such as "200000". The second also
    // holds for refused records, so a refusal can't pass silently.
    const QStringList lines = log.lines();
    int logged = 0;
    for (const QString &line : lines)
        logged += line.size();
    QVERIFY2(logged < 16 * 1024, qPrintable(QString::number(logged)));
    const QString length = QString::number(size);
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                        [&](const QString &line) { return line.contains(length); }));
}

void tst_ZoneFrameWrapper::rotateStageRefusals()
{
    QVERIFY(enterRoom(9));
    // A time of 0 is refused after the manager has been created, so the manager exists without
    // running. StopRotateStage removes it only if a rotation was under way.
    QVERIFY(!m_bridge->StartRotateStage(0, {}));
    QVERIFY(manager());
    QVERIFY(!m_bridge->IsRotatingStage());
    m_bridge->StopRotateStage(); // nothing runs: the manager stays for the next start
    QVERIFY(manager());
    QVERIFY(!m_bridge->LockUserForRotate(kStudent));

    LS::RotateStageManager *m = manager();
    QVERIFY(!m->Start(3, 0, {}));
    QVERIFY(!m->Start(-1, 7, {}));
    // Milliseconds that no timer can count.
    QVERIFY(!m->Start(3000000, 7, {}));
    QVERIFY(!m->IsStarted());
    QVERIFY(m->Start(3, 7, {}));
    // A start during a running rotation is refused and must not alter it, so the time is still 3.
    QVERIFY(!m->Start(5, 7, {}));
    QCOMPARE(m->GetCurrentRotateTime(), 3);
    // The manager owns two timers. At 3 s a single one runs; at 4 s, checked below, both do.
    auto timers = m->findChildren<QTimer *>();
    QCOMPARE(timers.size(), 2);
    int active = 0;
    for (QTimer *timer : timers)
        active += timer->isActive() ? 1 : 0;
    QCOMPARE(active, 1);
    QVERIFY(m->Stop());
    QVERIFY(!m->Stop());
    QVERIFY(m->Start(4, 7, {}));
    // A stopped timer is noted as -1, so one that failed to start would show in the comparison.
    // The list is sorted because the order in which the timers are found carries no meaning here.
    QList<int> intervals;
    for (QTimer *timer : timers)
        intervals << (timer->isActive() ? timer->interval() : -1);
    std::sort(intervals.begin(), intervals.end());
    QCOMPARE(intervals, (QList<int>{1000, 4000}));
    m->Stop();
}

// 202 and 201 are on stage, listed in that order, while 203 and 204 wait. The first turn swaps 202
// for 203 and the second 201 for 204. The teacher's own seat accounts for the third place.
void tst_ZoneFrameWrapper::rotateStageTurns()
{
    Zontra::Test::setMaxStageCount(m_room, 3); // the stage holds 2 of the listed users
    Participant s1(m_room, 201, 6, "s1", 0x2);
    Participant s2(m_room, 202, 6, "s2", 0x2);
    Participant s3(m_room, 203, 6, "s3", 0);
    Participant s4(m_room, 204, 6, "s4", 0);
    Participant assistant(m_room, 300, 12, "a", 0);
    QVERIFY(enterRoom(9));
    QVERIFY(m_bridge->StartRotateStage(1, {202, 201}));
    QVERIFY(m_bridge->IsRotatingStage());

    // The first unlocked user on stage goes off, the longest waiting student comes on,
    // with the microphone since the room's microphone is open.
    QVERIFY(QTest::qWaitFor([this] { return bitsOf(m_room, 203) == 0x3; }, 5000));
    // Masked to the stage bit, because what matters is that 202 is off the stage, whatever its
    // other bits are.
    QCOMPARE(bitsOf(m_room, 202) & 0x2, 0u);
    QCOMPARE(bitsOf(m_room, 201), 0x2u);
    QVERIFY(QTest::qWaitFor([this] { return bitsOf(m_room, 204) == 0x3; }, 5000));
    QCOMPARE(bitsOf(m_room, 201) & 0x2, 0u);
    QCOMPARE(bitsOf(m_room, 203), 0x3u);

    // A student who leaves is gone from the rotation; the teacher is never rotated.
    s3.leave();
    // With 203 gone, the next to come on is 202, the student who has been off the stage longest.
    QVERIFY(QTest::qWaitFor([this] { return bitsOf(m_room, 202) == 0x3; }, 5000));
    QCOMPARE(bitsOf(m_room, kSelf), 0u);
    QCOMPARE(bitsOf(m_room, 300), 0u);

    m_bridge->StopRotateStage();
    // Stopping a running rotation removes the manager at once; no event loop has to run first.
    QVERIFY(!manager());
    QVERIFY(!m_bridge->IsRotatingStage());
}

void tst_ZoneFrameWrapper::rotateStageLockedUsersStay()
{
    Zontra::Test::setMaxStageCount(m_room, 3);
    // 0x22 is the stage bit plus the head bit, 0x20, which ties the student to its seat without a
    // call to LockUserForRotate.
    Participant s1(m_room, 201, 6, "s1", 0x22); // seat on the canvas: locked when listed
    Participant s2(m_room, 202, 6, "s2", 0x2);
    Participant s3(m_room, 203, 6, "s3", 0);
    QVERIFY(enterRoom(9));
    // With an empty list the rotation still picks up the students already on stage: 202 can be
    // locked right after, while 203, who is off stage, can't.
    QVERIFY(m_bridge->StartRotateStage(1, {}));
    QVERIFY(m_bridge->LockUserForRotate(202));
    QVERIFY(!m_bridge->LockUserForRotate(203));

    // A full stage of locked users: no turn, and putting someone on stage is refused.
    m_bridge->SetUserStageState(203, true, false);
    // Longer than the 1 s turn, so at least one turn has come due. The round trip then makes sure
    // that any change would already be visible in the room.
    QTest::qWait(1500);
    QVERIFY(roundTrip(s1));
    QCOMPARE(bitsOf(m_room, 203), 0u);
    QCOMPARE(bitsOf(m_room, 201), 0x22u);
    QCOMPARE(bitsOf(m_room, 202), 0x2u);

    QVERIFY(!m_bridge->UnlockUserForRotate(201)); // still on the canvas
    QVERIFY(m_bridge->UnlockUserForRotate(202));
    // As soon as one seat is unlocked the rotation goes on: 202 gives way to 203, while 201 keeps
    // its place and its bits.
    QVERIFY(QTest::qWaitFor([this] { return bitsOf(m_room, 203) == 0x3; }, 5000));
    QCOMPARE(bitsOf(m_room, 202) & 0x2, 0u);
    QCOMPARE(bitsOf(m_room, 201), 0x22u);

    // Granting the pen during the rotation locks a student; withdrawing it unlocks.
    m_bridge->SetUserPenState(203, true);
    QVERIFY(m_log->waitFor(QStringLiteral("pen:203:1")));
    // Waits past another turn. 203 holds 0x43, the pen plus stage and microphone, so both seats
    // are locked again and 202 must remain off.
    QTest::qWait(1500);
    QCOMPARE(bitsOf(m_room, 203), 0x43u);
    QCOMPARE(bitsOf(m_room, 202) & 0x2, 0u);
}

void tst_ZoneFrameWrapper::rotateStagePreOpensCamera()
{
    Participant s1(m_room, 201, 6, "s1", 0x2);
    Participant s2(m_room, 202, 6, "s2", 0);
    QVERIFY(enterRoom(9));
    QVERIFY(m_bridge->StartRotateStage(4, {}));
    // The wait ends before the 4 s turn, so the message has to come ahead of it. It goes to 202,
    // the next student due, and not to 201, who is already on stage.
    QVERIFY(QTest::qWaitFor([&] { return !s2.eventsOf("ctrl_message").empty(); }, 3000));
    const auto message = s2.eventsOf("ctrl_message").at(0);
    QCOMPARE(message.c, 1u);
    QCOMPARE(LS::ConvertJsonToSyncCmd(QByteArray::fromStdString(message.data))->type, 46);
    QVERIFY(s1.eventsOf("ctrl_message").empty());
    QCOMPARE(bitsOf(m_room, 202), 0u); // the turn itself comes at 4 s
}

void tst_ZoneFrameWrapper::carouselTimeEditor_data()
{
    // Texts typed one after another, separated by "|"; the box is cleared before each.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("actions"); // + increase, - reduce, f focus out
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("current");
    QTest::newRow("default") << "12"
                             << ""
                             << "12" << 12;
    QTest::newRow("up") << "12"
                        << "++"
                        << "14" << 14;
    QTest::newRow("not below 12") << "12"
                                  << "-"
                                  << "12" << 12;
    QTest::newRow("not above 99") << "99"
                                  << "+"
                                  << "99" << 99;
    // The buttons stop at 99, but a typed 100 is accepted and kept as it is.
    QTest::newRow("100 through typing") << "100"
                                        << ""
                                        << "100" << 100;
    // 8 is below the minimum of 12. Leaving the box puts back the last valid time, here the
    // default.
    QTest::newRow("too small restored on focus out") << "8"
                                                     << "f"
                                                     << "12" << 12;
    QTest::newRow("typed value kept") << "30"
                                      << "f"
                                      << "30" << 30;
    // 30 was valid and is remembered, so losing focus with 5 in the box brings back 30 and not the
    // default.
    QTest::newRow("typed then too small") << "30|5"
                                          << "f"
                                          << "30" << 30;
    QTest::newRow("not a number") << ""
                                  << ""
                                  << "12" << 12;
}

void tst_ZoneFrameWrapper::carouselTimeEditor()
{
    QFETCH(QString, start);
    QFETCH(QString, actions);
    QFETCH(QString, text);
    QFETCH(int, current);

    LS::CarouselTimeWidget widget;
    widget.show();
    QCOMPARE(widget.size(), QSize(70, 25));
    // The children are found by object name, so renaming them in the widget makes this test fail
    // at the check below.
    auto *edit = widget.findChild<QLineEdit *>(QStringLiteral("CarouselTimeWidget_inputEdit"));
    auto *up = widget.findChild<QPushButton *>(QStringLiteral("CarouselTimeWidget_increaseBtn"));
    auto *down = widget.findChild<QPushButton *>(QStringLiteral("CarouselTimeWidget_reduceBtn"));
    QVERIFY(edit && up && down);
    // Splitting an empty string still gives one empty part, so the row without any text clears the
    // box once.
    for (const QString &typed : start.split(QLatin1Char('|'))) {
        edit->clear();
        QTest::keyClicks(edit, typed);
    }
    for (const QChar action : actions) {
        if (action == QLatin1Char('+'))
            up->click();
        else if (action == QLatin1Char('-'))
            down->click();
        else {
            // The event is sent straight to the box and handled before the call returns, so the
            // test does not depend on the window really having the focus.
            QFocusEvent focusOut(QEvent::FocusOut);
            QApplication::sendEvent(edit, &focusOut);
        }
    }
    QCOMPARE(widget.getCurrentTime(), current);
    QCOMPARE(edit->text(), text);

    // Disabling the widget must reach the edit box and both buttons, so none of them can change
    // the time meanwhile.
    widget.setEnabled(false);
    QVERIFY(!edit->isEnabled() && !up->isEnabled() && !down->isEnabled());
}

// Widgets are created here, so the test needs the main function that sets up a full QApplication.
QTEST_MAIN(tst_ZoneFrameWrapper)
#include "tst_zoneframewrapper.moc"
