// The login, verification-code and profile clients and the usage events, against
// the local user service.

#include "LocalService.h"
#include "ServiceHostSetup.h"
#include "UserServiceRoutes.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/TimeCalibrator.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Login/LoginHttpHelper.h"
#include "Http/Login/VerifyHttpHelper.h"
#include "Http/Statistic/Statistic.h"
#include "Http/User/AvatarSettingHttpHelper.h"
#include "LoginWindow/LoginVerifyData.h"
#include "UserConfig.h"

#include "Base/Locale.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace LS;
using LS::Test::LocalService;
using LS::Test::RecordedRequest;
using LS::Test::ScriptedReply;

namespace {

// Upper limit in milliseconds for one wait; a wait ends as soon as its signal arrives.
const int kWait = 10000;
// Phone of the first demo account, which is why the tests pair it with demoAccounts().first().
const QString kTeacher = QStringLiteral("13800000001");

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList g_log;

// While installed it replaces the normal output, so messages are collected here instead of
// printed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

// A body that is not a JSON object gives an empty object. Lookups in it then yield empty strings
// or 0, so a malformed request fails in the comparison that follows.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A classroom with a course, as the launcher opens it.
class OpenClassroom : public ClassroomWindow
{
public:
    // Sets the inherited course directly, which is what statistic() needs to act as if a class
    // were open.
    explicit OpenClassroom(const CourseInfo &course) { m_courseInfo = course; }
};

} // namespace

// These declarations let the types travel in a QVariant, as spy arguments and as test data
// columns.
Q_DECLARE_METATYPE(LS::LoginResponse)
Q_DECLARE_METATYPE(LS::VerifyCodeLoginResponse)
Q_DECLARE_METATYPE(LS::Test::ScriptedReply)

class tst_UserService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void passwordLogin_data();
    void passwordLogin();
    void loginRequestForm();
    void loginFailure_data();
    void loginFailure();
    void readLoginResponse_data();
    void readLoginResponse();

    void fetchCode_data();
    void fetchCode();
    void codeFlow();
    void codeLoginFailure();
    void secretsMasked();

    void uploadAvatar_data();
    void uploadAvatar();
    void updateNickName();
    void fetchUserInfo_data();
    void fetchUserInfo();
    void profileNeedsSession();
    void keepAliveClock();
    void sessionsOutliveRestart();

    void statistic_data();
    void statistic();

private:
    // Returns a path without host, for example /api/v1/user/login. The same text serves to replace
    // a route and to find its recorded requests.
    QString userUrl(const char *command) const
    {
        return QStringLiteral("/api/v1/user/") + QLatin1String(command);
    }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    LoginResponse logIn(const QString &phone, const QString &password);

    LocalService m_service;
    QTemporaryDir m_resources;
};

void tst_UserService::initTestCase()
{
    // Registration at run time is needed for signals that cross threads in queued connections and
    // for QSignalSpy to record their arguments.
    qRegisterMetaType<LS::LoginResponse>();
    qRegisterMetaType<LS::VerifyCodeLoginResponse>();
    qRegisterMetaType<QSharedPointer<LS::UploadAvatarResponse>>();
    qRegisterMetaType<QSharedPointer<LS::UpdateNickResponse>>();
    qRegisterMetaType<QSharedPointer<LS::UserInfoResponse>>();
    QVERIFY(m_service.start());
    // Needs the started service, because its base URL goes into the client's settings. The network
    // thread starts last, after the hosts and the message texts are set up.
    QVERIFY(Test::pointClientAt(m_service.baseUrl(), m_resources.path()));
    Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    GlobalNetworkManager::GetInstance()->startThread();
}

void tst_UserService::cleanupTestCase()
{
    GlobalNetworkManager::GetInstance()->exitThread();
}

// Runs before each test and each data row. It drops the login, replaces scripted replies with the
// regular routes and empties the request record, so counts start at zero. Registering without a
// store also starts with no sessions; secretsMasked relies on a fresh start too, as it asks for a
// code for the same phone as codeFlow.
void tst_UserService::init()
{
    UserConfig::Destroy();
    m_service.clearRoutes();
    Test::registerUserServiceRoutes(m_service);
    m_service.clearRequests();
}

