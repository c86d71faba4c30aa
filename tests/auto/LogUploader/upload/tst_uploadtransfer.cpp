#include "FileStore.h"
#include "LocalService.h"
#include "LocalServiceThread.h"
#include "RefusedPort.h"
#include "UploadTestSupport.h"
#include "upload_sdk.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

using namespace UploadTest;
using LS::Test::FileStore;
using LS::Test::RecordedRequest;

namespace {

const char kTokenKey[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";
using Headers = std::map<std::string, std::string>;

QByteArray md5Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The headers the cloud drive hands a file over with, for the drive folder "/d/".
Headers driveHeaders(const QString &name, const QByteArray &content)
{
    return {{"X-Key-Biz", "lessOra"},
            {"X-Key-Uid", "7"},
            {"X-Key-Filekey", "_d_" + name.toStdString()},
            {"X-File-Type", "7"},
            {"X-Marlo-Md5", md5Hex(content).toStdString()},
            {"X-Marlo-Filepath", "/d/" + name.toStdString()},
            {"X-Marlo-Filesize", std::to_string(content.size())}};
}

// Whether the process's main thread sleeps: waits for something, rather than runs or is about to.
bool mainThreadSleeps(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state follows the program's name, which is in parentheses and may hold any byte.
    const int nameEnd = text.lastIndexOf(')');
    return nameEnd >= 0 && text.mid(nameEnd + 2, 1) == "S";
}

// The same as helper options.
QStringList driveOptions(const QString &file, const QByteArray &content)
{
    QStringList options{QStringLiteral("file=") + file,
                        QStringLiteral("md5=") + QString::fromLatin1(md5Hex(content))};
    for (const auto &header : driveHeaders(QFileInfo(file).fileName(), content))
        options << QString::fromStdString("header=" + header.first + "=" + header.second);
    return options;
}

} // namespace

// The transfer against the loopback file store: protocol, failures and resume.
class tst_UploadTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void smallFileInOnePost();
    void probeThenFullChunks();
    void recoversFromFault_data();
    void recoversFromFault();
    void alreadyStored();
    void cancelRunningUpload();
    void credentialNeedsTokenKey();
    void fileNameIsQuoted();
    void fetchFile();
    void resolverFallbackIsBounded();
    void httpsFallbackStaysEncrypted();
    void stuckRangeBacksOff();
    void storeThatLies_data();
    void storeThatLies();
    void secretsMaskedByValue_data();
    void secretsMaskedByValue();
    void unreachableStoreIsReported();
    void randomFaults();
    void resumeAfterKill();
    void twoProcessesOnOneFolder_data();
    void twoProcessesOnOneFolder();
    void handOverAsTheOtherProcessEndsIt();
    void lastAnswerLost_data();
    void lastAnswerLost();
    void handOverForAnotherDestination_data();
    void handOverForAnotherDestination();
    void changedAfterItsHandOver_data();
    void changedAfterItsHandOver();
    void touchedWhileSentIsReadOnce();
    void queuedFileGoneBeforeItsTurn();
    void namedPipeInItsPlace();
    void resumedDriveUploadOfAChangedFile_data();
    void resumedDriveUploadOfAChangedFile();
    void resumedDriveUploadWaitsForItsCaller_data();
    void resumedDriveUploadWaitsForItsCaller();

private:
    bool startLibrary(const QByteArray &config = QByteArray());
    QString queue(const QString &name, const QByteArray &content);
    // Writes a file and hands it over as the cloud drive does: with its hash, without waiting.
    QString queueHashed(const QString &name, const QByteArray &content);
    int handOverHashed(const QString &file, const QByteArray &content);
    // The one end reported for the file so far (100 or UPLOAD_FILE_CHANGED); 0 while none.
    int endOf(const QString &file) const;
    // Runs the helper until the store holds about 40 % of the file, then kills it.
    bool killPartWay(const QString &file, const QByteArray &content);
    QList<RecordedRequest> requests(const QString &path) const;
    bool finished(const QString &file) const;
    QList<int> progressOf(const QString &file) const;
    static void onProgress(const char *file, int percent, void *user);

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<LS::Test::LocalServiceThread> m_server;
    QScopedPointer<FileStore> m_store;
    mutable QMutex m_mutex;
    QList<QPair<QString, int>> m_progress;
};

void tst_UploadTransfer::onProgress(const char *file, int percent, void *user)
{
    auto *self = static_cast<tst_UploadTransfer *>(user);
    QMutexLocker lock(&self->m_mutex);
    self->m_progress.append(qMakePair(QString::fromUtf8(file), percent));
}

void tst_UploadTransfer::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_progress.clear();
    m_store.reset(new FileStore(m_dir->filePath(QStringLiteral("store")), kTokenKey));
    m_server.reset(new LS::Test::LocalServiceThread);
    LS::Test::registerFileStoreRoutes(*m_server->service(), *m_store);
    QVERIFY(m_server->startAndWait() != 0);
    QVERIFY(set_upload_token_key(kTokenKey));
}

void tst_UploadTransfer::cleanup()
{
    destroy_upload_sdk();
    for (const char *name : {"http_proxy", "https_proxy", "no_proxy"})
        qunsetenv(name);
    m_server->stopAndWait();
    m_server.reset();
    m_store.reset();
}

bool tst_UploadTransfer::startLibrary(const QByteArray &config)
{
    writeFile(m_dir->filePath(QStringLiteral("upload.json")),
              config.isEmpty() ? FileStore::uploadJson(m_server->baseUrl()) : config);
    const std::string dir = m_dir->path().toStdString();
    if (!init_upload_sdk(dir, dir, nullptr, "pd"))
        return false;
    register_progress(&tst_UploadTransfer::onProgress, this);
    return true;
}

QString tst_UploadTransfer::queue(const QString &name, const QByteArray &content)
{
    const QString file = m_dir->filePath(name);
    writeFile(file, content);
    Headers headers{{"X-Key-Biz", "log"}, {"X-Key-Uid", "7"}, {"X-Custom", "yes"}};
    const int result = upload_file(file.toUtf8().constData(), headers);
    return result == 0 ? file : QString();
}

QString tst_UploadTransfer::queueHashed(const QString &name, const QByteArray &content)
{
    const QString file = m_dir->filePath(name);
    writeFile(file, content);
    return handOverHashed(file, content) == 0 ? file : QString();
}

int tst_UploadTransfer::handOverHashed(const QString &file, const QByteArray &content)
{
    Headers headers = driveHeaders(QFileInfo(file).fileName(), content);
    return upload_file_hashed(file.toUtf8().constData(), headers, md5Hex(content).constData());
}

int tst_UploadTransfer::endOf(const QString &file) const
{
    int end = 0;
    for (int percent : progressOf(file)) {
        if (percent != 100 && percent != UPLOAD_FILE_CHANGED)
            continue;
        if (end != 0)
            return -100; // a second end
        end = percent;
    }
    return end;
}

bool tst_UploadTransfer::killPartWay(const QString &file, const QByteArray &content)
{
    writeFile(m_dir->filePath(QStringLiteral("upload.json")),
              FileStore::uploadJson(m_server->baseUrl()));
    const QString key = QStringLiteral("_d_") + QFileInfo(file).fileName();
    QProcess helper;
    helper.start(QStringLiteral(UPLOAD_RESUME_HELPER),
                 QStringList{m_dir->path(), m_dir->path(), QString::fromLatin1(kTokenKey)} +
                     driveOptions(file, content));
    if (!helper.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (m_store->heldBytes(key) < content.size() * 2 / 5 && clock.elapsed() < 30000)
        QTest::qWait(5);
    helper.kill();
    helper.waitForFinished();
    // A chunk sent before it died may still be on its way into the store.
    if (!QTest::qWaitFor([this] { return m_server->service()->connectionCount() == 0; }, 10000))
        return false;
    const qint64 held = m_store->heldBytes(key);
    return helper.exitStatus() == QProcess::CrashExit && held > 0 && held < content.size() &&
           m_store->storedFile(key).isEmpty();
}

QList<RecordedRequest> tst_UploadTransfer::requests(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_server->service()->requests()) {
        if (request.path == path)
            matching << request;
    }
    return matching;
}

