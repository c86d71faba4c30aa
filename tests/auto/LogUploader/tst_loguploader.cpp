/*
 * Runs the real log-uploader program as a child process and checks what reaches a local store,
 * which records remain and how the program ends. One bundle and one service are built for the
 * whole run, while each case starts with a fresh store and with both databases removed: the queue
 * of records and the upload library's own. A case writes a file, queues it as a record, starts the
 * program and then waits with a signal spy or a QTRY macro, which lets this thread serve the
 * program's requests. After each case, output on the program's terminal counts as a failure.
 */
#include "Base/AppChannel.h"
#include "Base/AppIdentity.h"
#include "Base/InstanceMark.h"
#include "Base/log/LogUploadRecord.h"
#include "FileStore.h"
#include "LocalService.h"
#include "ScriptedReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

using namespace LS;
using Record = LogUploadRecord::UploadRecord;

namespace {
// Given to the store directly and to the program through hosts.ini, so that both sides work with
// the same key.
const QByteArray kTokenKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const QString kPhone = QStringLiteral("13800000000");

// The folder depends on the application name, so this gives the program's path only once
// initTestCase has set that name.
QString libraryDatabase()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/log_uploader/upload.db");
}
} // namespace

// The log-uploader program in a bundle of its own against the local file store. The
// store answers on this thread, so waits for the program keep the event loop running.
class tst_LogUploader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uploadsEverythingAndQuits();
    void refusedFilesAndAppExit();
    void slowStoreUploadsOnce();
    void firstStartWaitsForConfig();
    void endsWithNothingToSend_data();
    void endsWithNothingToSend();
    void echoedSecretsStayOutOfTheLogs();

private:
    QString makeFile(const QString &name, const QByteArray &content);
    void addRecord(const QString &path, int type, int flag, const QString &orderId = QString());
    QVector<Record> records();
    bool startUploader(QProcess &process);

    // Holds the bundle, the input files and, through TMPDIR, the store directories; it is removed
    // with the test object.
    QTemporaryDir m_tmp;
    QString m_program;
    QString m_files;
    Test::LocalService m_service;
    QScopedPointer<Test::FileStore> m_store;
    QScopedPointer<QTemporaryDir> m_storeDir;
    QString m_uploadJson;
    // What the programs started wrote to their terminal.
    QByteArray m_terminal;
};

void tst_LogUploader::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>(); // for the spies on QProcess::finished
    QVERIFY(m_tmp.isValid());
    // Must come before the first program starts, because a child process inherits the environment
    // as it is at that moment.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    // The program names itself so; both then share the application-data folder.
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    // The service has to be listening before its base URL is written into upload.json below.
    QVERIFY(m_service.start());

    const QString bundle = m_tmp.filePath(QStringLiteral("Veltro/Contents"));
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/MacOS")));
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Resources")));
    m_program = bundle + QStringLiteral("/MacOS/") + QLatin1String(LOG_UPLOADER_EXE);
    // QFile::copy carries the permissions over too, so the copy can be executed.
    QVERIFY(QFile::copy(QStringLiteral(LS_LOG_UPLOADER), m_program));
    m_uploadJson = bundle + QStringLiteral("/Resources/upload.json");
    QFile json(m_uploadJson);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(Test::FileStore::uploadJson(m_service.baseUrl()));
    json.close();
    QFile hosts(bundle + QStringLiteral("/Resources/hosts.ini"));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.write("UPLOAD_TOKEN_KEY=" + kTokenKey + "\n");
    hosts.close();

    m_files = m_tmp.filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(m_files));
}

void tst_LogUploader::init()
{
    // Replacing the directory deletes the previous one, so a file stored by an earlier case cannot
    // satisfy a check in this one.
    m_storeDir.reset(new QTemporaryDir);
    m_store.reset(new Test::FileStore(m_storeDir->path(), kTokenKey));
    m_service.clearRoutes();
    m_service.clearRequests();
    // Registered again for each case because the store is a new object and the routes of the old
    // one were just cleared.
    Test::registerFileStoreRoutes(m_service, *m_store);
    // A case may end with a record still queued, as refusedFilesAndAppExit does; the next program
    // would pick it up.
    QFile::remove(LogUploadRecord::DatabasePath());
    // Uploads an earlier case left queued in the library would resume.
    QFile::remove(libraryDatabase());
}