// Matches the exact path whatever the method, and keeps the recorded order, so first() and last()
// in the tests mean the earliest and latest request.
QList<RecordedRequest> tst_UserService::requestsTo(const QString &path) const
{
    QList<RecordedRequest> result;
    const auto requests = m_service.requests();
    for (const RecordedRequest &request : requests) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

// Turns the asynchronous login into a blocking call. It listens for the response signal alone: a
// network failure uses up the full wait and gives a default LoginResponse. Tests that need a
// session compare the returned code with 0 first.
LoginResponse tst_UserService::logIn(const QString &phone, const QString &password)
{
    LoginHttpHelper helper;
    QSignalSpy answered(&helper, &LoginHttpHelper::signal_loginResponse);
    LoginData data;
    helper.Login(data.populate(phone, password, false));
    if (!answered.wait(kWait))
        return LoginResponse();
    const auto response = answered.first().first().value<LoginResponse>();
    // Storing the answer as the current user is what gives later requests their ls-uid and
    // ls-token headers. A refused login leaves the user config as it was.
    if (response.code == 0)
        UserConfig::Configure(response);
    return response;
}

// alreadyEncoded tells the client whether the text still has to be hashed. "123456" is sent as its
// MD5 when false and unchanged when true, which is why the same text succeeds in the first row and
// gets 11 in the last.
void tst_UserService::passwordLogin_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("alreadyEncoded");
    QTest::addColumn<int>("code");

    const Test::DemoAccount teacher = Test::demoAccounts().first();
    QTest::newRow("typed password") << kTeacher << QStringLiteral("123456") << false << 0;
    QTest::newRow("service form") << kTeacher << Test::servicePasswordForm(teacher) << true << 0;
    QTest::newRow("wrong password") << kTeacher << QStringLiteral("654321") << false << 11;
    QTest::newRow("unknown account")
        << QStringLiteral("13999999999") << QStringLiteral("123456") << false << 12;
    // The digest is sent; a form the service never handed out is refused.
    QTest::newRow("plain sent as encoded") << kTeacher << QStringLiteral("123456") << true << 11;
}

void tst_UserService::passwordLogin()
{
    QFETCH(QString, phone);
    QFETCH(QString, password);
    QFETCH(bool, alreadyEncoded);
    QFETCH(int, code);

    LoginHttpHelper helper;
    QSignalSpy answered(&helper, &LoginHttpHelper::signal_loginResponse);
    QSignalSpy failed(&helper, &LoginHttpHelper::signal_loginNetworkError);
    LoginData data;
    helper.Login(data.populate(phone, password, alreadyEncoded));
    // Refusals such as 11 and 12 are answers of the service, so they arrive through the response
    // signal too. The network error signal has to stay silent in all rows.
    QVERIFY(answered.wait(kWait));
    QCOMPARE(failed.count(), 0);
    const auto response = answered.first().first().value<LoginResponse>();
    QCOMPARE(response.code, code);
    // A refused login must not hand out a token; the profile checks below apply to successful
    // rows.
    if (code != 0) {
        QVERIFY(response.token.isEmpty());
        return;
    }
    QCOMPARE(response.uid, 10001u);
    QCOMPARE(response.phoneno, kTeacher);
    QVERIFY(!response.token.isEmpty());
    QCOMPARE(response.nick_name, QStringLiteral("\u738b\u8001\u5e08"));
    QCOMPARE(response.biz_role, 1);
    QCOMPARE(response.monitor, 0);
}

