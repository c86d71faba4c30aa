/*
 * Exercises a session's background services against a scripted HTTP service on this machine: token
 * renewal, clock calibration, wake detection and the network listener. The service must be running
 * before the client is pointed at its address, and the network thread starts after both. A test
 * scripts an answer on the keepalive route, triggers the client directly, and then polls, since
 * answers arrive asynchronously. The login, the calibrator and the network manager are reached
 * through static accessors and outlive a single test. Cleanup drops the login, routes and recorded
 * requests, while the calibration state carries over, so the calibration tests set it themselves.
 */
#include "MainWindow/TokenKeeper/AppStatusListener.h"
#include "MainWindow/TokenKeeper/NetStatusListener.h"
#include "MainWindow/TokenKeeper/TokenKeeper.h"

#include "Common/TimeCalibrator.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "UserConfig.h"

#include "../../Http/ServiceHostSetup.h"
#include "LocalService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using LS::Test::LocalService;
using LS::Test::ScriptedReply;

namespace {
const QString kKeepAlive = QStringLiteral("/api/v1/user/keepalive");
constexpr int kWait = 10000;
} // namespace

namespace {

// A wall clock the test sets.
class SteppedClockListener : public LS::AppStatusListenerMac
{
public:
    SteppedClockListener() : LS::AppStatusListenerMac(nullptr) {}
    quint32 now = 0;

    // The slot is called by name through the meta-object, so renaming it would still compile. In
    // the same thread the call is direct, which lets callers count signals as soon as tick
    // returns.
    void tick(quint32 time)
    {
        now = time;
        QMetaObject::invokeMethod(this, "onTimeout");
    }

protected:
    quint32 currentTime() const override { return now; }
};

// A Qt message handler is a plain function and cannot capture anything, so the collected text has
// to live at file scope.
QStringList g_warnings;

void CollectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

// Emits the manager's own signal, so listeners react as if the state had changed. The tests
// compare right afterwards and rely on receivers having run before the emit returns.
void ReportNetwork(LS::GlobalNetworkManager::HttpState state)
{
    emit LS::GlobalNetworkManager::GetInstance()->netWorkStateChanged(state);
}

} // namespace

class tst_SessionServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keepAliveIntervals();
    void keepAliveRenewsToken();
    void keepAliveKeepsTokenOnBadAnswer_data();
    void keepAliveKeepsTokenOnBadAnswer();
    void keepAliveIgnoredWhenLoggedOut();
    void calibration_data();
    void calibration();
    void calibrationTolerance_data();
    void calibrationTolerance();
    void calibrationLostOnTransportError();
    void wakeFromClockJump_data();
    void wakeFromClockJump();
    void listenerRunsOnceWhenNetworkReturns();
    void listenerForwardsFatalErrors();

private:
    LS::UserConfig *logIn();
    QList<LS::Test::RecordedRequest> keepAlives() const;

    LocalService m_service;
    // A member, so that the directory handed to pointClientAt exists until the test object goes.
    QTemporaryDir m_resources;
};

void tst_SessionServices::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(LS::Test::pointClientAt(m_service.baseUrl(), m_resources.path()));
    LS::GlobalNetworkManager::GetInstance()->startThread();
}

void tst_SessionServices::cleanupTestCase()
{
    LS::GlobalNetworkManager::GetInstance()->exitThread();
}

// Runs after every data row too, so a route scripted for one row cannot answer the next.
void tst_SessionServices::cleanup()
{
    LS::UserConfig::Destroy();
    m_service.clearRoutes();
    m_service.clearRequests();
}

// keepAliveRenewsToken expects this uid and this first token in the request headers, so the values
// must change together.
LS::UserConfig *tst_SessionServices::logIn()
{
    LS::UserConfig *user = LS::UserConfig::Create(QStringLiteral("13800000001"));
    user->SetUid(10001);
    user->SetToken(QStringLiteral("first-token"));
    return user;
}

