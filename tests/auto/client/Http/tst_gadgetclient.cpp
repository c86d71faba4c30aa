// The classroom-tool client against the local service: request bodies, reading the
// tool state and the answer card, tool actions and closing, the student key and the
// retry of a failed state fetch.

#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/GadgetHttpHelper.h"

#include "ServiceClientFixture.h"

#include "IZoneFrame.h"
#include "ZontraTestControl.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ServiceClientTest;
using LS::GadgetHttpHelper;

using GadgetCall = std::function<void(GadgetHttpHelper &)>;
// QTest data columns carry their values through the meta-type system, so the std::function type
// has to be declared to it before addColumn and QFETCH can use it. The macro must stay at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(GadgetCall)

namespace {

// kState is built from this string when the program starts. Within one source file such constants
// are initialised from top to bottom, so kBase has to stay above kState.
const QString kBase = QStringLiteral("/api/v1/course/");
const QString kState = kBase + QStringLiteral("get_class_tool");
constexpr uint32_t kRoom = 77001;

} // namespace

// The tests share one fixture with its local service, while each creates its own GadgetHttpHelper,
// so a retry timer or a changed course id ends with the test that caused it.
class tst_GadgetClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void requests_data();
    void requests();
    void toolState_data();
    void toolState();
    void answerCard();
    void failedFetchRetries_data();
    void failedFetchRetries();
    void retryStartAndPause();
    void actionOutcomes_data();
    void actionOutcomes();
    void studentKeyParsing_data();
    void studentKeyParsing();
    void localStudentKey_data();
    void localStudentKey();

private:
    // Returns the names of the end signals in the order in which the helper emitted them, or
    // whatever was collected when the wait ran out.
    QStringList run(GadgetHttpHelper &helper, const GadgetCall &call);

    Fixture m_fixture;
};

void tst_GadgetClient::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariants, and answerCard() reads a card back from one.
    // Both signal types are therefore registered before a spy is created.
    qRegisterMetaType<LS::GadgetsInitialState>();
    qRegisterMetaType<LS::AnswerCardGadgetStatus>();
    // A failed check in initTestCase() makes QtTest skip the test functions, so without a running
    // service none of them waits for its timeout.
    QVERIFY(m_fixture.start());
    // requests() compares ls-uid and ls-token with kUid and token(), so a user has to be logged in
    // before the first call goes out.
    Fixture::logIn();
}

void tst_GadgetClient::cleanupTestCase()
{
    LS::ZoneFrameWrapper::DestroyInstance();
    Zontra::Test::resetRooms();
}

// QtTest runs this before each data row as well, not just before each test function, so no row
// sees the routes or recorded requests of the row before it.
void tst_GadgetClient::init()
{
    m_fixture.reset();
    // Default answer for all commands below the base path, enough for tests that look at the
    // request alone. Tests that add a route for one command rely on that route being taken before
    // this prefix.
    m_fixture.service.addPrefixRoute(QStringLiteral("POST"), kBase, jsonReply("{\"code\":0}"));
}