void tst_UserService::loginRequestForm()
{
    // Even while somebody is logged in, the login requests carry no uid or token.
    QCOMPARE(logIn(kTeacher, QStringLiteral("123456")).code, 0);
    QVERIFY(UserConfig::Get());
    // Forgets the login that set up the session, so the count of one below concerns the second
    // login and also shows that a success is not repeated.
    m_service.clearRequests();
    logIn(kTeacher, QStringLiteral("123456"));

    const auto requests = requestsTo(userUrl("login"));
    QCOMPARE(requests.size(), 1);
    const RecordedRequest &request = requests.first();
    QCOMPARE(request.method, QStringLiteral("POST"));
    QVERIFY(!request.hasHeader("ls-uid"));
    QVERIFY(!request.hasHeader("ls-token"));
    QCOMPARE(request.header("Connection"), QByteArray("close"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // The body has to be compact JSON. The check covers the values as well, which works because
    // none of the values sent here contains a space.
    QVERIFY(!request.body.contains(' ') && !request.body.contains('\n'));
    const QJsonObject body = bodyOf(request);
    QCOMPARE(body.value(QLatin1String("phone")).toString(), kTeacher);
    QCOMPARE(
        body.value(QLatin1String("pwd")).toString(),
        QString::fromLatin1(QCryptographicHash::hash("123456", QCryptographicHash::Md5).toHex()));
    QCOMPARE(body.value(QLatin1String("ver")).toString(), QStringLiteral("2.0.2.20"));
    // ctype is sent as text. toString() on a JSON number would give an empty string and fail here.
    QCOMPARE(body.value(QLatin1String("ctype")).toString(), QStringLiteral("70"));
}

void tst_UserService::loginFailure_data()
{
    QTest::addColumn<ScriptedReply>("failure");
    QTest::addColumn<int>("code");

    ScriptedReply dropped;
    dropped.dropConnection = true;
    QTest::newRow("connection dropped") << dropped << 52; // libcurl: empty reply
    // The body claims success, but the HTTP status decides: the client must report 401 without
    // trusting code 0.
    QTest::newRow("session refused") << ScriptedReply::json(R"({"code":0})", 401) << 401;
    QTest::newRow("server error") << ScriptedReply::text("oops", 500) << 500;
}

void tst_UserService::loginFailure()
{
    QFETCH(ScriptedReply, failure);
    QFETCH(int, code);

    // Replaces the regular login route that init() registered.
    m_service.addRoute(QStringLiteral("POST"), userUrl("login"), failure);
    LoginHttpHelper helper;
    QSignalSpy answered(&helper, &LoginHttpHelper::signal_loginResponse);
    QSignalSpy failed(&helper, &LoginHttpHelper::signal_loginNetworkError);
    LoginData data;
    data.populate(kTeacher, QStringLiteral("123456"), false);

    // The first failure of the object is retried once, silently.
    helper.Login(data);
    QVERIFY(failed.wait(kWait));
    QCOMPARE(requestsTo(userUrl("login")).size(), 2);
    QCOMPARE(failed.first().at(0).toInt(), code);
    QVERIFY(!failed.first().at(1).toString().isEmpty());

    // A later login of the same object reports its first failure at once.
    helper.Login(data);
    QVERIFY(failed.wait(kWait));
    QCOMPARE(requestsTo(userUrl("login")).size(), 3);
    QCOMPARE(answered.count(), 0);
    // Leaves time for a late retry or a doubled signal to show before the final count of two.
    QTest::qWait(200);
    QCOMPARE(failed.count(), 2);
}

// Expected values for both login parsers. A missing or unusable code reads as -1, while another
// field of the wrong type falls back to 0 or empty without spoiling the rest.
void tst_UserService::readLoginResponse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("pwd");

    QTest::newRow("empty") << QByteArray() << -1 << 0u << QString() << QString();
    QTest::newRow("array") << QByteArray(R"([{"code":0}])") << -1 << 0u << QString() << QString();
    QTest::newRow("full") << QByteArray(R"({"code":0,"uid":7,"token":"t","pwd":"p"})") << 0 << 7u
                          << "t"
                          << "p";
    QTest::newRow("no uid") << QByteArray(R"({"code":0,"token":"t"})") << 0 << 0u << "t"
                            << QString();
    // 2147483648 is one more than the largest signed 32-bit integer, so it reads as 0 although the
    // uid field is unsigned.
    QTest::newRow("uid too large")
        << QByteArray(R"({"code":0,"uid":2147483648})") << 0 << 0u << QString() << QString();
    QTest::newRow("uid fraction") << QByteArray(R"({"code":0,"uid":7.5})") << 0 << 0u << QString()
                                  << QString();
    // A code that is not an integral number never reads as success.
    QTest::newRow("code as text") << QByteArray(R"({"code":"0","token":""})") << -1 << 0u
                                  << QString() << QString();
    // Cutting 0.25 down to an integer would give 0, which means success; it has to read as -1.
    QTest::newRow("code fraction")
        << QByteArray(R"({"code":0.25})") << -1 << 0u << QString() << QString();
    QTest::newRow("wrong types") << QByteArray(R"({"code":5,"token":12,"pwd":false})") << 5 << 0u
                                 << QString() << QString();
}

// Calls the parsers directly, with no request involved. The same body goes through both, because
// the two kinds of login must agree on the fields they share.
void tst_UserService::readLoginResponse()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(uint, uid);
    QFETCH(QString, token);
    QFETCH(QString, pwd);

    LoginHttpHelper helper;
    LoginResponse login;
    helper.ParseLoginResponse(body, login);
    VerifyCodeLoginResponse verify;
    helper.parseVerifyCodeResponse(body, verify);
    // The cast copies the LoginResponse part of the verify answer, so one loop can check both
    // results.
    for (const LoginResponse &response : {login, static_cast<LoginResponse>(verify)}) {
        QCOMPARE(response.code, code);
        QCOMPARE(response.uid, uid);
        QCOMPARE(response.token, token);
    }
    QCOMPARE(verify.pwd, pwd);
}

// outcome names the signal expected, and detail is a piece of text its first argument must
// contain. An empty detail means that the text is not checked.
void tst_UserService::fetchCode_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("detail");

    QTest::newRow("sent") << QByteArray(R"({"code":0})") << "succeed" << QString();
    QTest::newRow("wait with seconds")
        << QByteArray(R"({"code":43,"cd_secs":17})") << "wait" << QStringLiteral("17");
    // Without cd_secs the client falls back to 60 seconds.
    QTest::newRow("wait without seconds")
        << QByteArray(R"({"code":43})") << "wait" << QStringLiteral("60");
    // A value that is present but not integral reads as 0 instead of the 60 used for a missing
    // one. The escapes are four digits each, so the 0 after 8bf7 is the number of seconds in the
    // text.
    QTest::newRow("wait fractional seconds")
        << QByteArray(R"({"code":43,"cd_secs":1.5})") << "wait" << QStringLiteral("\u8bf70\u79d2");
    QTest::newRow("refused") << QByteArray(R"({"code":42})") << "rejected" << QString();
    // A missing code, a code sent as text and a body that is not JSON all count as -1, which shows
    // at the end of the message as ":-1".
    QTest::newRow("no code") << QByteArray(R"({"msg":"ok"})") << "rejected"
                             << QStringLiteral(":-1");
    QTest::newRow("code as text") << QByteArray(R"({"code":"0"})") << "rejected"
                                  << QStringLiteral(":-1");
    QTest::newRow("not json") << QByteArray("<html/>") << "rejected" << QStringLiteral(":-1");
}