QList<int> tst_UploadTransfer::progressOf(const QString &file) const
{
    QMutexLocker lock(&m_mutex);
    QList<int> percents;
    for (const auto &entry : m_progress) {
        if (entry.first == file)
            percents << entry.second;
    }
    return percents;
}

bool tst_UploadTransfer::finished(const QString &file) const
{
    return progressOf(file).contains(100);
}

void tst_UploadTransfer::smallFileInOnePost()
{
    QVERIFY(startLibrary());
    const QByteArray content = pattern(100000);
    const QString file = queue(QStringLiteral("data.bin"), content);
    QVERIFY(!file.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(finished(file), 10000);
    QCOMPARE(progressOf(file), QList<int>{100});
    QCOMPARE(readFile(m_store->storedFile(QStringLiteral("data.bin"))), content);

    const auto credential = requests(QStringLiteral("/ask_auth"));
    QCOMPARE(credential.size(), 1);
    QCOMPARE(credential[0].header("User-Agent"), QByteArray("curl/7.47.0"));
    QCOMPARE(requests(QStringLiteral("/try_upload")).size(), 1);
    const auto chunks = requests(QStringLiteral("/upload"));
    QCOMPARE(chunks.size(), 1);
    const RecordedRequest &post = chunks[0];
    QCOMPARE(post.header("X-Content-Range"), QByteArray("bytes 0-99999/100000"));
    QCOMPARE(post.header("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(post.header("Content-Disposition"), QByteArray("attachment; filename=\"data.bin\""));
    QCOMPARE(post.header("X-Sdk-Version"), QByteArray("1_3_0"));
    QCOMPARE(post.header("X-File-Md5"), md5Hex(md5Hex(content) + "data.bin"));
    QCOMPARE(post.header("X-Custom"), QByteArray("yes"));
    QCOMPARE(post.header("X-Key-Order-Id"), QByteArray("0"));
    QVERIFY(!post.header("X-Client-Ts").isEmpty());
    QVERIFY(query(m_dir->filePath(QStringLiteral("upload.db")),
                  QStringLiteral("SELECT * FROM upload_resume;"))
                .isEmpty());

    // No credential reaches the library's logs.
    const QByteArray logs = readFile(m_dir->filePath(QStringLiteral("upload_info.log"))) +
                            readFile(m_dir->filePath(QStringLiteral("upload_error.log")));
    QVERIFY(logs.contains("get response succ"));
    QVERIFY(!logs.contains(post.header("Session-Id")));
    QVERIFY(!logs.contains(post.header("X-Token")));
}

void tst_UploadTransfer::probeThenFullChunks()
{
    QVERIFY(startLibrary());
    const QByteArray content = pattern(1000000, 3);
    const QString file = queue(QStringLiteral("big.bin"), content);
    QTRY_VERIFY_WITH_TIMEOUT(finished(file), 10000);
    QCOMPARE(readFile(m_store->storedFile(QStringLiteral("big.bin"))), content);
    QStringList ranges;
    for (const RecordedRequest &post : requests(QStringLiteral("/upload")))
        ranges << QString::fromLatin1(post.header("X-Content-Range"));
    QCOMPARE(ranges, (QStringList{"bytes 0-1023/1000000", "bytes 1024-263167/1000000",
                                  "bytes 263168-525311/1000000", "bytes 525312-787455/1000000",
                                  "bytes 787456-999999/1000000"}));
    QCOMPARE(progressOf(file), (QList<int>{0, 26, 52, 78, 100}));
}

void tst_UploadTransfer::recoversFromFault_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("credentials");
    QTest::addColumn<int>("probes");
    QTest::addColumn<int>("times");
    QTest::newRow("credential 500")
        << int(FileStore::Credential) << int(FileStore::ServerError) << 2 << 1 << 1;
    QTest::newRow("credential bad json")
        << int(FileStore::Credential) << int(FileStore::BadJson) << 2 << 1 << 1;
    QTest::newRow("credential refused")
        << int(FileStore::Credential) << int(FileStore::Refused) << 2 << 1 << 1;
    QTest::newRow("try_upload 500")
        << int(FileStore::TryUpload) << int(FileStore::ServerError) << 2 << 1 << 1;
    QTest::newRow("try_upload empty reply")
        << int(FileStore::TryUpload) << int(FileStore::EmptyReply) << 2 << 1 << 1;
    // A refused chunk or an empty reply drops the session and starts over from byte 0.
    // libcurl retries a reused connection that died once by itself, hence two empty replies.
    QTest::newRow("chunk 500") << int(FileStore::Chunk) << int(FileStore::ServerError) << 2 << 2
                               << 1;
    QTest::newRow("chunk empty reply")
        << int(FileStore::Chunk) << int(FileStore::EmptyReply) << 2 << 3 << 2;
    // Other transfer errors and unreadable ranges keep the session and its offset; a
    // cut-short answer leaves the range unknown, so the next attempt probes again.
    QTest::newRow("chunk cut short")
        << int(FileStore::Chunk) << int(FileStore::DropMidReply) << 1 << 2 << 1;
    QTest::newRow("chunk wrong range")
        << int(FileStore::Chunk) << int(FileStore::WrongRange) << 1 << 1 << 1;
}

void tst_UploadTransfer::recoversFromFault()
{
    QFETCH(int, request);
    QFETCH(int, fault);
    QFETCH(int, times);
    m_store->failNext(FileStore::Request(request), FileStore::Fault(fault), times);
    QVERIFY(startLibrary());
    const QByteArray content = pattern(600000, 4);
    const QString file = queue(QStringLiteral("f.bin"), content);
    QTRY_VERIFY_WITH_TIMEOUT(finished(file), 15000);
    QCOMPARE(readFile(m_store->storedFile(QStringLiteral("f.bin"))), content);
    QTEST(int(requests(QStringLiteral("/ask_auth")).size()), "credentials");
    int probes = 0;
    for (const RecordedRequest &post : requests(QStringLiteral("/upload")))
        probes += post.header("X-Content-Range") == "bytes 0-1023/600000";
    QTEST(probes, "probes");
    QCOMPARE(progressOf(file).count(100), 1);
}

void tst_UploadTransfer::alreadyStored()
{
    QVERIFY(startLibrary());
    const QByteArray content = pattern(5000, 5);
    const QString file = queue(QStringLiteral("same.bin"), content);
    QTRY_VERIFY_WITH_TIMEOUT(finished(file), 10000);
    m_progress.clear();
    m_server->service()->clearRequests();
    QCOMPARE(queue(QStringLiteral("same.bin"), content), file);
    QTRY_VERIFY_WITH_TIMEOUT(finished(file), 10000);
    QCOMPARE(requests(QStringLiteral("/try_upload")).size(), 1);
    QCOMPARE(requests(QStringLiteral("/upload")).size(), 0);
    QVERIFY(query(m_dir->filePath(QStringLiteral("upload.db")),
                  QStringLiteral("SELECT * FROM upload_resume;"))
                .isEmpty());
}

void tst_UploadTransfer::cancelRunningUpload()
{
    m_store->setChunkDelayMs(100);
    QVERIFY(startLibrary());
    const QString file = queue(QStringLiteral("long.bin"), pattern(4000000, 6));
    QTRY_VERIFY_WITH_TIMEOUT(progressOf(file).size() >= 2, 10000);
    QCOMPARE(cancel_upload(file.toUtf8().constData()), 0);
    const int posted = requests(QStringLiteral("/upload")).size();
    QTest::qWait(500);
    QCOMPARE(requests(QStringLiteral("/upload")).size(), posted);
    QVERIFY(!finished(file));
    QVERIFY(query(m_dir->filePath(QStringLiteral("upload.db")),
                  QStringLiteral("SELECT * FROM upload_resume;"))
                .isEmpty());
}

void tst_UploadTransfer::credentialNeedsTokenKey()
{
    QVERIFY(!set_upload_token_key("00112233"));
    QVERIFY(startLibrary());
    const QString file = queue(QStringLiteral("nokey.bin"), pattern(100));
    const QString errors = m_dir->filePath(QStringLiteral("upload_error.log"));
    QTRY_VERIFY_WITH_TIMEOUT(readFile(errors).contains("upload token key is not configured"), 5000);
    QVERIFY(requests(QStringLiteral("/ask_auth")).isEmpty());
    QVERIFY(!finished(file));
}