// The expected bodies are compared byte for byte, so they are written the way a compact JSON
// object with sorted keys comes out: no spaces, and for example choice_flag before course_id
// before uid.
void tst_GadgetClient::requests_data()
{
    QTest::addColumn<GadgetCall>("call");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("body");

    // Without a local user in a room the key is still sent, as an empty string. The row therefore
    // depends on no room being joined at this point; localStudentKey() leaves its room again for
    // that reason.
    QTest::newRow("state, nobody in class")
        << GadgetCall([](GadgetHttpHelper &h) { h.fetchAllGadgetStatus(); }) << "get_class_tool"
        << QByteArray("{\"course_id\":\"c1\",\"student_key\":\"\"}");
    // Closing uses one command for the different tools, and the tool is told apart by its number
    // in type: 4 comes from destroyAnswerCard(), 5 from destroyGadget() with GadgetDice.
    QTest::newRow("close answer card")
        << GadgetCall([](GadgetHttpHelper &h) { h.destroyAnswerCard(); }) << "destroy_class_tool"
        << QByteArray("{\"course_id\":\"c1\",\"type\":4}");
    QTest::newRow("close dice") << GadgetCall([](GadgetHttpHelper &h) {
        h.destroyGadget(LS::GadgetDice);
    }) << "destroy_class_tool" << QByteArray("{\"course_id\":\"c1\",\"type\":5}");
    QTest::newRow("dice") << GadgetCall([](GadgetHttpHelper &h) {
        h.sendDiceGadgetPlayRequest({4});
    }) << "sifter_result" << QByteArray("{\"course_id\":\"c1\",\"number\":4}");
    QTest::newRow("race start") << GadgetCall([](GadgetHttpHelper &h) {
        h.sendRaceGadgetStartRequest({1});
    }) << "preemptive_answer" << QByteArray("{\"course_id\":\"c1\",\"role\":1}");
    // Both values go out although they stand for "nobody": -1 as choice_flag and 0 as uid. A zero
    // must not be dropped from the body.
    QTest::newRow("race without winner") << GadgetCall([](GadgetHttpHelper &h) {
        h.sendRaceGadgetFinishRequest({-1, 0});
    }) << "preemptive_choice" << QByteArray("{\"choice_flag\":-1,\"course_id\":\"c1\",\"uid\":0}");
    QTest::newRow("timer") << GadgetCall([](GadgetHttpHelper &h) {
        h.sendTimerGadgetStartRequest({90});
    }) << "start_counter" << QByteArray("{\"counter_cnt\":90,\"course_id\":\"c1\"}");
    // The course id is read when the request is built, so a helper made with c1 sends c2 after
    // setCourseId(). The row also shows that a dice number of 0 is sent.
    QTest::newRow("course id replaced") << GadgetCall([](GadgetHttpHelper &h) {
        h.setCourseId(QStringLiteral("c2"));
        h.sendDiceGadgetPlayRequest({0});
    }) << "sifter_result" << QByteArray("{\"course_id\":\"c2\",\"number\":0}");
}

void tst_GadgetClient::requests()
{
    QFETCH(GadgetCall, call);
    QFETCH(QString, command);
    QFETCH(QByteArray, body);

    GadgetHttpHelper helper(QStringLiteral("c1"));
    call(helper);
    const RecordedRequest request = m_fixture.take(kBase + command);
    // Checked first, since a request that did not arrive would show up here as an empty method,
    // before the comparison of bodies and headers confuses the picture.
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("ls-uid"), QByteArray::number(kUid));
    QCOMPARE(request.header("ls-token"), token());
    QCOMPARE(request.header("Content-Type"), QByteArrayLiteral("application/json"));
}