void tst_UserService::fetchCode()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    QFETCH(QString, detail);

    m_service.addRoute(QStringLiteral("POST"), userUrl("get_msg_code"), ScriptedReply::json(reply));
    VerifyHttpHelper helper;
    QSignalSpy succeed(&helper, &VerifyHttpHelper::fetchMsgCodeSucceed);
    QSignalSpy rejected(&helper, &VerifyHttpHelper::fetchMsgCodeRejected);
    QSignalSpy wait(&helper, &VerifyHttpHelper::fetchMsgCodeWaitAmonment);
    QSignalSpy netError(&helper, &VerifyHttpHelper::fetchMsgCodeNetError);
    helper.fetchMsgCode(kTeacher);
    // Counts the four possible results together, so an unexpected one ends the wait too and is
    // then caught by the check of the expected spy.
    QTRY_COMPARE_WITH_TIMEOUT(succeed.count() + rejected.count() + wait.count() + netError.count(),
                              1, kWait);
    QSignalSpy &expected = outcome == QLatin1String("succeed") ? succeed
                           : outcome == QLatin1String("wait")  ? wait
                                                               : rejected;
    QCOMPARE(expected.count(), 1);
    if (!detail.isEmpty())
        QVERIFY2(expected.first().first().toString().contains(detail),
                 qPrintable(expected.first().first().toString()));
    // Being told to wait or being rejected must not make the client ask again.
    QCOMPARE(requestsTo(userUrl("get_msg_code")).size(), 1);
}

// Follows one phone through the whole sequence: request a code, get held back by the cool-down,
// fail with a wrong code, succeed with the right one, then log in with the password form received.
// The later steps depend on state the earlier ones left in the service.
void tst_UserService::codeFlow()
{
    VerifyHttpHelper verify;
    QSignalSpy succeed(&verify, &VerifyHttpHelper::fetchMsgCodeSucceed);
    QSignalSpy wait(&verify, &VerifyHttpHelper::fetchMsgCodeWaitAmonment);
    verify.fetchMsgCode(kTeacher);
    QVERIFY(succeed.wait(kWait));
    const QJsonObject sent = bodyOf(requestsTo(userUrl("get_msg_code")).first());
    // verify_code is derived from the phone number alone: 32 characters without lower-case
    // letters, the same for repeated calls and different for another phone.
    QCOMPARE(sent.value(QLatin1String("verify_code")).toString(),
             VerifyHttpHelper::getVerifyCode(kTeacher));
    QCOMPARE(VerifyHttpHelper::getVerifyCode(kTeacher).size(), 32);
    QCOMPARE(VerifyHttpHelper::getVerifyCode(kTeacher),
             VerifyHttpHelper::getVerifyCode(kTeacher).toUpper());
    QVERIFY(VerifyHttpHelper::getVerifyCode(kTeacher) !=
            VerifyHttpHelper::getVerifyCode(QStringLiteral("13800000002")));

    // A second request inside the cool-down is asked to wait.
    verify.fetchMsgCode(kTeacher);
    QVERIFY(wait.wait(kWait));

    LoginHttpHelper login;
    QSignalSpy answered(&login, &LoginHttpHelper::signal_verifyCodeLoginResponse);
    LoginVerifyData data;
    login.LoginWithVerifyCode(data.populate(kTeacher, QStringLiteral("9999")));
    QVERIFY(answered.wait(kWait));
    // The spy keeps collecting across both attempts, so last() is the answer just waited for. A
    // wrong code is a normal answer with code 44, not a network error.
    QCOMPARE(answered.last().first().value<VerifyCodeLoginResponse>().code, 44);

    login.LoginWithVerifyCode(data.populate(kTeacher, Test::demoVerificationCode()));
    QVERIFY(answered.wait(kWait));
    const auto response = answered.last().first().value<VerifyCodeLoginResponse>();
    QCOMPARE(response.code, 0);
    QCOMPARE(response.uid, 10001u);
    QCOMPARE(response.pwd, Test::servicePasswordForm(Test::demoAccounts().first()));

    const auto requests = requestsTo(userUrl("code_login"));
    // One refused and one accepted attempt: a refusal is not sent again.
    QCOMPARE(requests.size(), 2);
    QVERIFY(!requests.last().hasHeader("ls-token"));
    const QJsonObject body = bodyOf(requests.last());
    QCOMPARE(body.value(QLatin1String("code")).toString(), Test::demoVerificationCode());
    QCOMPARE(body.value(QLatin1String("verify_code")).toString(),
             VerifyHttpHelper::getVerifyCode(kTeacher));
    QCOMPARE(body.value(QLatin1String("ctype")).toString(), QStringLiteral("70"));
    QVERIFY(!body.contains(QLatin1String("pwd")));

    // The password form it handed out logs in as already encoded.
    LoginData again;
    QSignalSpy loggedIn(&login, &LoginHttpHelper::signal_loginResponse);
    // Passing true matters: the received form must go out unchanged, and hashing it again would
    // produce a different password.
    login.Login(again.populate(kTeacher, response.pwd, true));
    QVERIFY(loggedIn.wait(kWait));
    QCOMPARE(loggedIn.first().first().value<LoginResponse>().code, 0);
}