void tst_UploadTransfer::fileNameIsQuoted()
{
    QVERIFY(startLibrary());
    const QString file = queue(QStringLiteral("say \"hi\".bin"), pattern(100));
    QTRY_VERIFY_WITH_TIMEOUT(finished(file), 10000);
    const auto chunks = requests(QStringLiteral("/upload"));
    QCOMPARE(chunks.size(), 1);
    QCOMPARE(chunks[0].header("Content-Disposition"),
             QByteArray("attachment; filename=\"say \\\"hi\\\".bin\""));
}

void tst_UploadTransfer::fetchFile()
{
    QVERIFY(startLibrary());
    const QString file = queue(QStringLiteral("meta.bin"), pattern(100));
    QTRY_VERIFY_WITH_TIMEOUT(finished(file), 10000);

    std::vector<filemeta> metas;
    QCOMPARE(fetch_file(FileKey{"", "7", "", "meta.bin"}, metas), -1);
    QCOMPARE(fetch_file(FileKey{"log", "", "", "meta.bin"}, metas), -1);
    QCOMPARE(fetch_file(FileKey{"log", "", "42", "meta.bin"}, metas), 0);
    QCOMPARE(metas.size(), size_t(1));
    QCOMPARE(QString::fromStdString(metas[0].file_url), QStringLiteral("files/meta.bin"));
    QCOMPARE(QString::fromStdString(metas[0].detail), QStringLiteral("log"));
    const auto posts = requests(QStringLiteral("/fetch_meta"));
    QCOMPARE(posts.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(posts[0].body).object();
    QCOMPARE(body.value(QStringLiteral("user_id")).toString(), QStringLiteral("0"));
    QCOMPARE(body.value(QStringLiteral("order_id")).toString(), QStringLiteral("42"));
    QVERIFY(body.value(QStringLiteral("credit")).toObject().contains(QStringLiteral("token")));

    m_store->failNext(FileStore::FetchMeta, FileStore::Refused);
    QCOMPARE(fetch_file(FileKey{"log", "7", "", "meta.bin"}, metas), 252);
    m_store->failNext(FileStore::Credential, FileStore::ServerError);
    QCOMPARE(fetch_file(FileKey{"log", "7", "", "meta.bin"}, metas), 254);
}

void tst_UploadTransfer::resolverFallbackIsBounded()
{
    const QByteArray config = "{\"in_use\":\"pd\",\"write_log\":1,"
                              "\"upload_back_host\":\"backup.upload.invalid\",\"pd\":{"
                              "\"caproxy_url\":\"http://auth.upload.invalid/ask_auth\","
                              "\"uploader_url\":\"http://chunks.upload.invalid/upload\","
                              "\"fileservice_url\":\"http://files.upload.invalid\"}}";
    QVERIFY(startLibrary(config));
    std::vector<filemeta> metas;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(fetch_file(FileKey{"log", "7", "", "x"}, metas), 254);
    QVERIFY(timer.elapsed() < 20000);
    const QByteArray errors = readFile(m_dir->filePath(QStringLiteral("upload_error.log")));
    QVERIFY2(errors.contains("url=http://backup.upload.invalid:9501/ask_auth"), errors.constData());
}

void tst_UploadTransfer::httpsFallbackStaysEncrypted()
{
    // Requests to the back-up host go through a proxy on this machine, which sees
    // in clear whatever is not encrypted; the configured hosts are never resolved.
    QTcpServer proxy;
    QVERIFY(proxy.listen(QHostAddress::LocalHost, 0));
    QByteArray seen;
    connect(&proxy, &QTcpServer::newConnection, &proxy, [&proxy, &seen] {
        while (QTcpSocket *socket = proxy.nextPendingConnection()) {
            auto head = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, head, &seen] {
                const QByteArray data = socket->readAll();
                seen += data;
                *head += data;
                if (head->contains("\r\n\r\n")) {
                    socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });

    const QByteArray config = "{\"in_use\":\"pd\",\"write_log\":1,"
                              "\"upload_back_host\":\"backup.upload.invalid\",\"pd\":{"
                              "\"caproxy_url\":\"" +
                              m_server->baseUrl().toLatin1() +
                              "ask_auth\","
                              "\"uploader_url\":\"https://chunks.upload.invalid/upload\","
                              "\"fileservice_url\":\"https://files.upload.invalid\"}}";
    QVERIFY(startLibrary(config));
    destroy_upload_sdk();
    // One upload pinned to the encrypted chunk host, one pinned in clear by an
    // older version although uploads are encrypted.
    const QString pinned = m_dir->filePath(QStringLiteral("pinned.bin"));
    const QString clear = m_dir->filePath(QStringLiteral("clear.bin"));
    writeFile(pinned, pattern(5000, 31));
    writeFile(clear, pattern(5000, 32));
    const QString insert = QStringLiteral(
        "INSERT INTO upload_resume VALUES('%1','%2','%3','%4','{\"X-Key-Biz\":\"log\"}','%5');");
    const QString db = m_dir->filePath(QStringLiteral("upload.db"));
    query(db, insert.arg(pinned, QStringLiteral("sA"), QStringLiteral("tA"),
                         QStringLiteral("https://chunks.upload.invalid/upload"),
                         QString::fromLatin1(md5Hex(pattern(5000, 31)))) +
                  insert.arg(clear, QStringLiteral("sB"), QStringLiteral("tB"),
                             QStringLiteral("http://10.0.0.1:23620/upload"),
                             QString::fromLatin1(md5Hex(pattern(5000, 32)))));

    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.serverPort());
    qputenv("http_proxy", proxyUrl);
    qputenv("https_proxy", proxyUrl);
    qputenv("no_proxy", "127.0.0.1,files.upload.invalid,chunks.upload.invalid");
    QVERIFY(startLibrary(config));

    // The pinned chunk and the new session's try_upload fall back, still encrypted.
    QTRY_VERIFY2_WITH_TIMEOUT(seen.contains("CONNECT backup.upload.invalid:23620 ") &&
                                  seen.contains("CONNECT backup.upload.invalid:11001 "),
                              seen.constData(), 15000);
    QVERIFY2(!seen.contains("Session-Id") && !seen.contains("X-Token") && !seen.contains("POST ") &&
                 !seen.contains("GET "),
             seen.constData());
    for (const QStringList &row : query(db, QStringLiteral("SELECT url FROM upload_resume;")))
        QVERIFY2(!row[0].startsWith(QStringLiteral("http:")), qPrintable(row[0]));
}

void tst_UploadTransfer::stuckRangeBacksOff()
{
    m_store->failNext(FileStore::Chunk, FileStore::StuckRange, 100000);
    QVERIFY(startLibrary());
    const QString file = queue(QStringLiteral("stuck.bin"), pattern(3 * 1024 * 1024, 7));
    // The probe's answer moves on to byte 1024; the next chunk's answer stays there.
    const QString errors = m_dir->filePath(QStringLiteral("upload_error.log"));
    QTRY_VERIFY_WITH_TIMEOUT(readFile(errors).contains("content range does not advance"), 10000);
    const int sent = requests(QStringLiteral("/upload")).size();
    QCOMPARE(sent, 2);
    // A failed attempt after an accepted chunk waits 40 passes (4 s).
    QTest::qWait(3000);
    QCOMPARE(requests(QStringLiteral("/upload")).size(), sent);
    QVERIFY(!finished(file));
}

// A store that claims to hold more than it was sent, or the whole file before its last chunk:
// the library believes it no further than the bytes it sent in the session, also in an
// earlier run, so the upload is done only once the store holds the bytes that were hashed.
void tst_UploadTransfer::storeThatLies_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("resumed");
    QTest::newRow("claims more after chunk 4") << int(FileStore::ClaimsMore) << false;
    QTest::newRow("complete on chunk 4") << int(FileStore::EarlyComplete) << false;
    QTest::newRow("claims more after a restart") << int(FileStore::ClaimsMore) << true;
    QTest::newRow("complete after a restart") << int(FileStore::EarlyComplete) << true;
}

void tst_UploadTransfer::storeThatLies()
{
    QFETCH(int, fault);
    QFETCH(bool, resumed);
    m_store->setCheckCompletedBytes(true);
    const QByteArray content = pattern(4 * 1024 * 1024 - 1000, 71);
    const QString file = m_dir->filePath(QStringLiteral("lie.pdf"));
    QVERIFY(writeFile(file, content));
    if (resumed) {
        m_store->setChunkDelayMs(15);
        QVERIFY(killPartWay(file, content));
        m_store->setChunkDelayMs(0);
    } else {
        m_store->failNext(FileStore::Chunk, FileStore::NoFault, 3);
    }
    const int credentials = m_store->requestCount(FileStore::Credential);
    m_store->failNext(FileStore::Chunk, FileStore::Fault(fault));
    QVERIFY(startLibrary());
    QCOMPARE(handOverHashed(file, content), 0);
    QTRY_VERIFY_WITH_TIMEOUT(endOf(file) != 0, 30000);
    QCOMPARE(endOf(file), 100);
    QCOMPARE(readFile(m_store->storedFile(QStringLiteral("_d_lie.pdf"))), content);
    QCOMPARE(m_store->takeCompletedWithOtherBytes(), QStringList());
    // The session the store lied about was given up.
    QVERIFY(m_store->requestCount(FileStore::Credential) > credentials);
}

void tst_UploadTransfer::secretsMaskedByValue_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("sessionId");
    QTest::addColumn<QByteArray>("token");
    // The store writes "/" as "\/" in its JSON.
    QTest::addColumn<bool>("escaped");
    // A refusal that names the session and token in its message.
    QTest::newRow("free text") << QStringLiteral("/try_upload") << QByteArray("s1-0a1b2c3d4e")
                               << QByteArray("t1-9f8e7d6c5b4a") << false;
    // A chunk refused with the session under a header name of the store's own.
    QTest::newRow("other header name") << QStringLiteral("/upload") << QByteArray("s1-0a1b2c3d4e")
                                       << QByteArray("t1-9f8e7d6c5b4a") << false;
    QTest::newRow("token begins with the session id")
        << QStringLiteral("/try_upload") << QByteArray("sess-0123456789")
        << QByteArray("sess-0123456789.a1b2c3d4e5f6") << false;
    QTest::newRow("JSON-escaped echo")
        << QStringLiteral("/try_upload") << QByteArray("sess-0123456789")
        << QByteArray("tok/9f8e7d6c/5b4a3921+x==") << true;
    QTest::newRow("JSON-escaped echo of a chunk")
        << QStringLiteral("/upload") << QByteArray("sess-0123456789")
        << QByteArray("tok/9f8e7d6c/5b4a3921+x==") << true;
    // Too short to be a secret: taken as one, it would mask that text in every line.
    QTest::newRow("short session id") << QStringLiteral("/try_upload") << QByteArray("log")
                                      << QByteArray("t1-9f8e7d6c5b4a") << false;
}

