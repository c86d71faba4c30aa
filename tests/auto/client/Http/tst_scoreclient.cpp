// The score client against the local service: bodies and number forms, routing
// of replies to their request, success by "code", failures of every kind.

#include "Http/Gadget/ScoreHttpHelper.h"
#include "Http/Global/JSONValueConverter.h"

#include "ServiceClientFixture.h"

#include <QJsonArray>
#include <QTest>

#include <functional>

using namespace ServiceClientTest;
using LS::ScoreHttpHelper;

using ScoreCall = std::function<void(ScoreHttpHelper &)>;
// Lets a test table hold the call itself, so a row can pair any method of the helper and its
// arguments with the expected outcome.
Q_DECLARE_METATYPE(ScoreCall)

namespace {

// Ends in a slash, so a command name can be appended directly to give the full path.
const QString kBase = QStringLiteral("/api/v1/score/");

// Every signal of the client, by name, in the order they came.
class Recorder : public QObject
{
public:
    // Must be built before the call under test, or an early signal would be missed. The class
    // needs no Q_OBJECT: it has no signals or slots of its own and serves as the context object of
    // the lambdas, which ends the connections when it is destroyed.
    explicit Recorder(ScoreHttpHelper *helper)
    {
        // Makes a handler that notes one name and takes no arguments. Qt lets a receiver take
        // fewer arguments than the signal sends, so the same handler fits signals with different
        // parameters.
        const auto note = [this](const char *name) {
            return [this, name] { names << QString::fromLatin1(name); };
        };
        // The response comes by reference, so it is copied into a member for the test to read
        // after the signal has returned. Signals whose content no test looks at go through note()
        // instead.
        connect(helper, &ScoreHttpHelper::getUserGiftInfoResp, this,
                [this](LS::GetUserGiftInfoResponse &r) {
                    giftInfo = r;
                    names << "giftInfo";
                });
        connect(helper, &ScoreHttpHelper::getUserGiftInfoNetError, this, note("giftInfoError"));
        connect(helper, &ScoreHttpHelper::distributeScoreCardResp, this, note("card"));
        connect(helper, &ScoreHttpHelper::distributeScoreCardNetError, this, note("cardError"));
        connect(helper, &ScoreHttpHelper::distributeScoreTipsResp, this, note("tips"));
        connect(helper, &ScoreHttpHelper::distributeScoreTipsNetError, this, note("tipsError"));
        connect(helper, &ScoreHttpHelper::getGiftListResp, this,
                [this](LS::GetAvailableGiftListResponse &r) {
                    giftList = r;
                    names << "giftList";
                });
        connect(helper, &ScoreHttpHelper::getGiftListNetError, this, note("giftListError"));
        connect(helper, &ScoreHttpHelper::getUserScoreInfoResp, this,
                [this](LS::GetUserScoreInfoResponse &r) {
                    scoreInfo = r;
                    names << "scoreInfo";
                });
        connect(helper, &ScoreHttpHelper::getUserScoreInfoNetError, this, note("scoreInfoError"));
        connect(helper, &ScoreHttpHelper::setTargetRewardResp, this,
                [this](LS::SetTargetRewardResp &r) {
                    target = r;
                    names << "target";
                });
        connect(helper, &ScoreHttpHelper::setTargetRewardNetError, this, note("targetError"));
        connect(helper, &ScoreHttpHelper::pkOverGiveScoreSucceed, this, note("pk"));
        connect(helper, &ScoreHttpHelper::pkOverGiveScoreNetError, this, note("pkError"));
    }

    // One entry per signal received, so a signal that came twice shows up as two entries.
    QStringList names;
    // These keep their default values until the matching response signal arrives. A test can
    // therefore tell a record that was filled from one that was not.
    LS::GetUserGiftInfoResponse giftInfo;
    LS::GetAvailableGiftListResponse giftList;
    LS::GetUserScoreInfoResponse scoreInfo;
    LS::SetTargetRewardResp target;
};

} // namespace

class tst_ScoreClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requests_data();
    void requests();
    void outcomes_data();
    void outcomes();
    void giftTable();
    void scoreSummaryAndGifts();
    void pushRecords();

private:
    Fixture m_fixture;
};

void tst_ScoreClient::initTestCase()
{
    QVERIFY(m_fixture.start());
    Fixture::logIn();
}

void tst_ScoreClient::init()
{
    m_fixture.reset();
    // The default reply for any command under the base path. A test that needs another reply adds
    // a route for the full path, which must then win over this prefix.
    m_fixture.service.addPrefixRoute(QStringLiteral("POST"), kBase, jsonReply("{\"code\":0}"));
}