void tst_LogUploader::cleanup()
{
    m_service.clearRoutes();
    // What the program says goes to its log file, never to the terminal it was started from.
    const QByteArray terminal = m_terminal;
    // Cleared before the check, since a failing QVERIFY2 returns at once and the old text would
    // then fail the next case as well.
    m_terminal.clear();
    QVERIFY2(terminal.isEmpty(), terminal.constData());
}

// The file is closed and flushed when it goes out of scope on return, so the content is on disk
// before a record names the path.
QString tst_LogUploader::makeFile(const QString &name, const QByteArray &content)
{
    QFile file(m_files + QLatin1Char('/') + name);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

void tst_LogUploader::addRecord(const QString &path, int type, int flag, const QString &orderId)
{
    LogUploadRecord store;
    store.SetKey(QStringLiteral("Classroom"));
    store.SetEnv(QStringLiteral("PD"));
    store.SetVersion(QStringLiteral("2.0.2.20"));
    // uploadsEverythingAndQuits looks for this id and phone number in the request headers, so a
    // change here needs one there.
    store.SetUserInfo({321, kPhone, QStringLiteral("Nick")});
    // A failed check marks the case as failed but returns only from this helper; the caller goes
    // on with its next statement.
    QVERIFY(store.Init());
    if (!orderId.isEmpty())
        store.UpdateRecordOrderId(QString(), orderId);
    QVERIFY(store.AddLogFile(path, type, flag));
    store.UnInit();
}

// Opens the record database anew on each call, so it sees what the program has changed meanwhile.
// The list is also empty if Init fails.
QVector<Record> tst_LogUploader::records()
{
    QVector<Record> out;
    LogUploadRecord store;
    if (store.Init())
        store.GetRecord(out);
    store.UnInit();
    return out;
}

bool tst_LogUploader::startUploader(QProcess &process)
{
    // Joins standard error to standard output, so that m_terminal collects both and cleanup can
    // check them together.
    process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&process, &QProcess::readyRead, this,
            [this, &process] { m_terminal += process.readAll(); });
    process.start(m_program, QStringList());
    return process.waitForStarted(5000);
}