void tst_UploadTransfer::secretsMaskedByValue()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, sessionId);
    QFETCH(QByteArray, token);
    QFETCH(bool, escaped);
    const bool tryUpload = route == QLatin1String("/try_upload");
    const QByteArray credential =
        QJsonDocument(QJsonObject{{QStringLiteral("session_id"), QString::fromLatin1(sessionId)},
                                  {QStringLiteral("token"), QString::fromLatin1(token)}})
            .toJson(QJsonDocument::Compact);
    m_server->service()->addRoute(
        QStringLiteral("GET"), QStringLiteral("/ask_auth"),
        LS::Test::ScriptedReply::json(
            QJsonDocument(QJsonObject{{QStringLiteral("status_code"), 0},
                                      {QStringLiteral("msg"), QString::fromLatin1(credential)}})
                .toJson(QJsonDocument::Compact)));
    if (!tryUpload) {
        // The session is the store's own: it takes chunks.
        m_server->service()->addRoute(
            QStringLiteral("GET"), QStringLiteral("/try_upload"),
            LS::Test::ScriptedReply::json(R"({"status_code":1,"msg":"go on"})"));
    }
    const auto echo = [escaped](QByteArray text) {
        return escaped ? text.replace("/", "\\/") : text;
    };
    m_server->service()->addHandler(
        tryUpload ? QStringLiteral("GET") : QStringLiteral("POST"), route,
        [tryUpload, echo](const RecordedRequest &request) {
            const QByteArray id = request.header("Session-Id");
            const QByteArray token = request.header("X-Token");
            const QByteArray text = "session " + id + " is unknown, token " + token +
                                    " expired; details in the store's log";
            if (tryUpload) {
                return LS::Test::ScriptedReply::json(R"({"status_code":-3,"msg":")" + echo(text) +
                                                     "\"}");
            }
            LS::Test::ScriptedReply reply =
                LS::Test::ScriptedReply::json(R"({"error":")" + echo(text) + "\"}", 410);
            reply.setHeader("X-Session", id);
            return reply;
        });
    QVERIFY(startLibrary());
    const QString file = queue(QStringLiteral("masked.log"), pattern(5000, 8));
    const QString errors = m_dir->filePath(QStringLiteral("upload_error.log"));
    QTRY_VERIFY_WITH_TIMEOUT(readFile(errors).contains("masked.log,ret=-1"), 10000);

    const auto sent = requests(route);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first().header("Session-Id"), sessionId);
    QCOMPARE(sent.first().header("X-Token"), token);
    const QByteArray logs =
        readFile(errors) + readFile(m_dir->filePath(QStringLiteral("upload_info.log")));
    QVERIFY2(logs.contains(tryUpload ? "token *** expired" : "X-Session: ***"), logs.constData());
    QVERIFY2(logs.contains("details in the store's log"), logs.constData());
    // No piece of a secret, as sent or as echoed.
    for (const QByteArray &secret : {sessionId, token}) {
        if (secret.size() < 8)
            continue;
        for (const QByteArray &form : {secret, echo(secret)}) {
            for (int i = 0; i + 8 <= form.size(); ++i)
                QVERIFY2(!logs.contains(form.mid(i, 8)), logs.constData());
        }
    }
}

void tst_UploadTransfer::unreachableStoreIsReported()
{
    // Nothing listens where the configuration points: every attempt fails at once.
    LS::Test::RefusedPort closed;
    QVERIFY(closed.port() != 0);
    QVERIFY(startLibrary(
        FileStore::uploadJson(QStringLiteral("http://127.0.0.1:%1/").arg(closed.port()))));
    const QString file = queue(QStringLiteral("unsent.bin"), pattern(5000, 41));
    QVERIFY(!file.isEmpty());
    // Five attempts with pauses of 2, 4, 8 and 16 s between them, then one report.
    QTRY_VERIFY_WITH_TIMEOUT(!progressOf(file).isEmpty(), 60000);
    QCOMPARE(progressOf(file), QList<int>{-1});
    const QByteArray errors = readFile(m_dir->filePath(QStringLiteral("upload_error.log")));
    QCOMPARE(errors.count("unsent.bin,ret=-1 ."), 5);
    // The upload stays queued for a caller that waits on.
    QCOMPARE(query(m_dir->filePath(QStringLiteral("upload.db")),
                   QStringLiteral("SELECT file_path FROM upload_resume;"))
                 .size(),
             1);
}

void tst_UploadTransfer::randomFaults()
{
    m_store->setRandomFaults(20261213, 30, 10);
    QVERIFY(startLibrary());
    const QList<QPair<QString, QByteArray>> files{{QStringLiteral("r1.bin"), pattern(700000, 11)},
                                                  {QStringLiteral("r2.bin"), pattern(300000, 12)},
                                                  {QStringLiteral("r3.bin"), pattern(2000, 13)}};
    QStringList paths;
    for (const auto &file : files)
        paths << queue(file.first, file.second);
    QTRY_VERIFY_WITH_TIMEOUT(finished(paths[0]) && finished(paths[1]) && finished(paths[2]),
                             120000);
    QVERIFY(m_store->faultsInjected() > 0);
    for (int i = 0; i < files.size(); ++i) {
        QCOMPARE(readFile(m_store->storedFile(files[i].first)), files[i].second);
        QCOMPARE(progressOf(paths[i]).count(100), 1);
    }
    QVERIFY(query(m_dir->filePath(QStringLiteral("upload.db")),
                  QStringLiteral("SELECT * FROM upload_resume;"))
                .isEmpty());
}