QList<LS::Test::RecordedRequest> tst_SessionServices::keepAlives() const
{
    QList<LS::Test::RecordedRequest> result;
    const auto all = m_service.requests();
    for (const auto &request : all) {
        if (request.path == kKeepAlive)
            result << request;
    }
    return result;
}

// Reads the timer's settings instead of waiting for it: 300000 ms, five minutes, in the normal
// state and 2000 ms while the network is down.
void tst_SessionServices::keepAliveIntervals()
{
    logIn();
    LS::TokenKeeper keeper(nullptr);
    // The timer is found as a child object of the keeper, so the test depends on that parenthood.
    auto timer = keeper.findChild<QTimer *>();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 300000);
    QVERIFY(!timer->isActive());
    keeper.start();
    QVERIFY(timer->isActive());

    ReportNetwork(LS::GlobalNetworkManager::NetworkDown);
    QCOMPARE(timer->interval(), 2000);
    QVERIFY(timer->isActive());
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(timer->interval(), 300000);

    // A change of network state restarts a stopped keeper while somebody is logged in.
    keeper.stop();
    ReportNetwork(LS::GlobalNetworkManager::NetworkDown);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 2000);

    // Stop first, then end the login: with nobody logged in, the next state change must leave the
    // timer stopped.
    keeper.stop();
    LS::UserConfig::Destroy();
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QVERIFY(!timer->isActive());
}

void tst_SessionServices::keepAliveRenewsToken()
{
    logIn();
    m_service.addRoute(QStringLiteral("POST"), kKeepAlive,
                       ScriptedReply::json("{\"code\":0,\"token\":\"second-token\"}"));
    LS::TokenKeeper keeper(nullptr);
    // Calling the slot directly stands in for the five-minute timer.
    keeper.slotTimeout();
    QTRY_COMPARE_WITH_TIMEOUT(LS::UserConfig::Get()->GetToken(), QStringLiteral("second-token"),
                              kWait);

    // Sent only after the new token is stored; a request sent earlier would still carry the first
    // token.
    keeper.slotTimeout();
    QList<LS::Test::RecordedRequest> requests;
    // The list is assigned inside the polled condition, so the checks below look at the same
    // snapshot that reached two requests.
    QTRY_VERIFY_WITH_TIMEOUT((requests = keepAlives()).size() == 2, kWait);
    QCOMPARE(requests.at(0).header("ls-token"), QByteArray("first-token"));
    QCOMPARE(requests.at(1).header("ls-token"), QByteArray("second-token"));
    QCOMPARE(requests.at(1).header("ls-uid"), QByteArray("10001"));
    const QJsonObject body{{QStringLiteral("uid"), 10001}};
    QCOMPARE(QJsonDocument::fromJson(requests.at(1).body).object(), body);
}

// Each answer reports success with code 0 but has no usable token string, so the code alone must
// not lead to a stored token.
void tst_SessionServices::keepAliveKeepsTokenOnBadAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("null") << QByteArray(R"({"code":0,"token":null})");
    QTest::newRow("number") << QByteArray(R"({"code":0,"token":12})");
    QTest::newRow("empty") << QByteArray(R"({"code":0,"token":""})");
    QTest::newRow("object") << QByteArray(R"({"code":0,"token":{"t":"x"}})");
}

// An unchanged token proves nothing until the answer has been handled. The warning containing
// "kept" marks that moment, so the test waits for it before comparing.
void tst_SessionServices::keepAliveKeepsTokenOnBadAnswer()
{
    QFETCH(QByteArray, answer);
    logIn();
    m_service.addRoute(QStringLiteral("POST"), kKeepAlive, ScriptedReply::json(answer));
    LS::TokenKeeper keeper(nullptr);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    keeper.slotTimeout();
    const bool warned = QTest::qWaitFor(
        [] { return g_warnings.join(QLatin1Char('\n')).contains(QLatin1String("kept")); }, kWait);
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the collector installed for later tests.
    qInstallMessageHandler(previous);
    QCOMPARE(LS::UserConfig::Get()->GetToken(), QStringLiteral("first-token"));
    QVERIFY(warned);
}

