#include "ClientBundle.h"

#include "Base/AppChannel.h"
#include "Base/AppIdentity.h"
#include "Base/log/LogUploadRecord.h"

#include "FileStore.h"
#include "LocalService.h"
#include "ScriptedReply.h"
#include "UserServiceRoutes.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

using namespace LS;
using Test::ClientBundle;

namespace {

constexpr int kStartMs = 30000;
constexpr int kEndMs = 60000;
// The log uploader passes over its records every 5 s: long enough for two passes.
constexpr int kTwoPassesMs = 11000;
// Longer than a client takes to log in, shorter than the upload library waits for an answer.
constexpr int kSlowChunkMs = 20000;
const QByteArray kTokenKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The real client and the real log uploader it starts, in a bundle of their own, against the
// local service and its file store: the log of each run, which the client writes until its very
// end, reaches the store whole. The client keeps logging its attempts to reach the push channel,
// which nothing serves here, so its log grows all the time it runs.
class tst_ClientLogUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyRunsLogReachesTheStoreWhole();

private:
    // Starts the client, which logs in by itself, and waits for its main window; the path of the
    // run's log file, empty on failure.
    QString startLoggedIn(QProcess &client);
    QByteArray stored(const QString &log) const;
    static QVector<LogUploadRecord::UploadRecord> records();
    static bool hasRecord(const QString &path);
    static bool addReadyRecord(const QString &path);

    QTemporaryDir m_storeDir;
    Test::LocalService m_service;
    QScopedPointer<Test::FileStore> m_store;
    QScopedPointer<ClientBundle> m_bundle;
};