// In contrast to the password login, which repeats its first failure, these two requests report a
// 503 at once. The code "1234" plays no part, as the replaced route refuses whatever it gets.
void tst_UserService::codeLoginFailure()
{
    // Neither the code login nor the code request is retried.
    m_service.addRoute(QStringLiteral("POST"), userUrl("code_login"),
                       ScriptedReply::text("down", 503));
    m_service.addRoute(QStringLiteral("POST"), userUrl("get_msg_code"),
                       ScriptedReply::text("down", 503));
    LoginHttpHelper login;
    QSignalSpy failed(&login, &LoginHttpHelper::signal_verifyCodeLoginNetError);
    LoginVerifyData data;
    login.LoginWithVerifyCode(data.populate(kTeacher, QStringLiteral("1234")));
    QVERIFY(failed.wait(kWait));
    QCOMPARE(failed.first().first().toInt(), 503);

    VerifyHttpHelper verify;
    QSignalSpy netError(&verify, &VerifyHttpHelper::fetchMsgCodeNetError);
    verify.fetchMsgCode(kTeacher);
    QVERIFY(netError.wait(kWait));
    // Both failures have been reported by now; the pause gives an unwanted retry time to appear in
    // the counts.
    QTest::qWait(200);
    QCOMPARE(requestsTo(userUrl("code_login")).size(), 1);
    QCOMPARE(requestsTo(userUrl("get_msg_code")).size(), 1);
}

// Collects the log of a password login, a code request and a code login, then searches it for the
// secrets that were exchanged on the way.
void tst_UserService::secretsMasked()
{
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    const LoginResponse response = logIn(kTeacher, QStringLiteral("123456"));

    VerifyHttpHelper verify;
    QSignalSpy succeed(&verify, &VerifyHttpHelper::fetchMsgCodeSucceed);
    verify.fetchMsgCode(kTeacher);
    QVERIFY(succeed.wait(kWait));
    LoginHttpHelper login;
    QSignalSpy answered(&login, &LoginHttpHelper::signal_verifyCodeLoginResponse);
    LoginVerifyData data;
    login.LoginWithVerifyCode(data.populate(kTeacher, Test::demoVerificationCode()));
    QVERIFY(answered.wait(kWait));
    // The normal handler returns before the checks, so their own output is not captured.
    qInstallMessageHandler(previous);

    const QString all = g_log.join(QLatin1Char('\n'));
    // Proves that both answers were in fact logged. Without it, an empty log would satisfy the
    // searches below.
    QVERIFY(all.contains(QLatin1String("Login response: ")));
    QVERIFY(all.contains(QLatin1String("Verify Code Login Response:")));
    const auto codeAnswer = answered.first().first().value<VerifyCodeLoginResponse>();
    // Both tokens, the password form from the code login, and the MD5 of "123456" that the login
    // request carries.
    for (const QString &secret : {response.token, codeAnswer.token, codeAnswer.pwd,
                                  QStringLiteral("e10adc3949ba59abbe56e057f20f883e")}) {
        // Any text contains the empty string, so an empty secret would look like a leak in the
        // next check. This one reports the real cause, an answer without that value.
        QVERIFY(!secret.isEmpty());
        QVERIFY2(!all.contains(secret), qPrintable(secret));
    }
    // The code is searched together with its label, because a short number could also turn up in
    // the log for other reasons.
    QVERIFY(!all.contains(QLatin1String("verify code: ") + Test::demoVerificationCode()));
}

// The suffix starts at the last dot, so me.large.jpeg gives .jpeg. A name without a dot still gets
// a lone "." at the end of its key.
void tst_UserService::uploadAvatar_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("png") << QStringLiteral("/home/u/me.png") << QStringLiteral(".png");
    QTest::newRow("two dots") << QStringLiteral("/home/u/me.large.jpeg") << QStringLiteral(".jpeg");
    QTest::newRow("no suffix") << QStringLiteral("/home/u/me") << QStringLiteral(".");
}