void tst_LogUploader::uploadsEverythingAndQuits()
{
    // The line is 36 bytes, so the log has 1,440,000 bytes; a cut upload shows when the stored
    // copy is compared.
    const QByteArray logContent =
        QByteArray("2026-01-01 00:00:00.000[INFO]:line\r\n").repeated(40000);
    const QString log =
        makeFile(QStringLiteral("Classroom_2026_01_01_00_00_00_000.txt"), logContent);
    const QString writing =
        makeFile(QStringLiteral("Classroom_2026_01_02_00_00_00_000.txt"), "still open\r\n");
    const QString crash =
        makeFile(QStringLiteral("marlo_classroom_2026-01-01.crash"), "crash report");
    // This file is not created: a record whose file is missing must be dropped too, not keep the
    // program running.
    const QString gone = m_files + QStringLiteral("/Classroom_gone.txt");
    addRecord(log, 15, 1, QStringLiteral("C-42"));
    addRecord(writing, 15, 0); // the client is gone: made ready and sent too
    addRecord(crash, 16, 1);
    addRecord(gone, 15, 1);

    QProcess uploader;
    QVERIFY(startUploader(uploader));
    QSignalSpy finished(&uploader, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    // The wait runs the event loop, in which the store answers the program; a blocking wait would
    // leave its requests unanswered.
    QVERIFY(finished.wait(60000));
    QCOMPARE(uploader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(uploader.exitCode(), 0);

    // Covers all four records, including the one for the missing file.
    QVERIFY(records().isEmpty());
    // A crash report is deleted once it is sent, whereas the two logs checked next stay on disk.
    QVERIFY(!QFileInfo::exists(crash));
    QVERIFY(QFileInfo::exists(log));
    QVERIFY(QFileInfo::exists(writing));
    // Looks the upload up by file name alone. A file that was not stored gives an empty array,
    // which fails the comparisons below.
    const auto stored = [this](const QString &path) {
        QFile file(m_store->storedFile(QFileInfo(path).fileName()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QCOMPARE(stored(log), logContent);
    QCOMPARE(stored(writing), QByteArray("still open\r\n"));
    QCOMPARE(stored(crash), QByteArray("crash report"));

    // The upload headers of the records went out with the requests.
    QSet<QByteArray> orderIds;
    bool marloHeaders = false;
    for (const Test::RecordedRequest &request : m_service.requests()) {
        if (request.hasHeader("X-Key-Order-Id"))
            orderIds.insert(request.header("X-Key-Order-Id"));
        // All four headers must sit on one and the same request; the order ids, by contrast, are
        // gathered over all requests.
        marloHeaders = marloHeaders || (request.header("X-Key-Biz") == "lessOra" &&
                                        request.header("X-Marlo-Uid") == "321" &&
                                        request.header("X-Key-Telephone") == kPhone.toLatin1() &&
                                        request.header("Forward-Service-Name") == "default");
    }
    QVERIFY(marloHeaders);
    QVERIFY(orderIds.contains("C-42"));
    // The records queued without an order id go out under the phone number followed by the day: on
    // 1 January 2026 that is 1380000000020260101.
    QVERIFY(orderIds.contains(
        kPhone.toLatin1() + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1()));
}

void tst_LogUploader::refusedFilesAndAppExit()
{
    // The count is far above what the case can use up, so credentials are refused until its end.
    m_store->failNext(Test::FileStore::Credential, Test::FileStore::Refused, 100000);
    const QString empty = makeFile(QStringLiteral("marlo_classroom_empty.crash"), QByteArray());
    const QString log =
        makeFile(QStringLiteral("Classroom_2026_01_03_00_00_00_000.txt"), "never sent\r\n");
    addRecord(empty, 16, 1);
    addRecord(log, 15, 1);

    QProcess uploader;
    QVERIFY(startUploader(uploader));
    // The library refuses the empty file: its record goes, the file stays.
    QTRY_COMPARE_WITH_TIMEOUT(records().size(), 1, 20000);
    // The record left is the log's, so the one that went belonged to the empty file.
    QCOMPARE(records().first().filePath, log);
    QVERIFY(QFileInfo::exists(empty));

    // A second uploader leaves at once and touches nothing.
    QProcess second;
    // Created before the start, so that even a very quick exit is caught.
    QSignalSpy secondFinished(&second, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(startUploader(second));
    QVERIFY(secondFinished.wait(20000));
    QCOMPARE(second.exitCode(), 0);
    // The first program must survive the second one's start and exit.
    QCOMPARE(uploader.state(), QProcess::Running);

    // The store keeps refusing, so only "app_exit" ends the program; the record stays.
    QTRY_VERIFY_WITH_TIMEOUT(m_store->requestCount(Test::FileStore::Credential) > 0, 20000);
    // An exit signalled before this point would be missed by the spy, and the wait below would
    // then fail the case.
    QSignalSpy finished(&uploader, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(
        AppChannel::SendAppMsg(QLatin1String(UPLOADER_IDENTTIFIER), QLatin1String(APP_EXIT_MSG)));
    QVERIFY(finished.wait(20000));
    QCOMPARE(uploader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(uploader.exitCode(), 0);
    // Leaving on request does not drop the unsent log; its record stays queued.
    QCOMPARE(records().size(), 1);
    QVERIFY(QFileInfo::exists(log));
    QVERIFY(!AppChannel::IsAppRunning(QLatin1String(UPLOADER_IDENTTIFIER)));
}

void tst_LogUploader::slowStoreUploadsOnce()
{
    // Each chunk answer comes after the next 5 s pass has begun.
    m_store->setChunkDelayMs(6000);
    const QString log =
        makeFile(QStringLiteral("Classroom_2026_01_04_00_00_00_000.txt"), "one chunk\r\n");
    addRecord(log, 15, 1);

    QProcess uploader;
    QSignalSpy finished(&uploader, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(startUploader(uploader));
    QVERIFY(finished.wait(60000));
    QCOMPARE(uploader.exitCode(), 0);
    QVERIFY(records().isEmpty());
    // A pass that took the file for one not yet being sent would ask for a second credential, so
    // exactly one request of each kind is expected.
    QCOMPARE(m_store->requestCount(Test::FileStore::Credential), 1);
    QCOMPARE(m_store->requestCount(Test::FileStore::TryUpload), 1);
    // Nothing is left for the next run to send again.
    bool leftOver = true;
    {
        QSqlDatabase check =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lib"));
        check.setDatabaseName(libraryDatabase());
        QSqlQuery rows(check);
        // Only a database that opens, a query that runs and a result without rows clear the flag;
        // a missing table counts as left over.
        leftOver = !check.open() ||
                   !rows.exec(QStringLiteral("SELECT file_path FROM upload_resume")) || rows.next();
    }
    // The block above has already destroyed the database handle and the query, as Qt requires
    // before a connection is removed. The verdict is checked afterwards, because a failing QVERIFY
    // would return and skip the removal.
    QSqlDatabase::removeDatabase(QStringLiteral("lib"));
    QVERIFY(!leftOver);
}

void tst_LogUploader::firstStartWaitsForConfig()
{
    // The client fetches "upload.json" only after it has started the uploader.
    const QByteArray config = [this] {
        QFile file(m_uploadJson);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(QFile::remove(m_uploadJson));
    // The bundle is shared by all cases, so the configuration is put back however this one ends,
    // including on a failed check.
    const auto restore = qScopeGuard([this, config] {
        QFile file(m_uploadJson);
        if (file.open(QIODevice::WriteOnly))
            file.write(config);
    });
    const QString log =
        makeFile(QStringLiteral("Classroom_2026_01_05_00_00_00_000.txt"), "first run\r\n");
    addRecord(log, 15, 1);

    QProcess uploader;
    QSignalSpy finished(&uploader, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(startUploader(uploader));
    // With a record queued but no configuration, the program has to stay alive for these 2.5
    // seconds instead of giving up.
    QVERIFY(!finished.wait(2500));
    QCOMPARE(m_store->requestCount(Test::FileStore::Credential), 0);

    // QSaveFile writes to a temporary file and renames it on commit, so the waiting program cannot
    // read a half-written configuration.
    QSaveFile json(m_uploadJson);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(config);
    QVERIFY(json.commit());
    QVERIFY(finished.wait(30000));
    QCOMPARE(uploader.exitCode(), 0);
    QVERIFY(records().isEmpty());
    QFile stored(m_store->storedFile(QFileInfo(log).fileName()));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), QByteArray("first run\r\n"));
}

void tst_LogUploader::endsWithNothingToSend_data()
{
    QTest::addColumn<bool>("clientRunning");
    QTest::addColumn<bool>("config");
    // A client that has not logged in yet has no record: the next start sends its log.
    QTest::newRow("while a client runs") << true << true;
    QTest::newRow("before the upload configuration came") << false << false;
}

void tst_LogUploader::endsWithNothingToSend()
{
    QFETCH(bool, clientRunning);
    QFETCH(bool, config);
    // Holding this mark stands in for a running client, so none has to be started. It is released
    // when the object goes out of scope.
    QSharedMemory clientMark{InstanceMark::UserKey(QLatin1String(MAIN_APP_IDENTIFIER))};
    if (clientRunning)
        QVERIFY(InstanceMark::Hold(clientMark));
    const QString aside = m_uploadJson + QStringLiteral(".aside");
    if (!config)
        QVERIFY(QFile::rename(m_uploadJson, aside));
    // Declared after the rename was checked, so it runs only when there is a file to move back.
    const auto restore = qScopeGuard([&] {
        if (!config)
            QFile::rename(aside, m_uploadJson);
    });

    QProcess uploader;
    QSignalSpy finished(&uploader, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(startUploader(uploader));
    // With no record queued the program must end by itself in both rows, unlike in
    // firstStartWaitsForConfig, where a record makes it wait for the configuration.
    QVERIFY(finished.wait(20000));
    QCOMPARE(uploader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(uploader.exitCode(), 0);
    QCOMPARE(m_store->requestCount(Test::FileStore::Credential), 0);
}

// A store that echoes the session and the token it was sent, as written and JSON-escaped: the
// library's logs hold no piece of either. The token begins with the session id.
void tst_LogUploader::echoedSecretsStayOutOfTheLogs()
{
    const QByteArray session = "sess-20261216-0001";
    const QByteArray token = session + ".k9/Zq4+Wm7/Rt2Y==";
    // The credential is JSON carried as a string inside the msg field of another JSON object, so
    // its quotes are escaped once more in the answer.
    const QByteArray credential =
        QJsonDocument(QJsonObject{{QStringLiteral("session_id"), QString::fromLatin1(session)},
                                  {QStringLiteral("token"), QString::fromLatin1(token)}})
            .toJson(QJsonDocument::Compact);
    m_service.addRoute(
        QStringLiteral("GET"), QStringLiteral("/ask_auth"),
        Test::ScriptedReply::json(
            QJsonDocument(QJsonObject{{QStringLiteral("status_code"), 0},
                                      {QStringLiteral("msg"), QString::fromLatin1(credential)}})
                .toJson(QJsonDocument::Compact)));
    // JSON allows a slash to be written as \/, so the part k9/Zq4 becomes k9\/Zq4. A search for
    // the plain token alone would miss that form.
    QByteArray escaped = token;
    escaped.replace("/", "\\/");
    // The body is put together by hand because it must hold the token in both spellings, which a
    // JSON writer would make uniform.
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/try_upload"),
                       Test::ScriptedReply::json(R"({"status_code":-3,"msg":"token )" + escaped +
                                                 " of session " + session + " and " + token +
                                                 R"( unknown"})"));
    const QString log =
        makeFile(QStringLiteral("Classroom_2026_01_06_00_00_00_000.txt"), "echoed\r\n");
    addRecord(log, 15, 1);

    QProcess uploader;
    QSignalSpy finished(&uploader, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(startUploader(uploader));
    // Waits for the recorded request rather than for a log line, so the exit message is not sent
    // before the echoing route has been asked.
    const auto askedAbout = [this] {
        const QList<Test::RecordedRequest> sent = m_service.requests();
        return std::any_of(sent.cbegin(), sent.cend(), [](const Test::RecordedRequest &request) {
            return request.path == QLatin1String("/try_upload");
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(askedAbout(), 20000);
    QVERIFY(
        AppChannel::SendAppMsg(QLatin1String(UPLOADER_IDENTTIFIER), QLatin1String(APP_EXIT_MSG)));
    // The logs are read only after the program has ended, when it can write nothing more to them.
    QVERIFY(finished.wait(20000));

    const QString dir = QFileInfo(libraryDatabase()).path();
    QByteArray logs;
    for (const QString &name :
         {QStringLiteral("upload_info.log"), QStringLiteral("upload_error.log")}) {
        QFile file(dir + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        logs += file.readAll();
    }
    // Proves that the failure was logged at all; without this, empty logs would pass the search
    // below.
    QVERIFY2(logs.contains("try upload failed"), logs.constData());
    for (const QByteArray &secret : {session, token, escaped}) {
        // Slides an 8-byte window over each secret, so a shortened piece is found too. The 18-byte
        // session gives 11 windows, the first being sess-202.
        for (int i = 0; i + 8 <= secret.size(); ++i)
            QVERIFY2(!logs.contains(secret.mid(i, 8)), logs.constData());
    }
}

QTEST_GUILESS_MAIN(tst_LogUploader)
#include "tst_loguploader.moc"
