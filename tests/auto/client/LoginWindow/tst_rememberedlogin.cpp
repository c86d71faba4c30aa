// The remembered login in the system keychain and the re-login built on it, run
// once with a keyring (LS_TEST_KEYCHAIN=1) and once without any secret service.

#include "../Http/ServiceHostSetup.h"
#include "LocalService.h"
#include "UserServiceRoutes.h"

#include "GlobalConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Login/ReloginHttpHelper.h"
#include "LoginWindow/PasswordEncoder.h"
#include "UserConfig.h"

#include <qt5keychain/keychain.h>

#include <QCryptographicHash>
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

const int kWait = 15000;
const QString kLoginPath = QStringLiteral("/api/v1/user/login");

// The flag starts at -1, so an answer that never arrives cannot pass for a real one: the tests
// compare it with 0, 1 or 2.
struct Remembered
{
    QString account;
    QByteArray pwd;
    int flag = -1;
};

// Turns the asynchronous fetch into a blocking call by running the event loop until the callback
// sets done. The callback writes into this function's locals by reference, and context is a local
// too, so it dies together with them. After a timeout the result keeps its defaults and only a
// warning is logged.
Remembered fetchRemembered()
{
    Remembered result;
    QObject context;
    bool done = false;
    GlobalConfig::GetInstance()->FetchUserLoginInfo(
        &context, [&](const QString &account, const QByteArray &pwd, int flag) {
            result = {account, pwd, flag};
            done = true;
        });
    if (!QTest::qWaitFor([&] { return done; }, kWait))
        qWarning("no answer from the remembered login");
    return result;
}

// What the keychain itself holds for the account: the bytes, or empty.
QByteArray keychainEntry(const QString &account)
{
    // The service name must match the one the client stores under, here the application name; with
    // another name each entry would look absent.
    QKeychain::ReadPasswordJob job(QCoreApplication::applicationName());
    // Keychain jobs delete themselves after finishing by default, which must not happen to an
    // object on the stack.
    job.setAutoDelete(false);
    job.setKey(account);
    QSignalSpy finished(&job, &QKeychain::Job::finished);
    job.start();
    // The timeout is reported as non-empty bytes, so callers that wait for an empty entry do not
    // mistake a silent keychain for a deleted password.
    if (!finished.wait(kWait))
        return QByteArray("timeout");
    // A missing entry is reported by the job as an error, so every error reads as empty here.
    return job.error() == QKeychain::NoError ? job.binaryData() : QByteArray();
}

// Gives the digest as 32 lower-case hex digits, the form in which the login request carries a
// typed password.
QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace

// Each test stores a login through rememberAndWait(), lets ReloginHttpHelper use it and then
// counts the requests the local service received. Only remember() has expectations for both modes;
// the tests after it skip themselves when there is no keychain.
class tst_RememberedLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void remember_data();
    void remember();
    void forget();
    void refusedRelogin();
    void reloginOnceAtATime();
    void reloginTransportFailure();

private:
    void rememberAndWait(const QString &account, const QByteArray &pwd, int flag);
    QList<RecordedRequest> logins() const;

    // Set once in initTestCase() from the environment; it selects the expected results and does
    // not probe whether a keyring really answers.
    bool m_keychain = false;
    LocalService m_service;
    QTemporaryDir m_resources;
};

void tst_RememberedLogin::initTestCase()
{
    // Only the exact value 1 turns the keychain mode on; an unset variable reads as empty and
    // means no keychain.
    m_keychain = qgetenv("LS_TEST_KEYCHAIN") == "1";
    qInfo("keychain available: %s", m_keychain ? "yes" : "no");
    // The service has to be started first, because the client is then pointed at the base URL it
    // reports.
    QVERIFY(m_service.start());
    QVERIFY(Test::pointClientAt(m_service.baseUrl(), m_resources.path()));
    GlobalNetworkManager::GetInstance()->startThread();
}

void tst_RememberedLogin::cleanupTestCase()
{
    GlobalNetworkManager::GetInstance()->exitThread();
}

void tst_RememberedLogin::init()
{
    // Drops the user left by the previous test, so tokens and accounts seen later come from the
    // running test alone.
    UserConfig::Destroy();
    m_service.clearRoutes();
    // Two tests script their own login reply, so the standard routes are registered afresh before
    // each test.
    Test::registerUserServiceRoutes(m_service);
    m_service.clearRequests();
}

// Picks the login calls out of everything the service recorded, by path alone, so other requests
// do not disturb the counts in the tests.
QList<RecordedRequest> tst_RememberedLogin::logins() const
{
    QList<RecordedRequest> result;
    const auto requests = m_service.requests();
    for (const RecordedRequest &request : requests) {
        if (request.path == kLoginPath)
            result.append(request);
    }
    return result;
}

