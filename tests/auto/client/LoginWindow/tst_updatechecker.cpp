/*
 * Runs the update check against a local HTTP service and a dummy updater. The setup writes a
 * hosts.ini that points the client at the service, and each test scripts the update information,
 * sets the local version file and starts a check. The outcome is read from the succeed or failed
 * signal, the recorded requests and the file the dummy updater writes when it is started. That
 * file and the version file are reset before each test, so a test sees only its own effects.
 */
#include "LoginWindow/UpdateChecker.h"

#include "Http/Global/GlobalNetworkManager.h"

#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"

#include "LocalService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using LS::Test::LocalService;
using LS::Test::ScriptedReply;

namespace {

// Both paths begin with /update/ because initTestCase() adds "update/" to the service address as
// the client's base URL; the rest is what the client appends.
const char kInfoPath[] = "/update/client/classroom-mac/update_info";
const char kQaInfoPath[] = "/update/client/classroom-mac/update_info_qa";

// Builds the smallest update information the tests need: only the version varies, while installer
// and patches stay empty.
QByteArray UpdateInfo(const QByteArray &latest)
{
    return "{\"latestVer\":\"" + latest + "\",\"installer\":\"\",\"patches\":[]}";
}

// The error lines logged on any thread while a check runs.
QMutex g_errorsLock;
// Guarded by g_errorsLock, since messages can arrive from the network thread as well as from the
// test.
QStringList g_errors;
QtMessageHandler g_previousHandler = nullptr;

// Keeps critical messages only, but passes every message on, so the normal test log stays
// complete. The lock is released before the previous handler runs.
void KeepErrors(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtCriticalMsg) {
        QMutexLocker locker(&g_errorsLock);
        g_errors << text;
    }
    g_previousHandler(type, context, text);
}

} // namespace

class tst_UpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void trustedSources_data();
    void trustedSources();
    void infoFileByEnvironment_data();
    void infoFileByEnvironment();
    void compareAndStart_data();
    void compareAndStart();
    void downloadFailures_data();
    void downloadFailures();
    void updaterThatCannotStart();
    void localVersion_data();
    void localVersion();

private:
    void writeVersion(const QByteArray &content);
    QStringList waitForRecord();

    LocalService m_service;
    QTemporaryDir m_resources;
    // Path of the file the dummy updater writes; its existence is how the tests know that an
    // updater was started.
    QString m_record;
};

void tst_UpdateChecker::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(m_resources.isValid());
    QFile hosts(m_resources.filePath(QStringLiteral("hosts.ini")));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.write("UPDATE_BASE_URL=" + m_service.baseUrl().toUtf8() + "update/\n");
    // Closing flushes the text to disk before the client is told to use this directory.
    hosts.close();
    LS::InstallSettings::SetResourcesDir(m_resources.path());
    m_record = m_resources.filePath(QStringLiteral("updater-record.txt"));
    // The updater is a separate process and learns the path through the environment it inherits,
    // so this must be set before any check starts one.
    qputenv("LS_DUMMY_UPDATER_RECORD", QFile::encodeName(m_record));
    LS::GlobalNetworkManager::GetInstance()->startThread();
}

void tst_UpdateChecker::cleanupTestCase()
{
    // Queued work still holds finished downloads; let it run while the application lives.
    QCoreApplication::sendPostedEvents();
    LS::GlobalNetworkManager::GetInstance()->exitThread();
}

void tst_UpdateChecker::init()
{
    m_service.clearRoutes();
    m_service.clearRequests();
    // A record left by an earlier row would look like an updater started by the current one.
    QFile::remove(m_record);
    writeVersion("2.0.2.20");
}

// Replaces the whole file, so a shorter version leaves no tail of a longer one. The file is
// closed, and thereby written out, when the function returns.
void tst_UpdateChecker::writeVersion(const QByteArray &content)
{
    QFile version(m_resources.filePath(QStringLiteral("version")));
    QVERIFY(version.open(QIODevice::WriteOnly | QIODevice::Truncate));
    version.write(content);
}