void tst_UserService::uploadAvatar()
{
    QFETCH(QString, path);
    QFETCH(QString, suffix);

    QCOMPARE(logIn(kTeacher, QStringLiteral("123456")).code, 0);
    // The literal is split because b is a hex digit: written in one piece, \x01 would swallow the
    // first letter of "binary".
    static const char bytes[] = "\x89PNG\r\n\x1a\n\0\x01"
                                "binary";
    // The explicit length keeps the zero byte inside the picture: 10 + 6 = 16 bytes, minus nothing
    // but the terminator. Without it, the array would stop after 8 bytes.
    const QByteArray picture(bytes, sizeof bytes - 1);
    // The key depends on the picture's content and the suffix, not on the file name.
    const QString key =
        QStringLiteral("avatar_") +
        QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Md5).toHex()) +
        suffix;

    AvatarSettingHttpHelper helper;
    QSignalSpy answered(&helper, &AvatarSettingHttpHelper::signal_uploadAvatarResponse);
    // The bytes are passed in, so the path need not exist. It supplies the suffix and comes back
    // with the answer, which tells the caller which picture was meant.
    helper.UploadAvatar(path, picture);
    QVERIFY(answered.wait(kWait));
    const auto resp = answered.first().at(0).value<QSharedPointer<UploadAvatarResponse>>();
    QCOMPARE(answered.first().at(1).toString(), path);
    QCOMPARE(resp->code, 0);
    // No slash is added here, because the base URL already ends with one.
    QCOMPARE(resp->url, m_service.baseUrl() + QStringLiteral("avatars/") + key);

    const RecordedRequest request = requestsTo(userUrl("upload_photo")).first();
    QCOMPARE(QString::fromUtf8(request.header("X-Key-Filekey")), key);
    QCOMPARE(request.body, picture);
    // The body is the raw picture, yet the request keeps the same JSON content type as the other
    // calls.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("ls-uid"), QByteArray("10001"));
    QCOMPARE(QString::fromUtf8(request.header("ls-token")), UserConfig::Get()->GetToken());
}

void tst_UserService::updateNickName()
{
    QCOMPARE(logIn(kTeacher, QStringLiteral("123456")).code, 0);
    AvatarSettingHttpHelper helper;
    QSignalSpy answered(&helper, &AvatarSettingHttpHelper::signal_updateNicknameResponse);
    // The last character lies outside the 16-bit range: QString holds it as two units, and the
    // body must carry it as one four-byte UTF-8 sequence.
    const QString nick = QStringLiteral("\u674e\u8001\u5e08 \U0001F600");
    helper.UpdateNickName(nick);
    QVERIFY(answered.wait(kWait));
    QCOMPARE(answered.first().at(0).value<QSharedPointer<UpdateNickResponse>>()->code, 0);
    QCOMPARE(answered.first().at(1).toString(), nick);
    const RecordedRequest request = requestsTo(userUrl("update_nickname")).first();
    // Compares the exact bytes, so escaped characters or added spaces in the JSON would fail.
    QCOMPARE(request.body, QByteArray("{\"nick_name\":\"") + nick.toUtf8() + "\"}");

    // An answer without a code is a failure with the text of -1.
    m_service.addRoute(QStringLiteral("POST"), userUrl("upload_photo"),
                       ScriptedReply::json(R"({"url":"u"})"));
    QSignalSpy uploaded(&helper, &AvatarSettingHttpHelper::signal_uploadAvatarResponse);
    helper.UploadAvatar(QStringLiteral("a.png"), "x");
    QVERIFY(uploaded.wait(kWait));
    const auto resp = uploaded.first().at(0).value<QSharedPointer<UploadAvatarResponse>>();
    // The url is still read from such an answer, so its presence says nothing about success;
    // callers have to look at the code.
    QCOMPARE(resp->code, -1);
    QCOMPARE(resp->url, QStringLiteral("u"));
    QVERIFY(resp->detail.endsWith(QLatin1String(":-1")));
}

void tst_UserService::fetchUserInfo_data()
{
    QTest::addColumn<QVector<uint32_t>>("uids");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QList<int>>("answered");

    // An empty list is still sent, as an empty array, and is answered with code 0 and no profiles.
    QTest::newRow("none") << QVector<uint32_t>{} << QByteArray(R"({"uids":[]})") << QList<int>{};
    // The service leaves out uid 5, which it does not know, and answers the others in the order
    // asked, 10002 before 10001.
    QTest::newRow("known and unknown")
        << QVector<uint32_t>{10002, 5, 10001} << QByteArray(R"({"uids":[10002,5,10001]})")
        << QList<int>{10002, 10001};
    // Everyone the demo classes rank for praise has a name.
    QTest::newRow("the live class's praised")
        << QVector<uint32_t>{10002, 10004} << QByteArray(R"({"uids":[10002,10004]})")
        << QList<int>{10002, 10004};
}