// Stores a login and returns once the outcome can be read back. With a keychain the stored flag
// must become the requested one; without it the flag must be 0 even though 1 or 2 was asked for.
// The account is kept in both cases.
void tst_RememberedLogin::rememberAndWait(const QString &account, const QByteArray &pwd, int flag)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    config->SetUserLoginInfo(account, pwd, flag);
    QString stored;
    QByteArray filePwd;
    int storedFlag = -1;
    if (m_keychain) {
        // The comma expression reads the settings again on every poll and then compares the flag,
        // so the loop sees the value change once the store has completed.
        QTRY_VERIFY_WITH_TIMEOUT(
            (config->GetUserLoginInfo(stored, filePwd, storedFlag), storedFlag == flag), kWait);
    } else {
        // Without a secret service the write fails at once; give it time to be sure.
        QTest::qWait(1000);
        config->GetUserLoginInfo(stored, filePwd, storedFlag);
        QCOMPARE(storedFlag, 0);
    }
    QCOMPARE(stored, account);
    // The direct getter gives no password in either mode; the password has to be fetched through
    // the callback, as fetchRemembered() does.
    QVERIFY(filePwd.isEmpty());
}

void tst_RememberedLogin::remember_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QByteArray>("pwd");
    QTest::addColumn<QString>("sentPwd");

    const Test::DemoAccount teacher = Test::demoAccounts().first();
    // With flag 1 the stored bytes are the password encoded with the phone number, while the
    // service expects the MD5 of the plain password. The re-login therefore has to decode first
    // and hash afterwards.
    QTest::newRow("typed password")
        << 1 << PasswordEncoder::encrypt(teacher.phone.toUtf8(), teacher.password.toUtf8())
        << md5(teacher.password.toLatin1());
    // With flag 2 the stored bytes already are what the service expects, so they must reach the
    // request unchanged.
    QTest::newRow("service form") << 2 << Test::servicePasswordForm(teacher).toUtf8()
                                  << Test::servicePasswordForm(teacher);
}