void tst_GadgetClient::toolState_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<QList<int>>("numbers"); // the seven numbers in member order
    QTest::addColumn<QList<int>>("participants");

    // The values differ from each other so that swapped members would show. With choice_flag 1 the
    // winner is preempt_choice, which gives dice 6, winner 12, total 5, prepare 3, remain 2, timer
    // default 60 and timer current 42.
    const QByteArray full = "{\"code\":0,\"sifter\":{\"sifter_result\":6},"
                            "\"preempt_answer\":{\"preempt_choice\":12,\"preempt_last_time\":5,"
                            "\"preempt_prepare_time\":3,\"preempt_remain\":2,\"preempt_uids\":[12,"
                            "13],\"choice_flag\":1},"
                            "\"counter\":{\"last_counter_cnt\":60,\"counter_remain\":42}}";
    QTest::newRow("all tools") << full << false << QList<int>{6, 12, 5, 3, 2, 60, 42}
                               << QList<int>{12, 13};
    // Same body and same expectations as the row above. Compression on the wire must make no
    // difference to the parsed state.
    QTest::newRow("gzip") << full << true << QList<int>{6, 12, 5, 3, 2, 60, 42}
                          << QList<int>{12, 13};
    // "Not open" is -1 in the dice number, the race's remaining time and the timer's current
    // value. The other four numbers fall back to 0.
    QTest::newRow("no tools") << QByteArray("{\"code\":0}") << false
                              << QList<int>{-1, 0, 0, 0, -1, 0, -1} << QList<int>();
    // A marker key missing from its object still means "not open"; 0 is a real value.
    QTest::newRow("markers missing")
        << QByteArray("{\"code\":0,\"sifter\":{\"other\":1},\"preempt_answer\":"
                      "{\"preempt_last_time\":5},\"counter\":{\"last_counter_cnt\":60}}")
        << false << QList<int>{-1, 0, 5, 0, -1, 60, -1} << QList<int>();
    QTest::newRow("markers at 0")
        << QByteArray("{\"code\":0,\"sifter\":{\"sifter_result\":0},\"preempt_answer\":"
                      "{\"preempt_remain\":0},\"counter\":{\"counter_remain\":0}}")
        << false << QList<int>{0, 0, 0, 0, 0, 0, 0} << QList<int>();
    // A choice_flag of -1 together with a prepare time of 3 turns the winner from 0 into -1. The
    // remaining time is -1 as well here, because preempt_remain is absent.
    QTest::newRow("race without winner")
        << QByteArray("{\"code\":0,\"preempt_answer\":{\"preempt_choice\":0,"
                      "\"preempt_prepare_time\":3,\"choice_flag\":-1}}")
        << false << QList<int>{-1, -1, 0, 3, -1, 0, -1} << QList<int>();
    // Differs from the row above in the prepare time alone: with -1 there, the choice_flag of -1
    // is not applied and the winner stays at the 0 of preempt_choice.
    QTest::newRow("prepare time -1 keeps the winner")
        << QByteArray("{\"code\":0,\"preempt_answer\":{\"preempt_choice\":0,"
                      "\"preempt_prepare_time\":-1,\"choice_flag\":-1}}")
        << false << QList<int>{-1, 0, 0, -1, -1, 0, -1} << QList<int>();
}

void tst_GadgetClient::toolState()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, gzip);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, participants);

    m_fixture.service.addRoute(QStringLiteral("POST"), kState, jsonReply(body, 200, gzip));
    GadgetHttpHelper helper(QStringLiteral("c1"));
    QStringList order;
    LS::GadgetsInitialState state;
    LS::AnswerCardGadgetStatus card;
    // A value no body delivers, so the 0 expected below can come only from the signal and not from
    // the initial state of this variable.
    card.card_flag = 99;
    connect(&helper, &GadgetHttpHelper::gadgetsStatePrepared, this,
            [&](const LS::GadgetsInitialState &s) {
                state = s;
                order << "state";
            });
    connect(&helper, &GadgetHttpHelper::answercardStatusUpdated, this,
            [&](const LS::AnswerCardGadgetStatus &s) {
                card = s;
                order << "card";
            });
    helper.fetchAllGadgetStatus();
    // Compares the whole list, so the state has to be announced before the card. A receiver may
    // rely on the tools being known when the card arrives.
    QTRY_COMPARE_WITH_TIMEOUT(order, (QStringList{"state", "card"}), kWaitMs);
    QCOMPARE((QList<int>{state.diceNumber, state.raceWinnerId, state.raceTotalTime,
                         state.racePrepareTime, state.raceRemainTime, state.timerDefaultTime,
                         state.timerCurrentTime}),
             numbers);
    QCOMPARE(state.raceParticipantIdList, participants);
    // None of the bodies contains an answer_card, yet the card signal still comes, with an empty
    // card. This lets a receiver clear a card it showed earlier.
    QCOMPARE(card.card_flag, 0);
    QVERIFY(card.user_answers_map.isEmpty());
    QVERIFY(!helper.isRetrying());
}