void tst_UserService::fetchUserInfo()
{
    QFETCH(QVector<uint32_t>, uids);
    QFETCH(QByteArray, sent);
    QFETCH(QList<int>, answered);

    QCOMPARE(logIn(kTeacher, QStringLiteral("123456")).code, 0);
    AvatarSettingHttpHelper helper;
    QSignalSpy spy(&helper, &AvatarSettingHttpHelper::signal_fetchUserInfoResponse);
    helper.fetchUserInfo(uids);
    QVERIFY(spy.wait(kWait));
    QCOMPARE(requestsTo(userUrl("get_user_info")).first().body, sent);
    const auto resp = spy.first().first().value<QSharedPointer<UserInfoResponse>>();
    QCOMPARE(resp->code, 0);
    // Comparing a list of uids checks number, order and identity of the profiles in one step.
    QList<int> got;
    for (const UserProfileInfo &info : resp->infos)
        got << info.uid;
    QCOMPARE(got, answered);
}

void tst_UserService::profileNeedsSession()
{
    // Odd elements still give a profile; a refusal ends in the failure signal.
    QCOMPARE(logIn(kTeacher, QStringLiteral("123456")).code, 0);
    AvatarSettingHttpHelper helper;
    QSignalSpy spy(&helper, &AvatarSettingHttpHelper::signal_fetchUserInfoResponse);
    // The element 3 is no object and becomes a profile with uid 0, so the list keeps its length of
    // two. The numeric nick_name reads as empty while uid 9 survives.
    m_service.addRoute(QStringLiteral("POST"), userUrl("get_user_info"),
                       ScriptedReply::json(R"({"code":0,"infos":[3,{"uid":9,"nick_name":1}]})"));
    helper.fetchUserInfo({9});
    QVERIFY(spy.wait(kWait));
    const auto resp = spy.first().first().value<QSharedPointer<UserInfoResponse>>();
    QCOMPARE(resp->infos.size(), 2);
    QCOMPARE(resp->infos.at(0).uid, 0);
    QCOMPARE(resp->infos.at(1).uid, 9);
    QVERIFY(resp->infos.at(1).nick_name.isEmpty());

    QSignalSpy refused(&helper, &AvatarSettingHttpHelper::signal_fetchUserInfoNetError);
    // The code is text here, so it reads as -1 and the answer goes to the failure signal despite
    // its valid infos list.
    m_service.addRoute(QStringLiteral("POST"), userUrl("get_user_info"),
                       ScriptedReply::json(R"({"code":"0","infos":[]})"));
    helper.fetchUserInfo({9});
    QVERIFY(refused.wait(kWait));
    QCOMPARE(refused.last().at(0).toInt(), -1);
    m_service.addRoute(QStringLiteral("POST"), userUrl("get_user_info"),
                       ScriptedReply::json(R"({"code":16,"msg":"bad uids"})"));
    helper.fetchUserInfo({9});
    QVERIFY(refused.wait(kWait));
    // The inner parentheses are needed: the preprocessor would otherwise split the macro arguments
    // at the comma inside the braces. The service's own code and message are passed on.
    QCOMPARE(refused.last(), (QVariantList{16, QStringLiteral("bad uids")}));
    // Still the one success from the start: neither refusal raised the response signal as well.
    QCOMPARE(spy.count(), 1);

    // Without a session the service refuses with 401: a failed transfer.
    Test::registerUserServiceRoutes(m_service);
    QSignalSpy failed(&helper, &AvatarSettingHttpHelper::signal_updateNicknameNetError);
    helper.UpdateNickName(QStringLiteral("x"));
    QVERIFY(failed.wait(kWait));
    QCOMPARE(failed.first().first().toInt(), 401);
}

void tst_UserService::keepAliveClock()
{
    QCOMPARE(logIn(kTeacher, QStringLiteral("123456")).code, 0);
    TimeCalibrator *calibrator = TimeCalibrator::getInstance();
    // Start an hour off, so that the answer visibly brings the clock back.
    calibrator->calibrateLocalTimeByServerTime(QDateTime::currentSecsSinceEpoch() + 3600);
    // isCalibrated() reports a correction in force. It is true with the hour's offset and turns
    // false below, once the service's time agrees with the local clock.
    QVERIFY(calibrator->isCalibrated());
    calibrator->calibrate();
    QTRY_VERIFY_WITH_TIMEOUT(!calibrator->isCalibrated(), kWait);
    // With the hour still in force this would be about -3600, as the calibrated clock runs ahead.
    // The 5 seconds allow for whole-second rounding and the time the request takes.
    const qint64 apart =
        TimeCalibrator::calibratedCurrentDateTime().secsTo(QDateTime::currentDateTime());
    QVERIFY2(qAbs(apart) <= 5, qPrintable(QString::number(apart)));
}

