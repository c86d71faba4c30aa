// The room-service clients against the local service: the entry request without
// user headers, reading the answer envelope, failures, the three further requests,
// and the blocking libcurl client.

#include "Http/Global/HttpRoomServiceErrorCode.h"
#include "Http/Room/CHttpRoomService.h"
#include "Http/Room/QtHttpRoomService.h"

#include "ServiceClientFixture.h"

#include "LocalServiceThread.h"
#include "SystemInfo.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <future>

using namespace ServiceClientTest;
using LS::QtHttpRoomService;

// QSignalSpy stores signal arguments as QVariant, and value<>() takes them out again below; both
// need these pointer types declared to the metatype system, at global scope.
Q_DECLARE_METATYPE(QSharedPointer<LS::ConnectRoomResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::CreateRoomResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::DestroyRoomResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::RoomStatusResponse>)

namespace {

// Global because a Qt message handler is a plain function pointer and carries no object to write
// to. connectRequest() clears it before each run.
QStringList g_log;

// Keeps the text of a message and drops its type and source position. Nothing is printed while it
// is installed, as it takes the place of the printing handler.
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
}

} // namespace

// The tests of QtHttpRoomService share one pattern: script a reply for a path, attach the spies,
// make the call, then let the event loop run until a signal arrives. A slot ending in _data fills
// the table for the test of the same name, which Qt Test then runs once per row.
class tst_RoomClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void connectRequest_data();
    void connectRequest();
    void connectAnswers_data();
    void connectAnswers();
    void connectFailures_data();
    void connectFailures();
    void furtherRequests();
    void blockingClient_data();
    void blockingClient();

private:
    Fixture m_fixture;
};

void tst_RoomClient::initTestCase()
{
    // Must come before the first QSignalSpy on these signals: the spy looks up the argument types
    // in its constructor and cannot store a type it does not know.
    qRegisterMetaType<QSharedPointer<LS::ConnectRoomResponse>>();
    qRegisterMetaType<QSharedPointer<LS::CreateRoomResponse>>();
    qRegisterMetaType<QSharedPointer<LS::DestroyRoomResponse>>();
    qRegisterMetaType<QSharedPointer<LS::RoomStatusResponse>>();
    qRegisterMetaType<LS::CourseMode>();
    QVERIFY(m_fixture.start());
    Fixture::logIn();
}

void tst_RoomClient::init()
{
    // Qt Test calls init() before each data row too, so the reset falls between rows that script
    // different replies for the same path.
    m_fixture.reset();
}

void tst_RoomClient::connectRequest_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("nobody logged in") << false;
    QTest::newRow("a logged-in user") << true;
}