void tst_SessionServices::keepAliveIgnoredWhenLoggedOut()
{
    LS::TokenKeeper keeper(nullptr);
    keeper.slotTimeout();
    // A request that must not happen cannot be polled for; the pause gives a wrongly sent one time
    // to arrive.
    QTest::qWait(200);
    QCOMPARE(keepAlives().size(), 0);
}

void tst_SessionServices::calibration_data()
{
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<bool>("calibrated");
    // The client counts whole seconds when the answer arrives, which may be a second
    // after the service stamped it: the rows stay that far off the tolerance of 5 s.
    QTest::newRow("3 s ahead") << qint64(3) << false;
    // With an answer handled one second late, 3 becomes 2 and stays within 5, while 8 becomes 7
    // and stays beyond it.
    QTest::newRow("8 s ahead") << qint64(8) << true;
    QTest::newRow("an hour behind") << qint64(-3600) << true;
}

void tst_SessionServices::calibration()
{
    QFETCH(qint64, ahead);
    QFETCH(bool, calibrated);

    logIn();
    LS::TimeCalibrator *calibrator = LS::TimeCalibrator::getInstance();
    m_service.addHandler(
        QStringLiteral("POST"), kKeepAlive, [ahead](const LS::Test::RecordedRequest &) {
            // Computed for each request, so the time spent before the request arrives does not eat
            // into the offset.
            const qint64 serverNow = QDateTime::currentSecsSinceEpoch() + ahead;
            return ScriptedReply::json(QByteArrayLiteral("{\"code\":0,\"server_now_ts\":") +
                                       QByteArray::number(serverNow) + '}');
        });
    // Flip the state first so that the answer visibly sets it.
    calibrator->calibrateLocalTimeByServerTime(QDateTime::currentSecsSinceEpoch() +
                                               (calibrated ? 0 : 100));
    // For the 3 s row the preset offset of 100 made the state true, so seeing false shows that the
    // answer arrived. The other rows start from an offset of 0, which is false.
    calibrator->calibrate();
    QTRY_COMPARE_WITH_TIMEOUT(calibrator->isCalibrated(), calibrated, kWait);

    const qint64 shift = LS::TimeCalibrator::currentDateTime().secsTo(
        LS::TimeCalibrator::calibratedCurrentDateTime());
    // A calibrated clock shifts by the server's offset, give or take a second of rounding. Within
    // the tolerance the offset is not applied at all: 3 s ahead still gives a shift near 0.
    if (calibrated)
        QVERIFY2(qAbs(shift - ahead) <= 1, qPrintable(QString::number(shift)));
    else
        QVERIFY(qAbs(shift) <= 1);
    // The calibrated time is expressed in UTC+8, an offset of 28800 seconds, calibrated or not.
    QCOMPARE(LS::TimeCalibrator::calibratedCurrentDateTime().offsetFromUtc(), 8 * 3600);

    // A server time of 0 or less leaves the state alone.
    for (qint64 bad : {qint64(0), qint64(-5)}) {
        calibrator->calibrateLocalTimeByServerTime(bad);
        QCOMPARE(calibrator->isCalibrated(), calibrated);
    }
}

// These rows sit exactly on the edge, which is possible because the calibrator is called directly
// with no network delay. An offset of 5 s either way is tolerated and 6 s is not.
void tst_SessionServices::calibrationTolerance_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("calibrated");
    QTest::newRow("5 s ahead") << qint64(5) << false;
    QTest::newRow("6 s ahead") << qint64(6) << true;
    QTest::newRow("5 s behind") << qint64(-5) << false;
    QTest::newRow("6 s behind") << qint64(-6) << true;
}

void tst_SessionServices::calibrationTolerance()
{
    QFETCH(qint64, offset);
    QFETCH(bool, calibrated);
    LS::TimeCalibrator *calibrator = LS::TimeCalibrator::getInstance();
    // Taken again when the clock passed into the next second meanwhile.
    qint64 now = 0;
    // If the second rolled over between reading the clock and the call, an offset of 6 would be
    // measured as 5 and give the wrong state.
    do {
        now = QDateTime::currentSecsSinceEpoch();
        calibrator->calibrateLocalTimeByServerTime(now + offset);
    } while (QDateTime::currentSecsSinceEpoch() != now);
    QCOMPARE(calibrator->isCalibrated(), calibrated);
}