void tst_ClientLogUpload::initTestCase()
{
    QVERIFY(qgetenv("LS_TEST_KEYCHAIN") == "1");
    QVERIFY(m_storeDir.isValid());
    QVERIFY(m_service.start());
    Test::registerUserServiceRoutes(m_service);
    m_store.reset(new Test::FileStore(m_storeDir.path(), kTokenKey));
    Test::registerFileStoreRoutes(m_service, *m_store);
    const QByteArray uploadJson = Test::FileStore::uploadJson(m_service.baseUrl());
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/cdn/upload.json"),
                       Test::ScriptedReply::json(uploadJson));

    m_bundle.reset(new ClientBundle(QStringLiteral(LS_CLIENT_PROGRAM),
                                    QStringLiteral(LS_FRAMEWORKS_DIR), m_service.baseUrl()));
    QVERIFY(m_bundle->isValid());
    QVERIFY(m_bundle->useLogUploader(QStringLiteral(LS_LOG_UPLOADER)));
    QVERIFY(m_bundle->addSetting("UPLOAD_TOKEN_KEY=" + kTokenKey));
    QFile config(m_bundle->resourcesDir() + QStringLiteral("/upload.json"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(uploadJson);
    config.close();
    Test::rememberDemoLogin();
}

void tst_ClientLogUpload::cleanup()
{
    // The client starts the log uploader in a session of its own; asked to, it leaves.
    AppChannel::SendAppMsg(QLatin1String(UPLOADER_IDENTTIFIER), QLatin1String(APP_EXIT_MSG));
}

QString tst_ClientLogUpload::startLoggedIn(QProcess &client)
{
    if (!m_bundle->start(client, {QStringLiteral("noCheckUpdate=1")}))
        return QString();
    if (!m_bundle->waitForLog(QStringLiteral("MainWindow shown"), kStartMs)) {
        qWarning().noquote() << m_bundle->newLogText();
        return QString();
    }
    const QStringList logs = m_bundle->newLogFiles();
    return logs.size() == 1 ? logs.first() : QString();
}

QByteArray tst_ClientLogUpload::stored(const QString &log) const
{
    const QString path = m_store->storedFile(QFileInfo(log).fileName());
    return path.isEmpty() ? QByteArray() : ReadAll(path);
}

QVector<LogUploadRecord::UploadRecord> tst_ClientLogUpload::records()
{
    QVector<LogUploadRecord::UploadRecord> out;
    LogUploadRecord store;
    if (store.Init())
        store.GetRecord(out);
    store.UnInit();
    return out;
}

bool tst_ClientLogUpload::hasRecord(const QString &path)
{
    const QVector<LogUploadRecord::UploadRecord> all = records();
    return std::any_of(all.cbegin(), all.cend(), [&](const LogUploadRecord::UploadRecord &record) {
        return record.filePath == path;
    });
}

bool tst_ClientLogUpload::addReadyRecord(const QString &path)
{
    LogUploadRecord store;
    store.SetKey(QStringLiteral("Classroom"));
    store.SetEnv(QStringLiteral("PD"));
    store.SetUserInfo({10001, QStringLiteral("13800000001"), QStringLiteral("王老师")});
    const bool added = store.Init() && store.AddLogFile(path, LogUploadRecord::LOG_TYPE_CLIENT_LOG,
                                                        LogUploadRecord::FLAG_READY);
    store.UnInit();
    return added;
}

// The first run ends as a user quits, the second is killed. Nothing of a log is sent while its
// client writes it; each is sent whole, by the log uploader at work when the client ended or by
// the next start's.
void tst_ClientLogUpload::everyRunsLogReachesTheStoreWhole()
{
    QProcess first;
    const QString firstLog = startLoggedIn(first);
    QVERIFY(!firstLog.isEmpty());
    QTest::qWait(kTwoPassesMs);
    QVERIFY(ClientBundle::terminate(first));
    const QByteArray firstWhole = ReadAll(firstLog);
    QVERIFY(firstWhole.contains("MainWindow shown"));
    const QByteArray sent = stored(firstLog);
    QVERIFY2(sent.isEmpty() || sent == firstWhole, "a part was sent while the client wrote it");

    // A log of an earlier run waits, and the store answers its chunk late: the second start's
    // log uploader is still at work when its client has logged in, so that client's log is its
    // to send. (With nothing left it would end, and the next start send that log.)
    const QString earlier = ClientBundle::logDir() + QStringLiteral("/Classroom_earlier.txt");
    QVERIFY(WriteFile(earlier, "an earlier run\r\n"));
    QVERIFY(addReadyRecord(earlier));
    m_store->setChunkDelayMs(kSlowChunkMs);
    QProcess second;
    const auto endSecond = qScopeGuard([&] {
        if (second.state() != QProcess::NotRunning)
            ClientBundle::terminate(second);
    });
    const QString secondLog = startLoggedIn(second);
    QVERIFY(!secondLog.isEmpty());
    QVERIFY2(hasRecord(earlier), "the earlier log's upload ended before the login");
    m_store->setChunkDelayMs(0);
    QTRY_COMPARE_WITH_TIMEOUT(stored(firstLog).size(), firstWhole.size(), kEndMs);
    QCOMPARE(stored(firstLog), firstWhole);

    // The running client's log is left alone.
    QTest::qWait(kTwoPassesMs);
    QVERIFY(stored(secondLog).isEmpty());
    QVERIFY(AppChannel::IsAppRunning(QLatin1String(UPLOADER_IDENTTIFIER)));
    second.kill();
    QVERIFY(second.waitForFinished(kEndMs));
    QTRY_VERIFY_WITH_TIMEOUT(!AppChannel::IsAppRunning(QLatin1String(UPLOADER_IDENTTIFIER)),
                             kEndMs);
    const QByteArray secondWhole = ReadAll(secondLog);
    QVERIFY(secondWhole.contains("MainWindow shown"));
    QCOMPARE(stored(secondLog), secondWhole);
    QVERIFY(records().isEmpty());
}

int main(int argc, char **argv)
{
    // The client's name: the test, the client and its log uploader share one data folder.
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    QGuiApplication app(argc, argv);
    tst_ClientLogUpload test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clientlogupload.moc"