// The room's data is for the logged-in user alone: the request carries the session, as every
// other service request does.
void tst_RoomClient::connectRequest()
{
    QFETCH(bool, loggedIn);
    if (!loggedIn)
        LS::UserConfig::Destroy();
    // Runs on any way out, including the early return of a failing QCOMPARE or QVERIFY, so the
    // tests after the "nobody logged in" row have a user again.
    const auto logInAgain = qScopeGuard([] { Fixture::logIn(); });
    // The room's data may hold a ticket into the room.
    m_fixture.service.addRoute(
        QStringLiteral("POST"), QStringLiteral("/connectRoom"),
        jsonReply(R"({"code":0,"data":"{\"role\":6,\"room_token\":\"ticket-0123\"}"})"));
    QtHttpRoomService client;
    QSignalSpy answers(&client, &QtHttpRoomService::signal_connectRoomResponse);
    LS::ConnectRoomRequest request;
    request.room_id = 50001;
    request.uid = 10001;
    // The token and the course id are set although the expected body has a member for neither;
    // left unset, they could not show that they are kept out.
    request.token = QStringLiteral("secret-room-token");
    request.course_id = QStringLiteral("c1");
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    client.ConnectRoom(request);
    const RecordedRequest seen = m_fixture.take(QStringLiteral("/connectRoom"));
    // The answer may already be in by the time take() has returned the request. wait() reports
    // only signals that come after it is called, so the count is looked at first.
    QVERIFY(answers.count() == 1 || answers.wait(5000));
    qInstallMessageHandler(previous);

    QCOMPARE(seen.method, QStringLiteral("POST"));
    // The outer body must not be compact while the JSON text inside its "data" string must be.
    // Parsing would hide that difference, so the raw bytes are checked.
    QVERIFY(!isCompact(seen.body));
    QCOMPARE(seen.header("ls-uid"), loggedIn ? QByteArray("10001") : QByteArray());
    QCOMPARE(seen.header("ls-token"), loggedIn ? token() : QByteArray());
    QVERIFY(!seen.hasHeader("Content-Type") || seen.header("Content-Type") != "application/json");
    QCOMPARE(seen.header("Connection"), QByteArrayLiteral("close"));

    const QJsonObject body = bodyOf(seen);
    // keys() is sorted by name, so the order in this list is fixed. Comparing the whole list also
    // rules out any extra member.
    QCOMPARE(body.keys(), (QStringList{"data", "roomid", "uid"}));
    QCOMPARE(body.value("uid").toInt(), 10001);
    QCOMPARE(body.value("roomid").toInt(), 50001);
    QVERIFY(body.value("data").isString());
    const QByteArray dataText = body.value("data").toString().toUtf8();
    QVERIFY(isCompact(dataText));
    // Brand and model depend on the machine that runs the test, so the expected values come from
    // the same SystemInfo calls. Comparing objects leaves the order of the members open.
    const QJsonObject data{{"brand", QString::fromStdString(Base::SystemInfo::GetBrand())},
                           {"model", QString::fromStdString(Base::SystemInfo::GetModel())},
                           {"ver", "2.0.2.20"},
                           {"net_type", 5},
                           {"sys_type", 70}};
    QCOMPARE(QJsonDocument::fromJson(dataText).object(), data);

    // The token reaches neither the wire nor the log; nor do the session and the room's ticket.
    QVERIFY(!seen.body.contains("secret-room-token"));
    // With an empty log the loop below would pass without having checked anything.
    QVERIFY(!g_log.isEmpty());
    for (const QString &line : qAsConst(g_log)) {
        for (const char *secret : {"secret-room-token", "tok-10001", "ticket-0123"})
            QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
    }
}

void tst_RoomClient::connectAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("success");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("data");
    // True where the body is a JSON object. The code cannot tell: "no code" and "not json" both
    // end at -1, but the first takes the detail text for -1 and the second leaves the detail
    // empty.
    QTest::addColumn<bool>("hasDetail");

    QTest::newRow("accepted") << QByteArray(
                                     "{\"code\":0,\"success\":1,\"msg\":\"\",\"data\":\"abc\"}")
                              << 0 << 1 << ""
                              << "abc" << true;
    // The service's -10 and -11 both reach the caller as -3, with msg as sent. Other codes pass
    // unchanged, such as -6 in "refused".
    QTest::newRow("ten minutes early")
        << QByteArray("{\"code\":-10,\"success\":0,\"msg\":\"early\"}") << -3 << 0 << "early"
        << "" << true;
    QTest::newRow("thirty minutes early") << QByteArray("{\"code\":-11}") << -3 << 0 << ""
                                          << "" << true;
    QTest::newRow("refused") << QByteArray("{\"code\":-6,\"msg\":\"no\"}") << -6 << 0 << "no"
                             << "" << true;
    // A success of 1 does not make up for the missing code: the code becomes -1, while success and
    // data are still read.
    QTest::newRow("no code") << QByteArray("{\"success\":1,\"data\":\"x\"}") << -1 << 1 << ""
                             << "x" << true;
    QTest::newRow("data object is no text")
        << QByteArray("{\"code\":0,\"data\":{\"role\":9}}") << 0 << 0 << ""
        << "" << true;
    QTest::newRow("array") << QByteArray("[1]") << -1 << 0 << ""
                           << "" << false;
    QTest::newRow("not json") << QByteArray("<html>") << -1 << 0 << ""
                              << "" << false;
}