void tst_SessionServices::calibrationLostOnTransportError()
{
    logIn();
    LS::TimeCalibrator *calibrator = LS::TimeCalibrator::getInstance();
    // 600 s is far beyond the tolerance, so the state is certainly true before the request. A
    // dropped connection then resets it, unlike a server time of 0 or less, which leaves it as it
    // was.
    calibrator->calibrateLocalTimeByServerTime(QDateTime::currentSecsSinceEpoch() + 600);
    QVERIFY(calibrator->isCalibrated());
    ScriptedReply drop;
    drop.dropConnection = true;
    m_service.addRoute(QStringLiteral("POST"), kKeepAlive, drop);
    calibrator->calibrate();
    QTRY_VERIFY_WITH_TIMEOUT(!calibrator->isCalibrated(), kWait);
}

// A resume is reported for a forward jump of more than 180 s or for any step back; 180 s exactly
// is still a normal tick.
void tst_SessionServices::wakeFromClockJump_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("second");
    QTest::addColumn<int>("resumes");
    const quint32 base = 1700000000;
    QTest::newRow("normal tick") << base << base + 2 << 0;
    QTest::newRow("forward 180 s") << base << base + 180 << 0;
    QTest::newRow("forward 181 s") << base << base + 181 << 1;
    // In quint32 arithmetic the second time minus the first is 4294967295 here, not minus 1, so a
    // step back needs care in the comparison.
    QTest::newRow("back 1 s") << base << base - 1 << 1;
    QTest::newRow("same second") << base << base << 0;
}

void tst_SessionServices::wakeFromClockJump()
{
    QFETCH(quint32, first);
    QFETCH(quint32, second);
    QFETCH(int, resumes);

    SteppedClockListener listener;
    QSignalSpy spy(&listener, &LS::AppStatusListener::systemResume);
    listener.tick(first); // the first tick only records the time
    QCOMPARE(spy.count(), 0);
    listener.tick(second);
    QCOMPARE(spy.count(), resumes);
}

void tst_SessionServices::listenerRunsOnceWhenNetworkReturns()
{
    int runs = 0;
    LS::NetStatusListener listener([&runs] { ++runs; }, nullptr);

    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(runs, 0); // not armed

    // Arming is a state and not a count: two calls still give one run. Going down does not use it
    // up, and the first return of the network does.
    listener.listen();
    listener.listen();
    ReportNetwork(LS::GlobalNetworkManager::NetworkDown);
    QCOMPARE(runs, 0);
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(runs, 1);
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(runs, 1);

    // An action that arms the listener again is disarmed after it ran.
    LS::NetStatusListener *self = nullptr;
    // The action needs the listener, which does not exist until its constructor has taken the
    // action. The pointer is therefore captured by reference and set before the listener is armed.
    int rearmRuns = 0;
    LS::NetStatusListener rearming(
        [&] {
            ++rearmRuns;
            self->listen();
        },
        nullptr);
    self = &rearming;
    rearming.listen();
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(rearmRuns, 1);

    // No action is fine.
    LS::NetStatusListener empty({}, nullptr);
    // Nothing is compared afterwards; the check is that the report returns normally.
    empty.listen();
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
}

// The listener is never armed here, so errors are passed on whether or not somebody is waiting for
// the network.
void tst_SessionServices::listenerForwardsFatalErrors()
{
    LS::NetStatusListener listener({}, nullptr);
    QSignalSpy spy(&listener, &LS::NetStatusListener::httpFatalErrorOccurred);
    emit LS::GlobalNetworkManager::GetInstance()->httpFatalErrorOccurred();
    QCOMPARE(spy.count(), 1);
}

QTEST_GUILESS_MAIN(tst_SessionServices)

#include "tst_sessionservices.moc"