// Waits up to ten seconds, because the updater writes its record in its own process. A timeout or
// an unreadable file gives an empty list, which then fails the caller's comparison.
QStringList tst_UpdateChecker::waitForRecord()
{
    if (!QTest::qWaitFor([this] { return QFile::exists(m_record); }, 10000))
        return {};
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// An https address is accepted for a remote host, while plain http passes only with a literal
// loopback address.
void tst_UpdateChecker::trustedSources_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("https") << "https://updates.example.com/client/" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/update/" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8080/update/" << true;
    QTest::newRow("http remote") << "http://updates.example.com/client/" << false;
    QTest::newRow("http by name") << "http://localhost/update/" << false;
    QTest::newRow("other scheme") << "ftp://127.0.0.1/update/" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_UpdateChecker::trustedSources()
{
    QFETCH(QString, url);
    QFETCH(bool, trusted);
    QCOMPARE(LS::UpdateChecker::IsTrustedSource(QUrl(url)), trusted);
}

void tst_UpdateChecker::infoFileByEnvironment_data()
{
    QTest::addColumn<int>("env");
    QTest::addColumn<QString>("path");
    // Environments 1 to 3 read the QA file. The others, including the values 0 and 9 outside the
    // run from 1 to 6, fall back to the regular one.
    for (int env : {1, 2, 3})
        QTest::addRow("env %d", env) << env << QString::fromLatin1(kQaInfoPath);
    for (int env : {4, 5, 6, 0, 9})
        QTest::addRow("env %d", env) << env << QString::fromLatin1(kInfoPath);
}

void tst_UpdateChecker::infoFileByEnvironment()
{
    QFETCH(int, env);
    QFETCH(QString, path);

    // Only the expected path gets a route. The served version equals the one init() wrote, so the
    // check succeeds without offering an update.
    m_service.addRoute(QStringLiteral("GET"), path, ScriptedReply::json(UpdateInfo("2.0.2.20")));
    LS::UpdateChecker checker;
    QSignalSpy done(&checker, &LS::UpdateChecker::sig_checkUpdateSucceed);
    checker.CheckUpdate(env);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(m_service.requests().size(), 1);
    QCOMPARE(m_service.requests().at(0).path, path);
}

void tst_UpdateChecker::compareAndStart_data()
{
    QTest::addColumn<QByteArray>("localVersion");
    QTest::addColumn<QByteArray>("latest");
    QTest::addColumn<bool>("update");
    QTest::newRow("newer last part") << QByteArray("2.0.2.20") << QByteArray("2.0.2.21") << true;
    // When all shared parts are equal, the version with more parts is the newer one.
    QTest::newRow("more parts") << QByteArray("2.0.2.20") << QByteArray("2.0.2.20.1") << true;
    QTest::newRow("same") << QByteArray("2.0.2.20") << QByteArray("2.0.2.20") << false;
    QTest::newRow("older") << QByteArray("2.0.2.20") << QByteArray("2.0.2.19") << false;
    // The third part decides, 3 against 2, so the missing fourth part does not matter.
    QTest::newRow("fewer parts, larger") << QByteArray("2.0.2.20") << QByteArray("2.0.3") << true;
    // A line break after the local version must not make the same version look newer.
    QTest::newRow("version file with line break")
        << QByteArray("2.0.2.21\n") << QByteArray("2.0.2.21") << false;
}

// Covers the whole path from the version comparison to the started updater. Without an update no
// record may exist. With one, the arguments, the working directory and the saved update
// information are all checked.
void tst_UpdateChecker::compareAndStart()
{
    QFETCH(QByteArray, localVersion);
    QFETCH(QByteArray, latest);
    QFETCH(bool, update);

    writeVersion(localVersion);
    m_service.addRoute(QStringLiteral("GET"), QString::fromLatin1(kInfoPath),
                       ScriptedReply::json(UpdateInfo(latest)));
    LS::UpdateChecker checker;
    QSignalSpy done(&checker, &LS::UpdateChecker::sig_checkUpdateSucceed);
    checker.CheckUpdate(LS::ServerConfig::PD);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(0).toBool(), update);

    if (!update) {
        QVERIFY(!QFile::exists(m_record));
        return;
    }
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString infoPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                             QStringLiteral("/update/update_patch/update_info");
    QCOMPARE(checker.updateInfoPath(), infoPath);
    // The record must hold exactly these four lines in this order. The appDir value keeps its
    // trailing slash, while the working directory is compared without it, as absolutePath() drops
    // it.
    QCOMPARE(waitForRecord(),
             (QStringList{QStringLiteral("appDir=") + folder,
                          QStringLiteral("env=%1").arg(LS::ServerConfig::GetInstance()->GetEnv()),
                          QStringLiteral("updateInfoPath=") + infoPath,
                          QStringLiteral("cwd=") + QDir(folder).absolutePath()}));
    QFile info(infoPath);
    QVERIFY(info.open(QIODevice::ReadOnly));
    // The downloaded information is saved byte for byte, not written anew from the parsed values.
    QCOMPARE(info.readAll(), UpdateInfo(latest));
}