void tst_ScoreClient::requests_data()
{
    QTest::addColumn<ScoreCall>("call");
    QTest::addColumn<QString>("command");
    // Compared byte for byte, so the order of members matters. They are sorted by name, whatever
    // the order of the arguments: teacher_uid comes last although it is the second argument of
    // distributeScoreCard().
    QTest::addColumn<QByteArray>("body"); // compact, as sent

    QTest::newRow("gift table") << ScoreCall([](ScoreHttpHelper &h) {
        h.getClassMemberGiftInfo("c1");
    }) << "get_class_member_score_gift_info"
                                << QByteArray("{\"course_id\":\"c1\"}");
    // 3000000000 does not fit a signed 32-bit number; it must appear in the body as the same
    // positive value.
    QTest::newRow("score cards, high uid stays unsigned")
        << ScoreCall([](ScoreHttpHelper &h) {
               h.distributeScoreCard("c1", 7, {3000000000u, 2});
           })
        << "teacher_commit_course_score_reward"
        << QByteArray("{\"course_id\":\"c1\",\"student_uids\":[3000000000,2],\"teacher_uid\":7}");
    // An empty list is still sent, as "student_uids":[], and neither the member nor the request is
    // dropped.
    QTest::newRow("score cards, nobody")
        << ScoreCall([](ScoreHttpHelper &h) { h.distributeScoreCard("c1", 7, {}); })
        << "teacher_commit_course_score_reward"
        << QByteArray("{\"course_id\":\"c1\",\"student_uids\":[],\"teacher_uid\":7}");
    // The tips request names its list "stu_uids", where the score cards and the contest use
    // "student_uids".
    QTest::newRow("tips") << ScoreCall([](ScoreHttpHelper &h) { h.distributeScoreTips("c1", {5}); })
                          << "send_choose_score_gift_tips"
                          << QByteArray("{\"course_id\":\"c1\",\"stu_uids\":[5]}");
    QTest::newRow("gift list") << ScoreCall([](ScoreHttpHelper &h) { h.getGiftList(4000000000u); })
                               << "get_available_gift_list" << QByteArray("{\"uid\":4000000000}");
    QTest::newRow("score summary") << ScoreCall([](ScoreHttpHelper &h) { h.getUserScoreInfo(9); })
                                   << "get_user_score_info" << QByteArray("{\"uid\":9}");
    // 8589934592 is 2 to the power of 33. Cut to 32 bits it would become 0, so this row shows that
    // item ids stay 64 bits wide on the way out.
    QTest::newRow("target gift")
        << ScoreCall([](ScoreHttpHelper &h) { h.setTargetReward(8589934592LL, "c1", 9); })
        << "user_set_target_reward"
        << QByteArray("{\"course_id\":\"c1\",\"target_item_id\":8589934592,\"uid\":9}");
    // The contest sends the same uid in signed form: 3000000000 - 4294967296 = -1294967296. The
    // score cards above send it unsigned, so the two calls cannot share one way of writing the
    // list.
    QTest::newRow("contest uids are signed")
        << ScoreCall([](ScoreHttpHelper &h) { h.pkOverGiveScore("c1", {3000000000u}); })
        << "pk_over_give_score"
        << QByteArray("{\"course_id\":\"c1\",\"student_uids\":[-1294967296]}");
}

void tst_ScoreClient::requests()
{
    QFETCH(ScoreCall, call);
    QFETCH(QString, command);
    QFETCH(QByteArray, body);

    ScoreHttpHelper helper;
    call(helper);
    // Taking the request by its full path also checks the command name, as the prefix route would
    // answer a wrong command just the same.
    const RecordedRequest request = m_fixture.take(kBase + command);
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("ls-uid"), QByteArray::number(kUid));
    QCOMPARE(request.header("ls-token"), token());
    QCOMPARE(request.header("Content-Type"), QByteArrayLiteral("application/json"));
}