void tst_UploadTransfer::resumeAfterKill()
{
    const int size = 20 * 1024 * 1024;
    const QByteArray content = pattern(size, 21);
    const QString file = m_dir->filePath(QStringLiteral("big.log"));
    writeFile(file, content);
    writeFile(m_dir->filePath(QStringLiteral("upload.json")),
              FileStore::uploadJson(m_server->baseUrl()));
    m_store->setChunkDelayMs(15);

    const QString helper = QStringLiteral(UPLOAD_RESUME_HELPER);
    QProcess first;
    first.start(helper, {m_dir->path(), m_dir->path(), QString::fromLatin1(kTokenKey),
                         QStringLiteral("file=") + file});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_store->heldBytes(QStringLiteral("big.log")) > size / 3, 30000);
    first.kill();
    QVERIFY(first.waitForFinished());
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    // A chunk the helper sent before it died may still be on its way into the store.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->service()->connectionCount(), 0, 10000);

    const qint64 held = m_store->heldBytes(QStringLiteral("big.log"));
    QVERIFY(held < size);
    const auto rows = query(m_dir->filePath(QStringLiteral("upload.db")),
                            QStringLiteral("SELECT session_id, url FROM upload_resume;"));
    QCOMPARE(rows.size(), 1);
    QVERIFY(!rows[0][0].isEmpty());
    QCOMPARE(rows[0][1], m_server->baseUrl() + QStringLiteral("upload"));
    m_server->service()->clearRequests();

    QProcess second;
    second.start(helper, {m_dir->path(), m_dir->path(), QString::fromLatin1(kTokenKey)});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardOutput().contains("progress 100"));

    QVERIFY(requests(QStringLiteral("/ask_auth")).isEmpty());
    QVERIFY(requests(QStringLiteral("/try_upload")).isEmpty());
    const auto chunks = requests(QStringLiteral("/upload"));
    QVERIFY(chunks.size() >= 2);
    QCOMPARE(chunks[0].header("Session-Id"), rows[0][0].toLatin1());
    QCOMPARE(chunks[0].header("X-Content-Range"), QByteArray("bytes 0-1023/20971520"));
    QVERIFY(chunks[1].header("X-Content-Range").startsWith("bytes " + QByteArray::number(held)));
    qint64 resent = 0;
    for (const RecordedRequest &post : chunks)
        resent += post.body.size();
    QVERIFY(resent < size - held + 2 * 262144);

    const QString stored = m_store->storedFile(QStringLiteral("big.log"));
    QCOMPARE(md5Hex(readFile(stored)), md5Hex(content));
}

// Two processes on one folder (two clients of one account) resume the same upload at once: one
// sends it, the other leaves it alone, and nothing of it is left for the next start. When both
// hand the file over again, the other's hand-over waits and then finds the file stored.
void tst_UploadTransfer::twoProcessesOnOneFolder_data()
{
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("both resume it") << false;
    QTest::newRow("both hand it over again") << true;
}

void tst_UploadTransfer::twoProcessesOnOneFolder()
{
    QFETCH(bool, handedOver);
    const int size = 8 * 1024 * 1024;
    const QByteArray content = pattern(size, 73);
    const QString file = m_dir->filePath(QStringLiteral("shared.log"));
    writeFile(file, content);
    writeFile(m_dir->filePath(QStringLiteral("upload.json")),
              FileStore::uploadJson(m_server->baseUrl()));
    m_store->setChunkDelayMs(15);
    const QString helper = QStringLiteral(UPLOAD_RESUME_HELPER);
    const QStringList arguments{m_dir->path(), m_dir->path(), QString::fromLatin1(kTokenKey)};
    const QStringList handOver{QStringLiteral("file=") + file};
    QProcess killed;
    killed.start(helper, arguments + handOver);
    QVERIFY(killed.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_store->heldBytes(QStringLiteral("shared.log")) > size / 3, 30000);
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->service()->connectionCount(), 0, 10000);
    m_server->service()->clearRequests();

    QProcess one;
    QProcess other;
    for (QProcess *process : {&one, &other})
        process->start(helper, handedOver ? arguments + handOver : arguments);
    QVERIFY(one.waitForStarted() && other.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        one.state() == QProcess::NotRunning || other.state() == QProcess::NotRunning, 60000);
    QProcess &ended = one.state() == QProcess::NotRunning ? one : other;
    QProcess &left = &ended == &one ? other : one;
    QCOMPARE(ended.exitCode(), 0);
    if (handedOver) {
        QVERIFY(left.waitForFinished(30000));
        QCOMPARE(left.exitCode(), 0);
        QCOMPARE(left.readAllStandardOutput().count("progress 100"), 1);
    } else {
        // The one left sends nothing of the upload the other finished.
        QTest::qWait(1500);
        QCOMPARE(left.state(), QProcess::Running);
        left.kill();
        QVERIFY(left.waitForFinished());
        QVERIFY(!left.readAllStandardOutput().contains("progress"));
    }

    QStringList ranges;
    for (const RecordedRequest &post : requests(QStringLiteral("/upload"))) {
        const QString range = QString::fromLatin1(post.header("X-Content-Range"));
        QVERIFY2(!ranges.contains(range), qPrintable(range));
        ranges << range;
    }
    QCOMPARE(readFile(m_store->storedFile(QStringLiteral("shared.log"))), content);
    QVERIFY(query(m_dir->filePath(QStringLiteral("upload.db")),
                  QStringLiteral("SELECT * FROM upload_resume;"))
                .isEmpty());
    const QByteArray errors = readFile(m_dir->filePath(QStringLiteral("upload_error.log")));
    QVERIFY2(!errors.contains("locked"), errors.constData());
}

// Another process on the folder ends an upload (its file changed), and this one takes a new
// hand-over of the file before it has looked at what the other let go of: it is busy sending
// another file. From then on the hand-over holds the file: a third process started meanwhile
// finds it sent elsewhere.
void tst_UploadTransfer::handOverAsTheOtherProcessEndsIt()
{
    // The other process waits after its first chunk until its file has changed, so that it is
    // still on its way however long this one takes to start and send. Every chunk is answered
    // late: this one still sends its first file when the other has ended.
    m_store->setChunkDelayMs(200);
    QByteArray content = pattern(4 * 1024 * 1024, 81);
    const QString file = m_dir->filePath(QStringLiteral("ended.pdf"));
    const QString key = QStringLiteral("_d_ended.pdf");
    QVERIFY(writeFile(file, content));
    writeFile(m_dir->filePath(QStringLiteral("upload.json")),
              FileStore::uploadJson(m_server->baseUrl()));
    const QString helper = QStringLiteral(UPLOAD_RESUME_HELPER);
    const QStringList arguments{m_dir->path(), m_dir->path(), QString::fromLatin1(kTokenKey)};
    QProcess other;
    other.start(helper, arguments + driveOptions(file, content) + QStringList{"pause"});
    QVERIFY(other.waitForStarted());
    QByteArray otherOutput;
    QTRY_VERIFY_WITH_TIMEOUT((otherOutput += other.readAllStandardOutput()).contains("paused\n"),
                             30000);

    QVERIFY(startLibrary());
    const auto listedElsewhere = [&file] {
        std::vector<waiting_upload> waiting;
        return waiting_uploads(waiting) == 0 && waiting.size() == 1 &&
               waiting[0].path == file.toStdString() && waiting[0].elsewhere;
    };
    QVERIFY(listedElsewhere());
    const QString first = queueHashed(QStringLiteral("first.pdf"), pattern(8 * 1024 * 1024, 82));
    QVERIFY(!first.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_store->heldBytes(QStringLiteral("_d_first.pdf")) > 0, 30000);

    // The other process ends its upload at its next chunk.
    content += "more";
    QVERIFY(writeFile(file, content));
    other.write("go on\n");
    QVERIFY(other.waitForFinished(30000));
    otherOutput += other.readAllStandardOutput();
    QVERIFY2(otherOutput.contains("progress " + QByteArray::number(UPLOAD_FILE_CHANGED) + "\n"),
             otherOutput.constData());
    // Not taken up yet: the first file is still on its way.
    QVERIFY(listedElsewhere());
    Headers headers = driveHeaders(QFileInfo(file).fileName(), content);
    QCOMPARE(upload_file(file.toUtf8().constData(), headers), 0);
    QVERIFY(!finished(first));

    QProcess third;
    third.start(helper, arguments + QStringList{QStringLiteral("list")});
    QVERIFY(third.waitForFinished(30000));
    QVERIFY2(third.exitStatus() == QProcess::NormalExit && third.exitCode() == 0,
             third.readAllStandardError().right(2000).constData());
    const QByteArray listed = third.readAllStandardOutput();
    QVERIFY2(listed.contains("waiting " + file.toUtf8() + " elsewhere"), listed.constData());

    m_store->setChunkDelayMs(0);
    QTRY_VERIFY_WITH_TIMEOUT(finished(first) && finished(file), 30000);
    QCOMPARE(endOf(first), 100);
    QCOMPARE(endOf(file), 100);
    QCOMPARE(readFile(m_store->storedFile(key)), content);
    QTRY_VERIFY_WITH_TIMEOUT(query(m_dir->filePath(QStringLiteral("upload.db")),
                                   QStringLiteral("SELECT * FROM upload_resume;"))
                                 .isEmpty(),
                             5000);
}