void tst_RoomClient::connectAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, hasDetail);

    m_fixture.service.addRoute(QStringLiteral("POST"), QStringLiteral("/connectRoom"),
                               jsonReply(body));
    QtHttpRoomService client;
    QSignalSpy answers(&client, &QtHttpRoomService::signal_connectRoomResponse);
    QSignalSpy failures(&client, &QtHttpRoomService::signal_connectRoomNetError);
    LS::ConnectRoomRequest request;
    // The answer holds no course mode. The client hands the request's mode back as the second
    // signal argument, which is checked below.
    request.course_mode = LS::CourseModeThirtyMinutes;
    client.ConnectRoom(request);
    QVERIFY(answers.wait(kWaitMs));
    // An unreadable body with status 200 still comes through the response signal. The error signal
    // is for HTTP error statuses and broken connections, as connectFailures() shows.
    QCOMPARE(failures.count(), 0);
    const auto response = answers.first().at(0).value<QSharedPointer<LS::ConnectRoomResponse>>();
    QCOMPARE(answers.first().at(1).value<LS::CourseMode>(), LS::CourseModeThirtyMinutes);
    QTEST(response->code, "code");
    QTEST(response->success, "success");
    QTEST(response->msg, "msg");
    QTEST(response->data, "data");
    // The detail belongs to the code after mapping: a body with -10 must give the text for -3.
    QCOMPARE(response->detail,
             hasDetail ? LS::HttpRoomServiceErrorCode::GetErrorCodeDetail(response->code)
                       : QString());
}

void tst_RoomClient::connectFailures_data()
{
    QTest::addColumn<int>("status"); // 0 drops the connection
    QTest::newRow("status 500") << 500;
    QTest::newRow("status 404") << 404;
    QTest::newRow("dropped") << 0;
}

void tst_RoomClient::connectFailures()
{
    QFETCH(int, status);
    // The 500 and 404 replies carry a body that would be accepted with status 200, so the status
    // has to decide before the body does.
    m_fixture.service.addRoute(QStringLiteral("POST"), QStringLiteral("/connectRoom"),
                               status ? jsonReply("{\"code\":0,\"data\":\"abc\"}", status)
                                      : dropped());
    QtHttpRoomService client;
    QSignalSpy answers(&client, &QtHttpRoomService::signal_connectRoomResponse);
    QSignalSpy failures(&client, &QtHttpRoomService::signal_connectRoomNetError);
    client.ConnectRoom(LS::ConnectRoomRequest());
    QVERIFY(failures.wait(kWaitMs));
    QCOMPARE(answers.count(), 0);
    // The first signal argument is nonzero for the dropped connection and 0 for the statuses 500
    // and 404.
    QCOMPARE(failures.first().at(0).toInt() != 0, status == 0);
}