void tst_ScoreClient::outcomes_data()
{
    QTest::addColumn<ScoreCall>("call");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0 drops the connection
    QTest::addColumn<bool>("gzip");
    // The name under which Recorder notes the one signal that the row must cause.
    QTest::addColumn<QString>("expected");

    // The calls are named once here because several rows use the same one. Their arguments do not
    // matter to the outcome, which depends on the scripted reply.
    const auto list = ScoreCall([](ScoreHttpHelper &h) { h.getGiftList(1); });
    const auto target = ScoreCall([](ScoreHttpHelper &h) { h.setTargetReward(3, "c", 1); });
    const auto pk = ScoreCall([](ScoreHttpHelper &h) { h.pkOverGiveScore("c", {1}); });
    const auto card = ScoreCall([](ScoreHttpHelper &h) { h.distributeScoreCard("c", 1, {2}); });
    const auto tips = ScoreCall([](ScoreHttpHelper &h) { h.distributeScoreTips("c", {2}); });
    const auto info = ScoreCall([](ScoreHttpHelper &h) { h.getClassMemberGiftInfo("c"); });
    const auto summary = ScoreCall([](ScoreHttpHelper &h) { h.getUserScoreInfo(1); });
    const QString gl = QStringLiteral("get_available_gift_list");

    // The code alone makes a success; the list in the response is then empty.
    QTest::newRow("code only") << list << gl << QByteArray("{\"code\":0}") << 200 << false
                               << "giftList";
    QTest::newRow("gzip") << list << gl << QByteArray("{\"code\":0}") << 200 << true << "giftList";
    // The code decides, not the message: 3 is a failure although msg begins with "ok" and the item
    // id matches the one requested.
    QTest::newRow("service code") << target << "user_set_target_reward"
                                  << QByteArray("{\"code\":3,\"msg\":\"ok really\",\"item_id\":3}")
                                  << 200 << false << "targetError";
    // A missing code counts as a failure, even with a well-formed, empty list beside it.
    QTest::newRow("no code") << list << gl << QByteArray("{\"items\":[]}") << 200 << false
                             << "giftListError";
    QTest::newRow("not json") << pk << "pk_over_give_score" << QByteArray("nope") << 200 << false
                              << "pkError";
    QTest::newRow("contest ok") << pk << "pk_over_give_score" << QByteArray("{\"code\":0}") << 200
                                << false << "pk";
    QTest::newRow("cards ok") << card << "teacher_commit_course_score_reward"
                              << QByteArray("{\"code\":0}") << 200 << false << "card";
    QTest::newRow("cards dropped") << card << "teacher_commit_course_score_reward" << QByteArray()
                                   << 0 << false << "cardError";
    // The body would be a success with status 200, so the row shows that the HTTP status is judged
    // as well.
    QTest::newRow("tips status 500") << tips << "send_choose_score_gift_tips"
                                     << QByteArray("{\"code\":0}") << 500 << false << "tipsError";
    QTest::newRow("gift table dropped") << info << "get_class_member_score_gift_info"
                                        << QByteArray() << 0 << false << "giftInfoError";
    QTest::newRow("summary service code")
        << summary << "get_user_score_info" << QByteArray("{\"code\":1}") << 200 << false
        << "scoreInfoError";
}

void tst_ScoreClient::outcomes()
{
    QFETCH(ScoreCall, call);
    QFETCH(QString, command);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, gzip);
    QFETCH(QString, expected);

    m_fixture.service.addRoute(QStringLiteral("POST"), kBase + command,
                               status ? jsonReply(body, status, gzip) : dropped());
    ScoreHttpHelper helper;
    Recorder recorder(&helper);
    call(helper);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.names.isEmpty(), kWaitMs);
    // The wait above ends at the first signal. This short extra run of the event loop gives a
    // second, unwanted signal time to arrive before the names are compared.
    QTest::qWait(20);
    QCOMPARE(recorder.names, QStringList{expected});
    // Holds for each row: the gift list is either untouched or was filled from a reply that has
    // nothing but a code.
    QVERIFY(recorder.giftList.items.isEmpty());
    QVERIFY(recorder.giftList.msg.isEmpty());
}

void tst_ScoreClient::giftTable()
{
    // The second member is no object: the list keeps the first one, and the members
    // after "infos" keep their start values; the record still counts by its code.
    m_fixture.service.addRoute(
        QStringLiteral("POST"), kBase + QStringLiteral("get_class_member_score_gift_info"),
        jsonReply("{\"code\":0,\"msg\":\"\",\"can_send_score\":true,\"left_time\":30,"
                  "\"infos\":[{\"gift_id\":8589934592,\"gift_name\":\"pen\",\"mem_name\":\"Ann\","
                  "\"uid\":3000000000,\"is_get_max_period_gift\":1},7]}"));
    ScoreHttpHelper helper;
    Recorder recorder(&helper);
    helper.getClassMemberGiftInfo(QStringLiteral("c1"));
    // Comparing the list of names, not its size, makes an error signal fail the test too.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.names, QStringList{"giftInfo"}, kWaitMs);
    QCOMPARE(recorder.giftInfo.code, 0);
    QCOMPARE(recorder.giftInfo.infos.size(), 1);
    QCOMPARE(recorder.giftInfo.infos.first().gift_id, 8589934592LL);
    QCOMPARE(recorder.giftInfo.infos.first().gift_name, QStringLiteral("pen"));
    QCOMPARE(recorder.giftInfo.infos.first().uid, 3000000000u);
    // The reply gives this flag as the number 1, which must be read as true.
    QVERIFY(recorder.giftInfo.infos.first().is_get_max_period_gift);
    // The reply has true and 30 for these two, and has them ahead of "infos" in its text. They
    // still keep false and 0, so it is the reading order of the record that counts, not the order
    // in the reply.
    QCOMPARE(recorder.giftInfo.can_send_score, false);
    QCOMPARE(recorder.giftInfo.left_time, qint64(0));
}