void tst_GadgetClient::answerCard()
{
    // Two keys of uid 12: one entry, the name of the key listed first, the answers of
    // the key listed last.
    m_fixture.service.addRoute(
        QStringLiteral("POST"), kState,
        jsonReply(
            "{\"code\":0,\"answer_card\":{\"card_flag\":1,\"card_start_ts\":\"1700000000123\","
            "\"server_now_ts\":1700000005000,\"card_option\":[\"ABCD\",\"AB\"],"
            "\"card_result\":[\"A\",\"B\"],\"user_answers\":[{\"answer\":\"A\","
            "\"answer_ts\":\"1700000001000\"}],\"user_answers_map\":{"
            "\"12/Ann\":[{\"answer\":\"C\",\"answer_ts\":1}],"
            "\"12/Bob\":[{\"answer\":\"D\",\"answer_ts\":2},{\"answer\":\"A\"}],"
            "\"13/Li/Wei\":[],\"x/Zed\":[]}}}"));
    GadgetHttpHelper helper(QStringLiteral("c1"));
    QSignalSpy cards(&helper, &GadgetHttpHelper::answercardStatusUpdated);
    helper.fetchAllGadgetStatus();
    QVERIFY(cards.wait(kWaitMs));
    const auto card = cards.first().first().value<LS::AnswerCardGadgetStatus>();
    QCOMPARE(card.card_flag, 1);
    // Timestamps are accepted in both JSON forms: card_start_ts arrives as a string here and
    // server_now_ts as a number. Both need 64 bits, since milliseconds such as 1700000000123 do
    // not fit into 32.
    QCOMPARE(card.card_start_ts, 1700000000123LL);
    QCOMPARE(card.server_now_ts, 1700000005000LL);
    QCOMPARE(card.card_option, (QVector<QString>{"ABCD", "AB"}));
    QCOMPARE(card.card_result, (QVector<QString>{"A", "B"}));
    QCOMPARE(card.user_answers.size(), 1);
    QCOMPARE(card.user_answers.first().answer_ts, 1700000001000LL);

    // Four keys in the JSON leave three entries, because 12/Ann and 12/Bob share a uid. The map is
    // sorted by uid, so the entries come as 0, 12, 13, and x/Zed lands in front with the uid 0 of
    // an unreadable number.
    QCOMPARE(card.user_answers_map.size(), 3);
    const auto keys = card.user_answers_map.keys();
    QCOMPARE(keys.at(0).uid, 0u);
    QCOMPARE(keys.at(0).name, QStringLiteral("Zed"));
    QCOMPARE(keys.at(1).uid, 12u);
    QCOMPARE(keys.at(1).name, QStringLiteral("Ann"));
    QCOMPARE(keys.at(2).name, QStringLiteral("Li/Wei"));
    const auto answers = card.user_answers_map.value(keys.at(1));
    // The two answers are those of 12/Bob, D and A. They replace the single C of 12/Ann instead of
    // being added to it, which would have given three.
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0).answer, QStringLiteral("D"));
    // The second answer has no answer_ts in the JSON, and a missing time reads as 0.
    QCOMPARE(answers.at(1).answer_ts, 0LL);
}

void tst_GadgetClient::failedFetchRetries_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0 drops the connection

    // A tool object is present, but without a code the answer counts as failed. The state must not
    // be taken from it.
    QTest::newRow("no code") << QByteArray("{\"sifter\":{}}") << 200;
    QTest::newRow("code 1") << QByteArray("{\"code\":1}") << 200;
    QTest::newRow("not json") << QByteArray("<html>") << 200;
    // The body alone would be a success. The HTTP status has to be looked at before the code.
    QTest::newRow("status 503") << QByteArray("{\"code\":0}") << 503;
    QTest::newRow("dropped") << QByteArray() << 0;
}

void tst_GadgetClient::failedFetchRetries()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    m_fixture.service.addRoute(QStringLiteral("POST"), kState,
                               status ? jsonReply(body, status) : dropped());
    GadgetHttpHelper helper(QStringLiteral("c1"));
    QSignalSpy states(&helper, &GadgetHttpHelper::gadgetsStatePrepared);
    QSignalSpy cards(&helper, &GadgetHttpHelper::answercardStatusUpdated);
    helper.fetchAllGadgetStatus();
    // Retrying begins once the failure has been handled, so waiting for it makes the check below
    // meaningful: at that moment a wrongly announced state would already have been counted.
    QTRY_VERIFY_WITH_TIMEOUT(helper.isRetrying(), kWaitMs);
    QCOMPARE(states.count() + cards.count(), 0);
    helper.pauseRetry();
}