void tst_UploadTransfer::lastAnswerLost_data()
{
    QTest::addColumn<int>("size");
    // When the restarted uploader hands the file over again: at once, while the library asks
    // the store, or only once that has ended.
    QTest::addColumn<bool>("handOverAfter");
    QTest::newRow("one chunk") << 100000 << false;
    QTest::newRow("several chunks") << 3 * 262144 + 5000 << false;
    QTest::newRow("handed over after the resumed upload ended") << 3 * 262144 + 5000 << true;
}

void tst_UploadTransfer::lastAnswerLost()
{
    QFETCH(int, size);
    QFETCH(bool, handOverAfter);
    const QByteArray content = pattern(size, 22);
    const QString file = m_dir->filePath(QStringLiteral("done.log"));
    writeFile(file, content);
    writeFile(m_dir->filePath(QStringLiteral("upload.json")),
              FileStore::uploadJson(m_server->baseUrl()));
    const QStringList arguments{m_dir->path(), m_dir->path(), QString::fromLatin1(kTokenKey),
                                QStringLiteral("file=") + file, QStringLiteral("linger=1500")};

    // The store takes the last chunk; the uploader dies before it reads the answer.
    QProcess first;
    std::atomic<qint64> pid{0};
    std::atomic<int> completed{0};
    m_store->setCompletionListener([&pid, &completed](const FileStore::CompletedUpload &) {
        if (++completed == 1 && pid.load() > 0)
            ::kill(pid_t(pid.load()), SIGKILL);
    });
    const auto forget = qScopeGuard([this] { m_store->setCompletionListener(nullptr); });
    first.start(QStringLiteral(UPLOAD_RESUME_HELPER), arguments);
    QVERIFY(first.waitForStarted());
    pid = first.processId();
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    QVERIFY(!first.readAllStandardOutput().contains("progress 100"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->service()->connectionCount(), 0, 10000);
    QCOMPARE(completed.load(), 1);
    m_server->service()->clearRequests();

    // Started again, it hands the file over again, as the log uploader does. Handed over at
    // once, the file reaches the library while the resumed upload asks the store what it holds:
    // a store far away answers later than the few steps from the start to the hand-over take.
    // This store answers at once, on the same machine, and an uploader that a busy machine
    // stalls before it hands over may find its resumed upload ended already, which is the last
    // row's order: so the store answers that question only once the file is handed over.
    struct Gate
    {
        QSemaphore open;
        std::atomic<bool> hold{false};
        std::atomic<bool> holding{false};
    };
    const auto gate = std::make_shared<Gate>();
    gate->hold = !handOverAfter;
    const QMetaObject::Connection held = QObject::connect(
        m_server->service(), &LS::Test::LocalService::requestReceived, m_server->service(),
        [gate](const RecordedRequest &request) {
            if (request.path != QLatin1String("/upload") || !gate->hold.exchange(false))
                return;
            gate->holding = true;
            gate->open.tryAcquire(1, 30000);
        },
        Qt::DirectConnection);
    const auto release = qScopeGuard([gate, held] {
        QObject::disconnect(held);
        gate->open.release();
    });
    QProcess second;
    second.start(QStringLiteral(UPLOAD_RESUME_HELPER),
                 arguments +
                     (handOverAfter ? QStringList{QStringLiteral("after")} : QStringList()));
    if (!handOverAfter) {
        // Handed over once the uploader said it hands over and its main thread sleeps while
        // the store holds the question: the library's thread then waits for the store and
        // holds nothing the hand-over needs, so from that line on the only wait is the one
        // for the hand-over's answer.
        QVERIFY(second.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains("handing over") &&
                                     gate->holding && mainThreadSleeps(second.processId()),
                                 30000);
        gate->open.release();
    }
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    // The store is asked what it holds for the session: no new session, no second copy. A
    // hand-over that comes once that has ended is answered on its own: the store says it
    // holds the file.
    QCOMPARE(second.readAllStandardOutput().count("progress 100"), handOverAfter ? 2 : 1);
    QCOMPARE(requests(QStringLiteral("/ask_auth")).size(), handOverAfter ? 1 : 0);
    QCOMPARE(requests(QStringLiteral("/try_upload")).size(), handOverAfter ? 1 : 0);
    const auto chunks = requests(QStringLiteral("/upload"));
    QCOMPARE(chunks.size(), 1);
    QVERIFY(chunks[0].body.size() <= 1024);
    QCOMPARE(completed.load(), 1);
    QVERIFY(query(m_dir->filePath(QStringLiteral("upload.db")),
                  QStringLiteral("SELECT * FROM upload_resume;"))
                .isEmpty());
    QCOMPARE(md5Hex(readFile(m_store->storedFile(QStringLiteral("done.log")))), md5Hex(content));
}

void tst_UploadTransfer::handOverForAnotherDestination_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("resumed upload waits on a failing store") << false;
    QTest::newRow("resumed upload is on its way") << true;
}

// An earlier run left the file's upload into folder A unfinished, and it is resumed at start.
// The file is then handed over for folder B: it reaches B, and the one completion reported for
// the file comes once it is there.
void tst_UploadTransfer::handOverForAnotherDestination()
{
    QFETCH(bool, running);
    const QByteArray content = pattern(600000, 51);
    const QString file = m_dir->filePath(QStringLiteral("lesson.pdf"));
    writeFile(file, content);
    QVERIFY(startLibrary());
    destroy_upload_sdk();
    const QString db = m_dir->filePath(QStringLiteral("upload.db"));
    query(db, QStringLiteral("INSERT INTO upload_resume VALUES('%1','','','',"
                             "'{\"X-Key-Biz\":\"log\",\"X-Key-Filekey\":\"A_lesson.pdf\","
                             "\"X-Key-Uid\":\"7\"}','%2');")
                  .arg(file, QString::fromLatin1(md5Hex(content))));

    struct Stored
    {
        QMutex mutex;
        QStringList keys;
    };
    const auto stored = std::make_shared<Stored>();
    m_store->setCompletionListener([stored](const FileStore::CompletedUpload &upload) {
        QMutexLocker lock(&stored->mutex);
        stored->keys << upload.fileKey;
    });
    if (running)
        m_store->setChunkDelayMs(200);
    else
        m_store->failNext(FileStore::Credential, FileStore::ServerError, 1);
    QVERIFY(startLibrary());
    if (running)
        QTRY_VERIFY_WITH_TIMEOUT(m_store->heldBytes(QStringLiteral("A_lesson.pdf")) > 0, 10000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(m_store->requestCount(FileStore::Credential), 1, 10000);

    Headers headers{{"X-Key-Biz", "log"}, {"X-Key-Uid", "7"}, {"X-Key-Filekey", "B_lesson.pdf"}};
    QCOMPARE(upload_file(file.toUtf8().constData(), headers), 0);
    QTRY_VERIFY_WITH_TIMEOUT(finished(file), 30000);
    {
        // Stored before the completion was reported.
        QMutexLocker lock(&stored->mutex);
        QVERIFY2(stored->keys.contains(QStringLiteral("B_lesson.pdf")),
                 qPrintable(stored->keys.join(QLatin1Char(' '))));
    }
    QCOMPARE(readFile(m_store->storedFile(QStringLiteral("B_lesson.pdf"))), content);
    QTRY_VERIFY_WITH_TIMEOUT(query(db, QStringLiteral("SELECT * FROM upload_resume;")).isEmpty(),
                             5000);
    QCOMPARE(progressOf(file).count(100), 1);
}

// A file the cloud drive handed over with its hash changes before its turn comes (while
// another file is sent) or while it is sent. Only a change of its bytes ends the upload;
// the store never completes other bytes than those hashed.
void tst_UploadTransfer::changedAfterItsHandOver_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("whileSent");
    QTest::addColumn<int>("end");
    const int changed = UPLOAD_FILE_CHANGED;
    QTest::newRow("grown before its turn") << "grow" << false << changed;
    QTest::newRow("rewritten before its turn") << "rewrite" << false << changed;
    QTest::newRow("touched before its turn") << "touch" << false << 100;
    QTest::newRow("touched while sent") << "touch" << true << 100;
    QTest::newRow("rewritten while sent, time put back") << "rewrite, time back" << true << changed;
}