void tst_ScoreClient::scoreSummaryAndGifts()
{
    m_fixture.service.addRoute(
        QStringLiteral("POST"), kBase + QStringLiteral("get_user_score_info"),
        jsonReply("{\"code\":0,\"period\":2,\"reward_item_id\":11,\"reward_item_name\":\"pen\","
                  "\"score\":\"40\",\"target_item_is_set\":true,\"uid\":9,\"max_score\":100,"
                  "\"item_url\":\"u\",\"prev_max_score\":80,\"prev_item_url\":\"p\"}"));
    // This reply is sent with gzip, while the other two are not, so packed and plain replies are
    // in use on one helper at the same time.
    m_fixture.service.addRoute(
        QStringLiteral("POST"), kBase + QStringLiteral("get_available_gift_list"),
        jsonReply("{\"code\":0,\"msg\":\"ok\",\"items\":[{\"item_id\":1,\"item_name\":\"pen\","
                  "\"item_url\":\"u1\",\"period\":1},{\"item_id\":2,\"item_name\":\"book\"}]}",
                  200, true));
    m_fixture.service.addRoute(QStringLiteral("POST"),
                               kBase + QStringLiteral("user_set_target_reward"),
                               jsonReply("{\"code\":0,\"item_id\":8589934593}"));
    ScoreHttpHelper helper;
    Recorder recorder(&helper);
    // The three requests are started without waiting in between, so each reply has to find its way
    // to the signal of its own request.
    helper.getUserScoreInfo(9);
    helper.getGiftList(9);
    helper.setTargetReward(8589934593LL, QStringLiteral("c1"), 9);
    // Only the number of signals is awaited, as the replies may come in any order. An error signal
    // would count here as well, but the value checks below would then find an unfilled record.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.names.size(), 3, kWaitMs);
    QCOMPARE(recorder.scoreInfo.score, 40);
    QCOMPARE(recorder.scoreInfo.reward_item_id, qint64(11));
    QVERIFY(recorder.scoreInfo.target_item_is_set);
    QCOMPARE(recorder.scoreInfo.prev_item_url, QStringLiteral("p"));
    QCOMPARE(recorder.giftList.msg, QStringLiteral("ok"));
    QCOMPARE(recorder.giftList.items.size(), 2);
    QCOMPARE(recorder.giftList.items.at(1).item_name, QStringLiteral("book"));
    // The second gift has no "period" in the reply, so the record keeps 0.
    QCOMPARE(recorder.giftList.items.at(1).period, 0);
    // 8589934593 is 2 to the power of 33 plus 1; cut to 32 bits it would be 1.
    QCOMPARE(recorder.target.item_id, 8589934593LL);
}

void tst_ScoreClient::pushRecords()
{
    // No request is made here: the records are converted straight from text. None of the three
    // texts has a "code", and Convert() must still return true, so the rule that a reply needs a
    // code does not apply to them.
    LS::GetScoreCardNotifyResp card;
    QVERIFY(LS::JSONValueConverter<LS::GetScoreCardNotifyResp>().Convert(
        QByteArray("{\"score_list\":[1,2,3000000000],\"item_url\":\"u\",\"curr_score\":5,"
                   "\"max_score\":9,\"item_name\":\"pen\",\"send_card_reason\":2}"),
        &card));
    QCOMPARE(card.score_list, (QVector<unsigned int>{1, 2, 3000000000u}));
    QCOMPARE(card.send_card_reason, 2);

    LS::GetGiftItemNotifyResp gift;
    QVERIFY(LS::JSONValueConverter<LS::GetGiftItemNotifyResp>().Convert(
        QByteArray("{\"uid\":\"12\",\"user_name\":\"Ann\",\"is_get_max_period_gift\":true}"),
        &gift));
    // This uid is sent as text, the one in the next record as a number; both forms must convert.
    QCOMPARE(gift.uid, 12u);
    QVERIFY(gift.is_get_max_period_gift);

    LS::FinishedChooseGiftNotifyResp chosen;
    QVERIFY(LS::JSONValueConverter<LS::FinishedChooseGiftNotifyResp>().Convert(
        QByteArray("{\"uid\":12,\"gift_name\":\"book\"}"), &chosen));
    QCOMPARE(chosen.gift_name, QStringLiteral("book"));
}

// Runs the tests under a QCoreApplication, which provides the event loop without needing a
// display. The moc output is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(tst_ScoreClient)
#include "tst_scoreclient.moc"