void tst_GadgetClient::retryStartAndPause()
{
    m_fixture.service.addRoute(QStringLiteral("POST"), kState, dropped());
    GadgetHttpHelper helper(QStringLiteral("c1"));
    QSignalSpy states(&helper, &GadgetHttpHelper::gadgetsStatePrepared);
    QElapsedTimer clock;
    clock.start();
    helper.fetchAllGadgetStatus();
    // The route may change only after the first fetch has been taken. Changed earlier, that fetch
    // could already succeed and no retry would take place.
    QVERIFY(!m_fixture.take(kState).method.isEmpty());

    // The next fetch goes out on its own, one interval later; its success stops the timer.
    m_fixture.service.addRoute(QStringLiteral("POST"), kState, jsonReply("{\"code\":0}"));
    QVERIFY(!m_fixture.take(kState).method.isEmpty());
    // The clock started before the first fetch, so the elapsed time covers at least one interval.
    // The 100 ms are slack for a timer that fires slightly early.
    QVERIFY(clock.elapsed() >= GadgetHttpHelper::kRetryIntervalMs - 100);
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, kWaitMs);
    QVERIFY(!helper.isRetrying());

    // Paused, a failing service sees no further fetch.
    m_fixture.service.addRoute(QStringLiteral("POST"), kState, dropped());
    helper.fetchAllGadgetStatus();
    QTRY_VERIFY_WITH_TIMEOUT(helper.isRetrying(), kWaitMs);
    helper.pauseRetry();
    // Counted after pauseRetry(), so requests sent before the pause do not matter. The wait that
    // follows is longer than one interval, long enough for a timer still running to fire and raise
    // the number.
    const int seen = m_fixture.service.requests().size();
    QTest::qWait(GadgetHttpHelper::kRetryIntervalMs + 300);
    QCOMPARE(m_fixture.service.requests().size(), seen);
}

// Connects a recorder to each of the four end signals, makes the call and waits for "ok" or
// "error", since one of these two is expected for every action, closing included.
QStringList tst_GadgetClient::run(GadgetHttpHelper &helper, const GadgetCall &call)
{
    QStringList order;
    connect(&helper, &GadgetHttpHelper::gadgetOperationOk, this, [&] { order << "ok"; });
    connect(&helper, &GadgetHttpHelper::gadgetOperationError, this, [&] { order << "error"; });
    connect(&helper, &GadgetHttpHelper::destroyGadgetSucceed, this, [&] { order << "closed"; });
    connect(&helper, &GadgetHttpHelper::destroyGadgetFailed, this, [&] { order << "notClosed"; });
    call(helper);
    if (!QTest::qWaitFor([&] { return order.contains("ok") || order.contains("error"); }, kWaitMs))
        return order;
    // "closed" follows "ok", so returning at the first match could miss it. The short extra wait
    // also gives a signal emitted twice the chance to show up in the list.
    QTest::qWait(20);
    return order;
}

void tst_GadgetClient::actionOutcomes_data()
{
    QTest::addColumn<GadgetCall>("call");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0 drops the connection
    QTest::addColumn<QStringList>("expected");

    const auto dice = GadgetCall([](GadgetHttpHelper &h) { h.sendDiceGadgetPlayRequest({3}); });
    const auto close = GadgetCall([](GadgetHttpHelper &h) { h.destroyGadget(LS::GadgetTimer); });
    QTest::newRow("dice ok") << dice << "sifter_result" << QByteArray("{\"code\":0}") << 200
                             << QStringList{"ok"};
    QTest::newRow("dice refused") << dice << "sifter_result" << QByteArray("{\"code\":2}") << 200
                                  << QStringList{"error"};
    QTest::newRow("dice dropped") << dice << "sifter_result" << QByteArray() << 0
                                  << QStringList{"error"};
    // On success the general signal comes first and the closing signal second. On failure, as in
    // the next rows, the order is the other way round: "notClosed" before "error".
    QTest::newRow("close ok") << close << "destroy_class_tool" << QByteArray("{\"code\":0}") << 200
                              << QStringList{"ok", "closed"};
    // The code 0 in the body does not help: a status of 500 makes the action fail.
    QTest::newRow("close status 500") << close << "destroy_class_tool" << QByteArray("{\"code\":0}")
                                      << 500 << QStringList{"notClosed", "error"};
    QTest::newRow("close without code") << close << "destroy_class_tool" << QByteArray("{}") << 200
                                        << QStringList{"notClosed", "error"};
}