void tst_RememberedLogin::remember()
{
    QFETCH(int, flag);
    QFETCH(QByteArray, pwd);
    QFETCH(QString, sentPwd);

    const QString account = Test::demoAccounts().first().phone;
    rememberAndWait(account, pwd, flag);

    // The settings file never holds the secret.
    QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
               QStringLiteral("/userdata.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray fileText = file.readAll();
    // The password is looked for both as raw bytes and as Base64, since a binary value could have
    // been written in either form.
    QVERIFY(!fileText.contains(pwd));
    QVERIFY(!fileText.contains(pwd.toBase64()));

    const Remembered remembered = fetchRemembered();
    QCOMPARE(remembered.account, account);
    QCOMPARE(remembered.pwd, m_keychain ? pwd : QByteArray());
    QCOMPARE(remembered.flag, m_keychain ? flag : 0);

    // Re-login with what is remembered: a new identity, or, with nothing to log
    // in with, a failure without a request.
    UserConfig::Create(QStringLiteral("13800000002"))->SetToken(QStringLiteral("old"));
    // The current user at this point is a different account with the token "old", which lets the
    // checks below tell a replaced identity from an untouched one.
    ReloginHttpHelper relogin;
    QSignalSpy succeed(&relogin, &ReloginHttpHelper::reloginSucceed);
    QSignalSpy failed(&relogin, &ReloginHttpHelper::reloginFailed);
    relogin.relogin();
    if (!m_keychain) {
        QVERIFY(failed.wait(kWait));
        QCOMPARE(succeed.count(), 0);
        QVERIFY(logins().isEmpty());
        QCOMPARE(UserConfig::Get()->GetToken(), QStringLiteral("old"));
        return;
    }
    QVERIFY(succeed.wait(kWait));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(logins().size(), 1);
    // The request body shows which form of the password was sent, which a successful answer alone
    // would not prove.
    const QJsonObject body = QJsonDocument::fromJson(logins().first().body).object();
    QCOMPARE(body.value(QLatin1String("pwd")).toString(), sentPwd);
    const UserConfig *user = UserConfig::Get();
    QVERIFY(user);
    QCOMPARE(user->GetAccount(), account);
    QCOMPARE(user->GetUid(), 10001u);
    QVERIFY(!user->GetToken().isEmpty() && user->GetToken() != QLatin1String("old"));
    QCOMPARE(GlobalConfig::GetInstance()->getNickNameInfo(), Test::demoAccounts().first().nickName);
}

// Follows the keychain through two changes: a second account replacing the first, and the same
// account stored again with flag 0. The passwords are arbitrary bytes, as nothing logs in with
// them.
void tst_RememberedLogin::forget()
{
    if (!m_keychain)
        QSKIP("needs a keychain");
    const QString first = Test::demoAccounts().at(0).phone;
    const QString second = Test::demoAccounts().at(1).phone;
    rememberAndWait(first, "secret-1", 2);
    QCOMPARE(keychainEntry(first), QByteArray("secret-1"));

    // Another account takes the place of the first, whose password leaves the keychain.
    rememberAndWait(second, "secret-2", 2);
    // The old entry may go later than the new flag appears, so its removal is polled instead of
    // checked once.
    QTRY_VERIFY_WITH_TIMEOUT(keychainEntry(first).isEmpty(), kWait);
    QCOMPARE(keychainEntry(second), QByteArray("secret-2"));

    // Remembering the account alone forgets its password.
    rememberAndWait(second, QByteArray(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(keychainEntry(second).isEmpty(), kWait);
    const Remembered remembered = fetchRemembered();
    QCOMPARE(remembered.account, second);
    QVERIFY(remembered.pwd.isEmpty());
    QCOMPARE(remembered.flag, 0);
}

void tst_RememberedLogin::refusedRelogin()
{
    if (!m_keychain)
        QSKIP("needs a keychain");
    const QString account = Test::demoAccounts().first().phone;
    // The encoding is valid but holds a password the account does not have, so the request goes
    // out and the service refuses it.
    rememberAndWait(account, PasswordEncoder::encrypt(account.toUtf8(), "changed"), 1);
    UserConfig::Create(account)->SetToken(QStringLiteral("old"));

    ReloginHttpHelper relogin;
    QSignalSpy succeed(&relogin, &ReloginHttpHelper::reloginSucceed);
    QSignalSpy failed(&relogin, &ReloginHttpHelper::reloginFailed);
    relogin.relogin();
    QVERIFY(failed.wait(kWait));
    QCOMPARE(UserConfig::Get()->GetToken(), QStringLiteral("old"));

    // A refusal ends the attempt: the next one goes out again.
    relogin.relogin();
    // The spy waits for a further signal here, so the first failure cannot satisfy this wait.
    QVERIFY(failed.wait(kWait));
    // Two attempts make two requests: a refusal is not retried on its own, unlike the transport
    // failure in reloginTransportFailure().
    QCOMPARE(logins().size(), 2);
    QCOMPARE(succeed.count(), 0);
}

void tst_RememberedLogin::reloginOnceAtATime()
{
    if (!m_keychain)
        QSKIP("needs a keychain");
    const Test::DemoAccount teacher = Test::demoAccounts().first();
    rememberAndWait(teacher.phone, Test::servicePasswordForm(teacher).toUtf8(), 2);
    ScriptedReply slow = ScriptedReply::json(R"({"code":0,"uid":10001,"phoneno":"13800000001",
                                                 "token":"fresh"})");
    // The delay keeps the first login unanswered long enough for another call to arrive while it
    // is in flight.
    slow.delayMs = 500;
    m_service.addRoute(QStringLiteral("POST"), kLoginPath, slow);

    ReloginHttpHelper relogin;
    QSignalSpy succeed(&relogin, &ReloginHttpHelper::reloginSucceed);
    relogin.relogin();
    // The second call comes before the event loop has run again; the third, below, comes after the
    // request has reached the service. Both must join the running attempt.
    relogin.relogin();
    QTRY_COMPARE_WITH_TIMEOUT(logins().size(), 1, kWait);
    relogin.relogin();
    QVERIFY(succeed.wait(kWait));
    // Leaves time after the success for a surplus request or signal to show up before the counts
    // are checked.
    QTest::qWait(300);
    QCOMPARE(logins().size(), 1);
    QCOMPARE(succeed.count(), 1);
    QCOMPARE(UserConfig::Get()->GetToken(), QStringLiteral("fresh"));
}

void tst_RememberedLogin::reloginTransportFailure()
{
    if (!m_keychain)
        QSKIP("needs a keychain");
    const Test::DemoAccount teacher = Test::demoAccounts().first();
    rememberAndWait(teacher.phone, Test::servicePasswordForm(teacher).toUtf8(), 2);
    // A 502 answer counts as a transport failure, not as a refusal, so one call leads to two
    // requests but a single failure signal.
    m_service.addRoute(QStringLiteral("POST"), kLoginPath, ScriptedReply::text("down", 502));

    ReloginHttpHelper relogin;
    QSignalSpy failed(&relogin, &ReloginHttpHelper::reloginFailed);
    relogin.relogin();
    QVERIFY(failed.wait(kWait));
    QCOMPARE(logins().size(), 2); // the one silent retry
    QCOMPARE(failed.count(), 1);
}

QTEST_GUILESS_MAIN(tst_RememberedLogin)
#include "tst_rememberedlogin.moc"