void tst_UpdateChecker::downloadFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("failure"); // -1: reported as checked without update
    QTest::addColumn<bool>("logsError");
    // A service without update information has no update to offer: nothing went wrong.
    QTest::newRow("no update info") << 404 << QByteArray("missing") << 5 << false;
    QTest::newRow("server error") << 500 << QByteArray("oops") << 4 << true;
    // A body that cannot be read as a JSON object still ends in the succeed signal, with false for
    // no update, and logs no error.
    QTest::newRow("not json") << 200 << QByteArray("latestVer=9") << -1 << false;
    QTest::newRow("json array") << 200 << QByteArray("[\"9.0\"]") << -1 << false;
}

void tst_UpdateChecker::downloadFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, failure);
    QFETCH(bool, logsError);

    m_service.addRoute(QStringLiteral("GET"), QString::fromLatin1(kInfoPath),
                       ScriptedReply::text(body, status));
    LS::UpdateChecker checker;
    QSignalSpy done(&checker, &LS::UpdateChecker::sig_checkUpdateSucceed);
    QSignalSpy failed(&checker, &LS::UpdateChecker::sig_checkUpdateFailed);
    g_errors.clear();
    // The handler is in place only while the check runs and is removed before the first assertion,
    // because a failing assertion returns at once and would leave it installed.
    g_previousHandler = qInstallMessageHandler(&KeepErrors);
    checker.CheckUpdate(LS::ServerConfig::PD);
    // Either signal ends the check, so the sum is awaited; a check that reported both by then
    // would not match 1.
    QTRY_COMPARE_WITH_TIMEOUT(done.count() + failed.count(), 1, 10000);
    qInstallMessageHandler(g_previousHandler);
    {
        QMutexLocker locker(&g_errorsLock);
        // Holds when errors were logged exactly if the row expects them: for the 500 row logsError
        // is true, so an empty list fails and the kept lines are printed.
        QVERIFY2(g_errors.isEmpty() != logsError, qPrintable(g_errors.join(QLatin1Char('|'))));
    }
    if (failure < 0) {
        QCOMPARE(done.at(0).at(0).toBool(), false);
    } else {
        QCOMPARE(failed.at(0).at(0).toInt(), failure);
    }
    QVERIFY(!QFile::exists(m_record));
}

void tst_UpdateChecker::updaterThatCannotStart()
{
    const QString updater =
        QCoreApplication::applicationDirPath() + QStringLiteral("/marlo_classroom_updater");
    const QString parked = updater + QStringLiteral(".parked");
    QVERIFY(QFile::rename(updater, parked));
    // Puts the updater back on every way out, including a failed assertion; otherwise later tests
    // and runs would find no updater. It is created after the rename has succeeded, so it has
    // something to undo.
    auto restore = qScopeGuard([&] { QFile::rename(parked, updater); });

    m_service.addRoute(QStringLiteral("GET"), QString::fromLatin1(kInfoPath),
                       ScriptedReply::json(UpdateInfo("9.0.0.0")));
    LS::UpdateChecker checker;
    QSignalSpy done(&checker, &LS::UpdateChecker::sig_checkUpdateSucceed);
    QSignalSpy failed(&checker, &LS::UpdateChecker::sig_checkUpdateFailed);
    checker.CheckUpdate(LS::ServerConfig::PD);
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.at(0).at(0).toInt(), int(LS::UpdateChecker::UpdaterNotStarted));
    QCOMPARE(done.count(), 0);
}

void tst_UpdateChecker::localVersion_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("version");
    QTest::newRow("plain") << QByteArray("2.0.3.1") << "2.0.3.1";
    QTest::newRow("line break") << QByteArray("2.0.3.1\r\n") << "2.0.3.1";
    // The explicit length is needed because the constructor would otherwise stop at the zero byte:
    // 7 characters of version, the zero and 4 of junk make 12. The version must end at the zero.
    QTest::newRow("zero byte") << QByteArray("2.0.3.1\0junk", 12) << "2.0.3.1";
    QTest::newRow("empty") << QByteArray() << "";
}

void tst_UpdateChecker::localVersion()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, version);
    writeVersion(content);
    QCOMPARE(LS::UpdateChecker::GetLocalVersion(), version);
    QFile::remove(m_resources.filePath(QStringLiteral("version")));
    // Without a version file a built-in version is returned. It differs from the result of each
    // row above, so a remembered earlier value would be noticed.
    QCOMPARE(LS::UpdateChecker::GetLocalVersion(), QStringLiteral("2.0.2.20"));
}

// The tests need an event loop for signals and network replies but no windows, so a core
// application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_UpdateChecker)

#include "tst_updatechecker.moc"