void tst_UploadTransfer::changedAfterItsHandOver()
{
    QFETCH(QString, change);
    QFETCH(bool, whileSent);
    QFETCH(int, end);
    m_store->setCheckCompletedBytes(true);
    m_store->setChunkDelayMs(200);
    QVERIFY(startLibrary());
    const QByteArray content = pattern(4 * 1024 * 1024, 61);
    QString running;
    if (!whileSent) {
        running = queueHashed(QStringLiteral("first.pdf"), pattern(4 * 1024 * 1024, 62));
        QTRY_VERIFY_WITH_TIMEOUT(!progressOf(running).isEmpty(), 10000);
    }
    const QString file = queueHashed(QStringLiteral("lesson.pdf"), content);
    QVERIFY(!file.isEmpty());
    if (whileSent)
        QTRY_VERIFY_WITH_TIMEOUT(progressOf(file).size() >= 2, 10000);

    QByteArray other = content;
    std::reverse(other.begin(), other.end());
    if (change == QLatin1String("grow")) {
        QFile grown(file);
        QVERIFY(grown.open(QIODevice::Append));
        QCOMPARE(grown.write(other.left(4096)), qint64(4096));
    } else if (change == QLatin1String("rewrite")) {
        QVERIFY(writeFile(file, other));
    } else if (change == QLatin1String("touch")) {
        QVERIFY(touch(file));
    } else {
        QVERIFY(rewriteKeepingTime(file, other));
    }
    if (!running.isEmpty())
        QCOMPARE(cancel_upload(running.toUtf8().constData()), 0);

    QTRY_VERIFY_WITH_TIMEOUT(endOf(file) != 0, 30000);
    QCOMPARE(endOf(file), end);
    const QString stored = m_store->storedFile(QStringLiteral("_d_lesson.pdf"));
    if (end == 100)
        QCOMPARE(readFile(stored), content);
    else
        QVERIFY2(stored.isEmpty(), qPrintable(stored));
    QVERIFY(query(m_dir->filePath(QStringLiteral("upload.db")),
                  QStringLiteral("SELECT * FROM upload_resume;"))
                .isEmpty());
    QCOMPARE(m_store->takeCompletedWithOtherBytes(), QStringList());
    if (end == 100)
        return;

    // The bytes that were hashed, handed over again, are stored as they are.
    m_progress.clear();
    m_store->setChunkDelayMs(0);
    QCOMPARE(queueHashed(QStringLiteral("lesson.pdf"), content), file);
    QTRY_COMPARE_WITH_TIMEOUT(endOf(file), 100, 15000);
    QCOMPARE(readFile(m_store->storedFile(QStringLiteral("_d_lesson.pdf"))), content);
    QCOMPARE(m_store->takeCompletedWithOtherBytes(), QStringList());
}

// A file touched again and again while it is sent is read once: its new time stamps alone
// make it no other file, and its bytes are checked as they are sent.
void tst_UploadTransfer::touchedWhileSentIsReadOnce()
{
    m_store->setCheckCompletedBytes(true);
    m_store->setChunkDelayMs(20);
    const int size = 32 * 1024 * 1024;
    const QByteArray content = pattern(size, 72);
    const QString file = m_dir->filePath(QStringLiteral("touched.pdf"));
    QVERIFY(writeFile(file, content));
    writeFile(m_dir->filePath(QStringLiteral("upload.json")),
              FileStore::uploadJson(m_server->baseUrl()));
    QProcess helper;
    helper.start(QStringLiteral(UPLOAD_RESUME_HELPER),
                 QStringList{m_dir->path(), m_dir->path(), QString::fromLatin1(kTokenKey),
                             QStringLiteral("io")} +
                     driveOptions(file, content));
    QVERIFY(helper.waitForStarted());
    // Touched from its first part on: a file touched before its turn is read once more then.
    QByteArray output;
    while (!output.contains("progress") && helper.waitForReadyRead(10000))
        output += helper.readAllStandardOutput();
    int touches = 0;
    while (!helper.waitForFinished(100)) {
        QVERIFY(touch(file));
        ++touches;
    }
    QCOMPARE(helper.exitCode(), 0);
    output += helper.readAllStandardOutput();
    QVERIFY2(output.contains("progress 100\n"), output.constData());
    QVERIFY(touches >= 10);
    const qint64 read = output.mid(output.lastIndexOf("read ") + 5).trimmed().toLongLong();
    QVERIFY2(read > size && read < size + size / 2, qPrintable(QString::number(read)));
    QCOMPARE(readFile(m_store->storedFile(QStringLiteral("_d_touched.pdf"))), content);
    QCOMPARE(m_store->takeCompletedWithOtherBytes(), QStringList());
}