void tst_GadgetClient::actionOutcomes()
{
    QFETCH(GadgetCall, call);
    QFETCH(QString, command);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QStringList, expected);

    m_fixture.service.addRoute(QStringLiteral("POST"), kBase + command,
                               status ? jsonReply(body, status) : dropped());
    GadgetHttpHelper helper(QStringLiteral("c1"));
    QCOMPARE(run(helper, call), expected);
}

// The key is cut at its first slash, so 12/An/na gives uid 12 and the name An/na. Without a slash
// nothing is taken over, not even a readable number: "12" gives uid 0 and an empty name.
void tst_GadgetClient::studentKeyParsing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("name");

    QTest::newRow("uid and name") << "12/Anna" << 12u << "Anna";
    QTest::newRow("no slash") << "12" << 0u << "";
    QTest::newRow("slash in the name") << "12/An/na" << 12u << "An/na";
    QTest::newRow("uid not a number") << "x/Anna" << 0u << "Anna";
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so the uid has to be parsed
    // as unsigned.
    QTest::newRow("high uid") << "4000000000/A" << 4000000000u << "A";
    QTest::newRow("empty name") << "12/" << 12u << "";
}

void tst_GadgetClient::studentKeyParsing()
{
    QFETCH(QString, key);
    const LS::GadgetStudentKey parsed = GadgetHttpHelper::parseKey(key);
    QTEST(parsed.uid, "uid");
    QTEST(parsed.name, "name");
}

// Of the three roles, just the student's 6 yields a key: the uid, a slash and the nickname. The
// nickname contains a slash itself and is passed on unescaped, which fits parseKey() cutting at
// the first one.
void tst_GadgetClient::localStudentKey_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("key");

    QTest::newRow("student") << 6 << QStringLiteral("10001/小明/2");
    QTest::newRow("teacher") << 9 << QString();
    QTest::newRow("assistant") << 12 << QString();
}

void tst_GadgetClient::localStudentKey()
{
    QFETCH(int, role);
    QFETCH(QString, key);

    LS::ZoneFrameWrapper *bridge = LS::ZoneFrameWrapper::GetInstance();
    // The wrapper is one instance for the whole process and survives from row to row, so it is
    // initialised by the first row that finds no interface.
    if (!bridge->GetZoneFrameInterface())
        QVERIFY(bridge->Init());
    Zontra::IZoneFrame *frame = bridge->GetZoneFrameInterface();
    QVERIFY(frame);
    // Each row starts outside a room, which also covers the case of no local user: the key is
    // empty then, whatever the role.
    frame->leave_room();
    QVERIFY(GadgetHttpHelper::getStringKey().isEmpty());

    // The role has to be in place before connecting, because the connect info filled in below
    // carries uid, room and nickname but no role.
    Zontra::Test::presetUser(kRoom, kUid, role, 0);
    Zontra::ConnectRoomInfo info;
    info.uid = kUid;
    info.room_id = kRoom;
    info.nick_name = QStringLiteral("小明/2").toStdString();
    QCOMPARE(frame->connect_room(info), 0);
    Zontra::UserInfo self;
    // connect_room() returning 0 does not yet mean that the local user is known. The key is built
    // from that user, so the test waits until it can be read.
    QTRY_VERIFY_WITH_TIMEOUT(frame->get_local_user(self) == 0, kWaitMs);
    QCOMPARE(GadgetHttpHelper::getStringKey(), key);

    // The fetch must send the same key that getStringKey() returned, including the empty one for
    // teacher and assistant.
    GadgetHttpHelper helper(QStringLiteral("c1"));
    helper.fetchAllGadgetStatus();
    QCOMPARE(bodyOf(m_fixture.take(kState)).value(QStringLiteral("student_key")).toString(), key);
    // The room belongs to the shared frame and not to this row. Staying in it would give later
    // fetches a student key.
    frame->leave_room();
}

QTEST_GUILESS_MAIN(tst_GadgetClient)
#include "tst_gadgetclient.moc"