// Imitates restarts by clearing and registering the routes, first twice with the same session file
// and then without one. The client keeps its login throughout, so the result depends on what the
// service remembers.
void tst_UserService::sessionsOutliveRestart()
{
    QTemporaryDir store;
    const QString sessions = store.filePath(QStringLiteral("logins.json"));
    m_service.clearRoutes();
    Test::registerUserServiceRoutes(m_service, sessions);
    QCOMPARE(logIn(kTeacher, QStringLiteral("123456")).code, 0);
    // The tokens are kept for their owner's eyes only.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Masks out the owner's bits and requires that group and others have none left.
    QCOMPARE(QFile::permissions(sessions) & others, QFile::Permissions());

    // A restarted service starts from its store and still knows the login.
    m_service.clearRoutes();
    Test::registerUserServiceRoutes(m_service, sessions);
    AvatarSettingHttpHelper helper;
    QSignalSpy answered(&helper, &AvatarSettingHttpHelper::signal_fetchUserInfoResponse);
    QSignalSpy failed(&helper, &AvatarSettingHttpHelper::signal_fetchUserInfoNetError);
    helper.fetchUserInfo({10001});
    // Waits for either outcome, so a refusal fails at the next line instead of running into the
    // time limit.
    QTRY_COMPARE_WITH_TIMEOUT(answered.count() + failed.count(), 1, kWait);
    QCOMPARE(answered.count(), 1);

    // Without the store a restart forgets it.
    m_service.clearRoutes();
    // No file is given this time, so the token the client still sends is unknown and the request
    // ends with 401.
    Test::registerUserServiceRoutes(m_service);
    helper.fetchUserInfo({10001});
    QVERIFY(failed.wait(kWait));
    QCOMPARE(failed.first().first().toInt(), 401);
}

void tst_UserService::statistic_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("inClass");

    QTest::newRow("nobody logged in") << false << false;
    QTest::newRow("outside a class") << true << false;
    QTest::newRow("in a class") << true << true;
}

// Posts one event whose room and course differ from those of the open class, to show which of them
// reaches the service. Inside a class the classroom's values win; outside, the sender's are kept.
void tst_UserService::statistic()
{
    QFETCH(bool, loggedIn);
    QFETCH(bool, inClass);

    if (loggedIn)
        QCOMPARE(logIn(kTeacher, QStringLiteral("123456")).code, 0);
    CourseInfo course;
    // Larger than a signed 32-bit integer can hold, to fix how big ids are sent: as the wrapped
    // value 3000000000 - 4294967296 = -1294967296.
    course.room_id = 3000000000u;
    course.course_id = QStringLiteral("course-9");
    // Null outside a class. The pointer removes the classroom at the end of the row, so it does
    // not linger into the next one.
    QScopedPointer<OpenClassroom> classroom(inClass ? new OpenClassroom(course) : nullptr);

    Statistic::EventData event;
    event.EventID = 10000;
    event.UID = 4000000000u;
    event.RoomID = 77;
    event.CourseID = QStringLiteral("sender");
    event.Param1 = QStringLiteral("10001");
    Statistic::GetInstance()->PostEvent(event);
    // A second event goes out after the first, so its arrival shows whether the first was sent.
    if (!loggedIn) {
        // That nothing is sent can be shown just by waiting a while and finding no request.
        QTest::qWait(300);
        QVERIFY(requestsTo(QStringLiteral("/api/v1/statics/new_event")).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/api/v1/statics/new_event")).size(), 1,
                              kWait);
    const RecordedRequest request = requestsTo(QStringLiteral("/api/v1/statics/new_event")).first();
    // The header names the logged-in user, while UID in the body stays the one the sender put into
    // the event.
    QCOMPARE(request.header("ls-uid"), QByteArray("10001"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject body = bodyOf(request);
    QCOMPARE(body.value(QLatin1String("EventID")).toInt(), 10000);
    // The uid wraps in the same way: 4000000000 - 4294967296 = -294967296.
    QCOMPARE(body.value(QLatin1String("UID")).toDouble(), double(qint32(4000000000u)));
    QCOMPARE(body.value(QLatin1String("RoomID")).toDouble(),
             inClass ? double(qint32(3000000000u)) : 77.0);
    QCOMPARE(body.value(QLatin1String("CourseID")).toString(),
             inClass ? QStringLiteral("course-9") : QStringLiteral("sender"));
    // ClassID and Result were not set above, and they are sent as 0 instead of being left out.
    QCOMPARE(body.value(QLatin1String("ClassID")).toInt(), 0);
    QCOMPARE(body.value(QLatin1String("Result")).toInt(), 0);
    QCOMPARE(body.value(QLatin1String("Param1")).toString(), QStringLiteral("10001"));
    // The seven fields checked above and three more: unset fields are part of the body as well.
    QCOMPARE(body.keys().size(), 10);
}

QTEST_MAIN(tst_UserService)
#include "tst_userservice.moc"