// A file that went while it waited ends as soon as its turn comes; it asks the store
// nothing.
void tst_UploadTransfer::queuedFileGoneBeforeItsTurn()
{
    m_store->setChunkDelayMs(200);
    QVERIFY(startLibrary());
    const QString running = queueHashed(QStringLiteral("first.pdf"), pattern(4 * 1024 * 1024, 63));
    QTRY_VERIFY_WITH_TIMEOUT(!progressOf(running).isEmpty(), 10000);
    const QString file = queueHashed(QStringLiteral("gone.pdf"), pattern(300000, 64));
    QVERIFY(!file.isEmpty());
    QVERIFY(QFile::remove(file));
    const int credentials = m_store->requestCount(FileStore::Credential);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(cancel_upload(running.toUtf8().constData()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(endOf(file) != 0, 30000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(progressOf(file), QList<int>{UPLOAD_FILE_CHANGED});
    QCOMPARE(m_store->requestCount(FileStore::Credential), credentials);
    QVERIFY(query(m_dir->filePath(QStringLiteral("upload.db")),
                  QStringLiteral("SELECT * FROM upload_resume;"))
                .isEmpty());
}

// Lets go of whatever waits for a writer to open the named pipe, and removes it.
static void removePipe(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    for (int i = 0; i < 20; ++i) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        QTest::qWait(20);
    }
    ::unlink(name.constData());
}

// A file replaced by a named pipe before its turn ends as changed at once, and the worker
// goes on; a pipe where a resumed upload's file was does not hold up the next start.
void tst_UploadTransfer::namedPipeInItsPlace()
{
    m_store->setChunkDelayMs(200);
    QVERIFY(startLibrary());
    const QString running = queueHashed(QStringLiteral("first.pdf"), pattern(4 * 1024 * 1024, 67));
    QTRY_VERIFY_WITH_TIMEOUT(!progressOf(running).isEmpty(), 10000);
    const QString file = queueHashed(QStringLiteral("pipe.pdf"), pattern(300000, 68));
    QVERIFY(!file.isEmpty());
    QVERIFY(QFile::remove(file));
    QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    auto pipe = qScopeGuard([&file] { removePipe(file); });
    QCOMPARE(cancel_upload(running.toUtf8().constData()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(endOf(file) != 0, 3000);
    QCOMPARE(progressOf(file), QList<int>{UPLOAD_FILE_CHANGED});
    // The worker is free: the next upload goes.
    m_store->setChunkDelayMs(0);
    const QString next = queueHashed(QStringLiteral("next.pdf"), pattern(5000, 69));
    QTRY_COMPARE_WITH_TIMEOUT(endOf(next), 100, 5000);
    destroy_upload_sdk();

    const QString db = m_dir->filePath(QStringLiteral("upload.db"));
    query(db, QStringLiteral("INSERT INTO upload_resume VALUES('%1','','','',"
                             "'{\"X-Key-Biz\":\"log\",\"X-Key-Uid\":\"7\"}','%2');")
                  .arg(file, QString::fromLatin1(md5Hex(pattern(300000, 68)))));
    std::atomic<bool> started{false};
    std::thread start([this, &started] {
        startLibrary();
        started = true;
    });
    const bool prompt = QTest::qWaitFor([&started] { return started.load(); }, 3000);
    removePipe(file);
    pipe.dismiss();
    start.join();
    QVERIFY(prompt);
    QVERIFY(query(db, QStringLiteral("SELECT * FROM upload_resume;")).isEmpty());
}

// A drive upload killed part-way whose file changes or goes before the next start: the resumed
// upload ends as changed and stores nothing, whatever the new bytes are. So too when the
// database was written by the previous version, which kept no mark of the caller's hash, or
// when the kill came while the record was written.
void tst_UploadTransfer::resumedDriveUploadOfAChangedFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("database");
    for (const char *database : {"this version", "previous version"}) {
        const QString suffix = QStringLiteral(", ") + QLatin1String(database);
        QTest::newRow(qPrintable("rewritten, same size" + suffix)) << "rewrite" << database;
        QTest::newRow(qPrintable("grown" + suffix)) << "grow" << database;
        QTest::newRow(qPrintable("gone" + suffix)) << "remove" << database;
        QTest::newRow(qPrintable("unchanged" + suffix)) << "none" << database;
    }
    QTest::newRow("grown, record written in part") << "grow"
                                                   << "record written in part";
}

void tst_UploadTransfer::resumedDriveUploadOfAChangedFile()
{
    QFETCH(QString, change);
    QFETCH(QString, database);
    m_store->setCheckCompletedBytes(true);
    m_store->setChunkDelayMs(15);
    const QByteArray content = pattern(8 * 1024 * 1024, 65);
    const QString file = m_dir->filePath(QStringLiteral("resumed.pdf"));
    QVERIFY(writeFile(file, content));
    QVERIFY(killPartWay(file, content));
    const QString db = m_dir->filePath(QStringLiteral("upload.db"));
    if (database == QLatin1String("previous version"))
        query(db, QStringLiteral("DROP TABLE upload_caller_hash;"));
    else if (database == QLatin1String("record written in part"))
        query(db, QStringLiteral("DELETE FROM upload_caller_hash;"));

    QByteArray other = content;
    std::reverse(other.begin(), other.end());
    if (change == QLatin1String("rewrite"))
        QVERIFY(writeFile(file, other));
    else if (change == QLatin1String("grow"))
        QVERIFY(writeFile(file, content + other.left(4096)));
    else if (change == QLatin1String("remove"))
        QVERIFY(QFile::remove(file));

    // Started again, the drive hands the file over again with the hash it had.
    QProcess second;
    second.start(QStringLiteral(UPLOAD_RESUME_HELPER),
                 QStringList{m_dir->path(), m_dir->path(), QString::fromLatin1(kTokenKey)} +
                     driveOptions(file, content));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    const QByteArray output = second.readAllStandardOutput();
    // The hand-over's answer is printed as the call returns, the reports as the uploader's
    // thread makes them: a report may come first.
    QByteArrayList reports = output.split('\n');
    reports.removeAll(QByteArray());
    const bool handedOver = reports.removeOne("hand-over 0");
    const QString stored = m_store->storedFile(QStringLiteral("_d_resumed.pdf"));
    if (change == QLatin1String("none")) {
        QVERIFY2(handedOver && !reports.isEmpty() && reports.last() == "progress 100",
                 output.constData());
        QCOMPARE(readFile(stored), content);
    } else if (change == QLatin1String("remove")) {
        // Refused at once: the drive cancels it.
        QVERIFY2(output == "hand-over -3\ncancel 0\n", output.constData());
        QVERIFY(stored.isEmpty());
    } else {
        QVERIFY2(handedOver && reports == QByteArrayList{"progress -2"}, output.constData());
        QVERIFY(stored.isEmpty());
    }
    QCOMPARE(m_store->takeCompletedWithOtherBytes(), QStringList());
    QVERIFY(query(db, QStringLiteral("SELECT * FROM upload_resume;")).isEmpty());
}

// A drive upload killed part-way waits at the next start, sending nothing, for its caller, who
// alone can put its row back in its list: handed over again, it goes on where it stopped and
// ends once; cancelled, it is gone.
void tst_UploadTransfer::resumedDriveUploadWaitsForItsCaller_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("handed over again at once") << 0 << false;
    QTest::newRow("handed over again after 2 s") << 2000 << false;
    QTest::newRow("cancelled") << 500 << true;
}

void tst_UploadTransfer::resumedDriveUploadWaitsForItsCaller()
{
    QFETCH(int, afterMs);
    QFETCH(bool, cancelled);
    m_store->setCheckCompletedBytes(true);
    m_store->setChunkDelayMs(15);
    const QByteArray content = pattern(8 * 1024 * 1024, 66);
    const QString file = m_dir->filePath(QStringLiteral("again.pdf"));
    QVERIFY(writeFile(file, content));
    QVERIFY(killPartWay(file, content));
    const QString key = QStringLiteral("_d_again.pdf");
    const qint64 held = m_store->heldBytes(key);
    m_server->service()->clearRequests();

    QVERIFY(startLibrary());
    std::vector<waiting_upload> waiting;
    QCOMPARE(waiting_uploads(waiting), 0);
    QCOMPARE(int(waiting.size()), 1);
    QCOMPARE(QString::fromStdString(waiting[0].path), file);
    QCOMPARE(QByteArray::fromStdString(waiting[0].md5), md5Hex(content));
    for (const auto &header : driveHeaders(QFileInfo(file).fileName(), content))
        QCOMPARE(waiting[0].headers[header.first], header.second);
    QTest::qWait(afterMs);
    QVERIFY(m_server->service()->requests().isEmpty());
    QVERIFY(progressOf(file).isEmpty());

    const QString db = m_dir->filePath(QStringLiteral("upload.db"));
    if (cancelled) {
        QCOMPARE(cancel_upload(file.toUtf8().constData()), 0);
        QCOMPARE(waiting_uploads(waiting), 0);
        QVERIFY(waiting.empty());
        QVERIFY(query(db, QStringLiteral("SELECT * FROM upload_resume;")).isEmpty());
        QTest::qWait(500);
        QVERIFY(m_server->service()->requests().isEmpty());
        return;
    }
    QCOMPARE(handOverHashed(file, content), 0);
    QTRY_COMPARE_WITH_TIMEOUT(endOf(file), 100, 15000);
    QTest::qWait(500);
    QCOMPARE(endOf(file), 100);
    QCOMPARE(readFile(m_store->storedFile(key)), content);
    QCOMPARE(m_store->takeCompletedWithOtherBytes(), QStringList());
    QCOMPARE(waiting_uploads(waiting), 0);
    QVERIFY(waiting.empty());
    // Where it stopped: the session kept, only what the store did not hold sent again.
    QVERIFY(requests(QStringLiteral("/ask_auth")).isEmpty());
    qint64 sent = 0;
    for (const RecordedRequest &post : requests(QStringLiteral("/upload")))
        sent += post.body.size();
    QVERIFY2(sent < content.size() - held + 2 * 262144, qPrintable(QString::number(sent)));
    QVERIFY(query(db, QStringLiteral("SELECT * FROM upload_resume;")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_UploadTransfer)
#include "tst_uploadtransfer.moc"