void tst_RoomClient::furtherRequests()
{
    m_fixture.service.addRoute(QStringLiteral("POST"), QStringLiteral("/createRoom"),
                               jsonReply("{\"code\":0,\"success\":1,\"roomid\":50009}"));
    m_fixture.service.addRoute(QStringLiteral("POST"), QStringLiteral("/destroyRoom"),
                               jsonReply("{\"code\":-2,\"msg\":\"gone\"}"));
    // Here "data" is an object, not a string as in the connect answer. The second uid is above
    // 2147483647, the largest signed 32-bit value, so the list must be read as unsigned.
    m_fixture.service.addRoute(
        QStringLiteral("POST"), QStringLiteral("/getRoomInfo"),
        jsonReply("{\"code\":0,\"data\":{\"status\":1,\"uids\":[10001,3000000000]}}"));
    QtHttpRoomService client;
    QSignalSpy created(&client, &QtHttpRoomService::signal_createRoomResponse);
    QSignalSpy destroyed(&client, &QtHttpRoomService::signal_destroyRoomResponse);
    QSignalSpy status(&client, &QtHttpRoomService::signal_getRoomStatusResponse);

    // The braces fill the request in member order: tid 7, uid 8, then the order id.
    client.CreateRoom({7, 8, QStringLiteral("order-1")});
    QCOMPARE(bodyOf(m_fixture.take(QStringLiteral("/createRoom"))),
             (QJsonObject{{"tid", 7}, {"uid", 8}, {"orderid", "order-1"}}));
    client.DestroyRoom({50009});
    QCOMPARE(bodyOf(m_fixture.take(QStringLiteral("/destroyRoom"))),
             (QJsonObject{{"roomid", 50009}}));
    client.GetRoomStatus({50009});
    QCOMPARE(bodyOf(m_fixture.take(QStringLiteral("/getRoomInfo"))),
             (QJsonObject{{"roomid", 50009}}));

    // The three replies may come in any order, so the test waits for their total.
    QTRY_COMPARE_WITH_TIMEOUT(created.count() + destroyed.count() + status.count(), 3, kWaitMs);
    QCOMPARE(created.first().first().value<QSharedPointer<LS::CreateRoomResponse>>()->roomid,
             50009);
    const auto gone = destroyed.first().first().value<QSharedPointer<LS::DestroyRoomResponse>>();
    QCOMPARE(gone->code, -2);
    QCOMPARE(gone->detail, LS::HttpRoomServiceErrorCode::GetErrorCodeDetail(-2));
    const auto info = status.first().first().value<QSharedPointer<LS::RoomStatusResponse>>();
    QCOMPARE(info->status, 1);
    QCOMPARE(info->uids, (QVector<unsigned int>{10001, 3000000000u}));
}

void tst_RoomClient::blockingClient_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("result"); // a result beginning "DEMO:" is matched by its start

    // This client judges the answer by "statusCode", where the Qt client reads "code". Success may
    // be true, as here, or 1, as in the next row.
    QTest::newRow("accepted, text data")
        << QByteArray("{\"statusCode\":0,\"success\":true,\"msg\":\"\",\"data\":\"room-data\"}")
        << 200 << "room-data";
    // Text data is returned as it stands; an object is returned as compact JSON text.
    QTest::newRow("accepted, object data")
        << QByteArray("{\"statusCode\":0,\"success\":1,\"data\":{\"roomid\":5}}") << 200
        << "{\"roomid\":5}";
    QTest::newRow("refused") << QByteArray("{\"statusCode\":3,\"success\":false,\"msg\":\"full\"}")
                             << 200 << "DEMO: refused, statusCode 3: full";
    QTest::newRow("not json") << QByteArray("<html>") << 200 << "DEMO: unreadable answer";
    QTest::newRow("status 500") << QByteArray("{}") << 500 << "DEMO: HTTP status 500";
}

void tst_RoomClient::blockingClient()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, result);

    // The client blocks its thread, so the service runs on one of its own.
    LS::Test::LocalServiceThread server;
    QVERIFY(server.startAndWait() != 0);
    server.service()->addRoute(QStringLiteral("POST"), QStringLiteral("/connectRoom"),
                               ScriptedReply::json(answer, status));
    LS::CHttpRoomService client(server.baseUrl().toStdString());
    // The last argument is JSON text and must arrive as a string inside "data", not as a nested
    // object.
    const std::string text = client.ConnectRoom(50001, 10001, "{\"brand\":\"x\"}");
    QCOMPARE(QString::fromStdString(text), result);
    // Result and failure share one return value, so IsFailure() has to tell them apart by the text
    // alone.
    QCOMPARE(LS::CHttpRoomService::IsFailure(text), result.startsWith(QLatin1String("DEMO:")));

    const QList<RecordedRequest> seen = server.service()->requests();
    // One call makes one request, also in the refused and status 500 rows: the client does not try
    // again.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(bodyOf(seen.first()),
             (QJsonObject{{"uid", 10001}, {"roomid", 50001}, {"data", "{\"brand\":\"x\"}"}}));
    server.stopAndWait();
}

QTEST_GUILESS_MAIN(tst_RoomClient)
#include "tst_roomclient.moc"
