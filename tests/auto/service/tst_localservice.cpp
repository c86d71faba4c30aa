/*
 * Starts a small HTTP service inside the test process and checks over real sockets what a client
 * gets from it: routes, scripted and failing replies, static files, byte ranges, uploads, a drive
 * and update information. In most tests the service and the client share one thread, so waiting
 * has to run the event loop; a plain blocking read would starve the server. Requests go out
 * through fetch() when Qt's HTTP client may shape them, and through rawExchange() when the exact
 * bytes matter. StoreService puts together a second kind of service on a store folder, so that a
 * test can end it and start another on the same data. Routes and folders are set up before the
 * first request that needs them.
 */
#include "ContentConfigRoutes.h"
#include "DemoRoutes.h"
#include "DemoState.h"
#include "FileStore.h"
#include "LocalService.h"
#include "LocalServiceThread.h"
#include "PushService.h"
#include "RoomHosting.h"
#include "ServiceClientRoutes.h"
#include "UpdateRoutes.h"
#include "upload_token.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace LS::Test;

// Lets a ScriptedReply travel as a column of test data, which Qt Test keeps in a QVariant. The
// macro specialises a template of Qt, so it stands at global scope and ahead of the first
// addColumn<ScriptedReply>().
Q_DECLARE_METATYPE(LS::Test::ScriptedReply)

namespace {

// What is left of a reply once fetch() has deleted it. A transfer that failed half way fills in
// both error and body, so a test can check how far it came as well as that it broke.
struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when the connection ended before a status line came, since the attribute is then an
    // invalid QVariant and converts to 0.
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    // The reply did not end by itself within the wait and was aborted.
    bool abandoned = false;

    // Header names compare without regard to case, as HTTP has it. With a repeated name the first
    // value wins, and a missing one gives an empty array, the same as a header sent without a
    // value.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers) {
            if (qstricmp(h.first.constData(), name.constData()) == 0)
                return h.second;
        }
        return {};
    }
};

// Collects body bytes as they arrive, so a reply that fails half way still shows
// how much came through.
Fetched fetch(QNetworkAccessManager &manager,
              const QByteArray &verb,
              QNetworkRequest request,
              const QByteArray &body = {})
{
    // The readyRead lambda writes into this local by reference. That holds because the reply is
    // deleted before the function returns, so the lambda cannot run later on a dead object.
    Fetched result;
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [&result, reply] { result.body += reply->readAll(); });
    // A real event loop: QNAM feeds uploads between threads in small steps, and
    // polling with sleeps in between would make large transfers crawl.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The check for isFinished() comes first because the spy counts only signals sent after it was
    // made: waiting for one that has already gone by would take the full 60 seconds. The wait is
    // also the time in which a service on this same thread gets to run.
    if (!reply->isFinished() && !finished.wait(60000)) {
        qWarning("Request to %s did not finish", qPrintable(request.url().toString()));
        result.abandoned = true;
        reply->abort();
    }
    // Picks up what came in after the last readyRead. An aborted reply is closed, and reading a
    // closed device gives nothing but a warning, so its body is what the lambda had collected
    // until then.
    if (reply->isOpen())
        result.body += reply->readAll();
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.headers = reply->rawHeaderPairs();
    // Deleted at once and not with deleteLater(): the wait is over, so no signal of the reply is
    // still on the stack.
    delete reply;
    return result;
}

// Sends bytes as they are and reads until the server closes or the time is up.
QByteArray rawExchange(quint16 port, const QByteArray &bytes, int timeoutMs = 5000)
{
    // Returns an empty array if no connection came about, which statusOf() turns into 0. When the
    // time runs out it warns and returns what has arrived, so the caller's comparison decides
    // whether the test fails. Requests therefore ask for "Connection: close", or are ones that the
    // server ends itself; otherwise the call lasts the whole timeout.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Blocking here works even with the server on this thread, because the system completes the
    // connection from the listen queue before the server has accepted it. From here on the server
    // has to run, hence the spy's event loop below.
    if (!socket.waitForConnected(5000))
        return {};
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                     [&] { received += socket.readAll(); });
    QSignalSpy disconnected(&socket, &QTcpSocket::disconnected);
    socket.write(bytes);
    if (!disconnected.wait(timeoutMs))
        qWarning("The server kept the connection open");
    received += socket.readAll();
    return received;
}

// Takes the second word of the first line: "HTTP/1.1 404 Not Found" gives 404. An empty or
// wordless response gives 0, which no test row expects. It reads the first answer in the bytes, so
// an interim "100 Continue" has to be cut off beforehand.
int statusOf(const QByteArray &response)
{
    const QList<QByteArray> parts = response.left(response.indexOf('\r')).split(' ');
    return parts.size() >= 2 ? parts.at(1).toInt() : 0;
}

// Everything after the first blank line, just as it came over the wire: chunked or gzip coding is
// not undone, and further pipelined answers would be part of it. Without a blank line the head
// never ended, and the body is empty.
QByteArray bodyOf(const QByteArray &response)
{
    const int end = response.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : response.mid(end + 4);
}

// Letters that depend on their position, so that lost, repeated or shifted bytes show up in a
// comparison. The steps of 7 run through all 26 letters (a, h, o, v, c, ...), and i / 251 moves
// the sequence on by one letter every 251 bytes, so blocks of a round size do not look alike. The
// product i * 7 fits an int up to about 306 million bytes, well above the 32 MiB used here.
QByteArray patterned(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + (i * 7 + i / 251) % 26);
    return data;
}

// A reply with nothing but a body; the other fields keep the defaults of ScriptedReply, and tests
// change single ones afterwards.
ScriptedReply replyWith(const QByteArray &body)
{
    ScriptedReply reply;
    reply.body = body;
    return reply;
}

// The key as hexadecimal text: 32 digits twice over, 64 in all, which make 32 bytes. The store is
// given the text, while credential() decodes it first, because the mixing function works on the
// raw bytes.
const QByteArray kTokenKey = QByteArrayLiteral("00112233445566778899aabbccddeeff").repeated(2);
// Sent with the drive calls as well as with the chunks, so that an upload and the listing that
// looks for it speak of the same user.
constexpr unsigned int kTeacher = 10001;

// The service as the standalone program puts it together on a store folder.
struct StoreService
{
    // A constructor has no result to return, so whether the service listens is left in `started`,
    // and a test checks that before it sends anything. The routes and the link between store and
    // drive are in place before start(), so the first request already finds them.
    StoreService(const QString &storeDir, const QString &keptFile) : store(storeDir, kTokenKey)
    {
        for (const QString &root : demoContentRoots())
            service.addContentRoot(root);
        demo = registerDemoRoutes(service);
        registerFileStoreRoutes(service, store);
        linkUploadsToDrive(store, demo, keptFile);
        started = service.start();
    }

    // The base address ends in a slash, so the path is given without one in front, as in "upload".
    // The helper of the same name in the test class takes paths with the slash.
    QUrl url(const QString &path) const { return QUrl(service.baseUrl() + path); }

    // A drive call of the teacher; its answer's JSON.
    QJsonObject
    drive(QNetworkAccessManager &manager, const QString &command, const QJsonObject &body)
    {
        // The command is the last part of the path: "cd" becomes api/v1/netdisk/cd. A failed
        // request or an answer that is no JSON object comes back as an empty object, so callers
        // compare a value such as "code" with QJsonValue(0): a missing one is undefined and does
        // not equal 0, whereas toInt() would make it 0.
        QNetworkRequest request(url(QStringLiteral("api/v1/netdisk/") + command));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("ls-uid", QByteArray::number(kTeacher));
        return QJsonDocument::fromJson(
                   fetch(manager, "POST", request, QJsonDocument(body).toJson()).body)
            .object();
    }

    // Folders first, then files, each by its full path; a folder's path ends in a slash. A failed
    // call gives an empty list just as an empty folder does, so a test that expects something to
    // be absent should also expect something to be present.
    QStringList listing(QNetworkAccessManager &manager, const QString &folder)
    {
        const QJsonObject answer = drive(manager, QStringLiteral("cd"), {{"cd_dir", folder}});
        QStringList paths;
        for (const QJsonValue &dir : answer.value(QStringLiteral("dirs")).toArray())
            paths << dir.toObject().value(QStringLiteral("dir")).toString();
        for (const QJsonValue &file : answer.value(QStringLiteral("files")).toArray())
            paths << file.toObject().value(QStringLiteral("filepath")).toString();
        return paths;
    }

    // What the client does for an upload to the drive: the pre-check, then the file store's
    // credential and one chunk. The status of the chunk's answer.
    int upload(QNetworkAccessManager &manager, const QString &path, const QByteArray &bytes)
    {
        // Splits behind the last slash, which stays with the folder: "/草稿.txt" gives the folder
        // "/" and the name "草稿.txt".
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        drive(manager, QStringLiteral("upload_file"),
              {{"upload_dir", path.left(slash + 1)}, {"filename", path.mid(slash + 1)}});
        // The file goes in one chunk whose total equals its size, so the store has it complete
        // with this request. The pre-check's own answer is not looked at; the caller sees the
        // status of the chunk alone.
        return sendChunk(manager, credential(manager), path, bytes, bytes.size());
    }

    // A new upload session of the file store: its id and token.
    QJsonObject credential(QNetworkAccessManager &manager)
    {
        // Not random at all: the bytes are 5, 42, 79 and so on in each call. Two sessions asked
        // for with this same input can therefore differ only by what the service adds, which
        // uploadsAfterARestart() relies on.
        QByteArray random(32, Qt::Uninitialized);
        for (int i = 0; i < random.size(); ++i)
            random[i] = char(i * 37 + 5);
        // mix_upload_token() gets bare pointers and no lengths, so the sizes have to be right
        // here: 32 random bytes, 32 key bytes out of 64 digits, and room for 32 in the result.
        const QByteArray key = QByteArray::fromHex(kTokenKey);
        unsigned char mixed[32];
        mix_upload_token(reinterpret_cast<const unsigned char *>(random.constData()),
                         reinterpret_cast<const unsigned char *>(key.constData()), mixed);
        QNetworkRequest ask(url(QStringLiteral("ask_auth")));
        ask.setRawHeader("X-Key", random.toBase64());
        // The proof that the client knows the key: MD5 over the mixed bytes, written as
        // hexadecimal text, and that text in Base64. X-Key carries the random bytes unmixed, so
        // the service can do the same calculation.
        ask.setRawHeader("X-Token",
                         QCryptographicHash::hash(QByteArray(reinterpret_cast<char *>(mixed), 32),
                                                  QCryptographicHash::Md5)
                             .toHex()
                             .toBase64());
        const QJsonObject answer =
            QJsonDocument::fromJson(fetch(manager, "GET", ask).body).object();
        // The session is JSON inside a JSON string: "msg" holds text that has to be parsed a
        // second time. If either step fails, the result is an empty object, and sendChunk() then
        // sends an empty id and token.
        return QJsonDocument::fromJson(answer.value(QStringLiteral("msg")).toString().toUtf8())
            .object();
    }

    // The first bytes of a file of `total` bytes, in one chunk of that session.
    int sendChunk(QNetworkAccessManager &manager,
                  const QJsonObject &session,
                  const QString &path,
                  const QByteArray &bytes,
                  int total)
    {
        // The bytes must not be empty, as the last position in the range is size - 1 and would
        // become -1. With 1000 bytes of a total of 5000 the range reads "bytes 0-999/5000", and
        // the store answers 201 because the file is unfinished; a range that covers the total
        // gives 200.
        QNetworkRequest chunk(url(QStringLiteral("upload")));
        chunk.setRawHeader("Session-Id",
                           session.value(QStringLiteral("session_id")).toString().toLatin1());
        chunk.setRawHeader("X-Token", session.value(QStringLiteral("token")).toString().toLatin1());
        chunk.setRawHeader("X-Content-Range", "bytes 0-" + QByteArray::number(bytes.size() - 1) +
                                                  "/" + QByteArray::number(total));
        // The store's name for the file is its path with slashes turned into underscores:
        // "/small.txt" is kept as "_small.txt", and the tests look for it on disk under that name.
        // "/a/b" and "/a_b" would share one name, so test paths should not differ in that way
        // alone.
        chunk.setRawHeader("X-Key-Filekey",
                           QString(path).replace(QLatin1Char('/'), QLatin1Char('_')).toUtf8());
        // The checksum covers the bytes of this chunk, not the whole file, which for an unfinished
        // upload has not been sent.
        chunk.setRawHeader("X-File-Md5",
                           QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        chunk.setRawHeader("X-Marlo-Uid", QByteArray::number(kTeacher));
        chunk.setRawHeader("X-Marlo-Filepath", path.toUtf8());
        return fetch(manager, "POST", chunk, bytes).status;
    }

    // Declared before the service because members are destroyed in reverse order: the service,
    // whose routes were registered with this store, goes first and the store after it.
    FileStore store;
    LocalService service;
    std::shared_ptr<DemoState> demo;
    bool started = false;
};

} // namespace

// Qt Test runs init() and cleanup() around each row of data, not just around each function. A row
// therefore begins with a service that has no routes, no recorded requests and a newly opened
// port, and rows can be run singly or in another order.
class tst_LocalService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void scriptedReply_data();
    void scriptedReply();
    void redirect();
    void timing_data();
    void timing();
    void failures_data();
    void failures();
    void recording();
    void staticFiles_data();
    void staticFiles();
    void rangeRequests_data();
    void rangeRequests();
    void contentConfigFollowsPort();
    void addressesFollowTheHostReached_data();
    void addressesFollowTheHostReached();
    void requestBodies_data();
    void requestBodies();
    void continueBeforeBody();
    void largeBodies();
    void protocolErrors_data();
    void protocolErrors();
    void keepAlive();
    void portInUse();
    void ownThread();
    void driveKeptAcrossRestart();
    void uploadsAfterARestart();
    void updateInformation_data();
    void updateInformation();

private:
    // Takes a path with its leading slash and drops it, since the base address already ends in
    // one: "/api/item" is appended as "api/item". A path without the slash would lose its first
    // letter.
    QUrl url(const QString &pathAndQuery) const
    {
        return QUrl(m_service->baseUrl() + pathAndQuery.mid(1));
    }

    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

void tst_LocalService::init()
{
    m_service = std::make_unique<LocalService>();
    // A check that fails here makes Qt Test skip the test function for this row, so the tests can
    // use the service without asking again whether it listens.
    QVERIFY(m_service->start());
    QVERIFY(m_service->port() != 0);
    QCOMPARE(m_service->baseUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(m_service->port()));
    m_manager = std::make_unique<QNetworkAccessManager>();
}

void tst_LocalService::cleanup()
{
    // The client goes before the server, so that the connections it keeps open for reuse are
    // dropped while the service is still there.
    m_manager.reset();
    m_service.reset();
}

void tst_LocalService::routing_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("exact") << QByteArray("GET") << "/api/item" << 200 << QByteArray("exact");
    QTest::newRow("exact, query ignored")
        << QByteArray("GET") << "/api/item?x=1" << 200 << QByteArray("exact");
    QTest::newRow("prefix") << QByteArray("GET") << "/api/other" << 200 << QByteArray("prefix");
    // Two prefixes fit this path: "/api/" for GET and "/api/long/" for any method. The longer one
    // answers, so the length of the prefix counts for more than a route that names the method.
    QTest::newRow("longer prefix wins")
        << QByteArray("GET") << "/api/long/x" << 200 << QByteArray("long");
    QTest::newRow("named method beats any")
        << QByteArray("DELETE") << "/any" << 200 << QByteArray("delete");
    QTest::newRow("any method") << QByteArray("PUT") << "/any" << 200 << QByteArray("any");
    // The path is known, but for GET alone, and the "/api/" prefix is for GET as well. The answer
    // is 404 and not 405; for static files a wrong method gives 405 instead. The empty body in the
    // 404 rows is a filler that routing() does not compare.
    QTest::newRow("wrong method") << QByteArray("POST") << "/api/item" << 404 << QByteArray();
    QTest::newRow("percent-decoded path")
        << QByteArray("GET") << "/files/a%20b" << 200 << QByteArray("space");
    QTest::newRow("handler sees the request")
        << QByteArray("GET") << "/echo?q=hello%20there" << 200 << QByteArray("hello there");
    QTest::newRow("unknown") << QByteArray("GET") << "/nowhere" << 404 << QByteArray();
}

void tst_LocalService::routing()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    // Registered twice on purpose: the later reply replaces the earlier one, so "stale" must not
    // be seen in any row. The "/api/" prefix added next fits "/api/item" too, and the exact route
    // must still win over it.
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/api/item"), replyWith("stale"));
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/api/item"), replyWith("exact"));
    m_service->addPrefixRoute(QStringLiteral("GET"), QStringLiteral("/api/"), replyWith("prefix"));
    m_service->addPrefixRoute(QStringLiteral("*"), QStringLiteral("/api/long/"), replyWith("long"));
    m_service->addRoute(QStringLiteral("*"), QStringLiteral("/any"), replyWith("any"));
    m_service->addRoute(QStringLiteral("DELETE"), QStringLiteral("/any"), replyWith("delete"));
    // Routes are written decoded, with a real space; the request for "/files/a%20b" has to be
    // decoded before it is looked up.
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/files/a b"), replyWith("space"));
    m_service->addHandler(
        QStringLiteral("GET"), QStringLiteral("/echo"), [](const RecordedRequest &request) {
            return replyWith(
                request.queryItems.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)
                    .toUtf8());
        });

    const Fetched got = fetch(*m_manager, verb, QNetworkRequest(url(target)));
    QCOMPARE(got.status, status);
    if (status == 404) {
        QVERIFY(got.header("Content-Type").startsWith("application/json"));
        QVERIFY(got.body.contains("not found"));
    } else {
        QCOMPARE(got.body, body);
    }
}

void tst_LocalService::scriptedReply_data()
{
    QTest::addColumn<ScriptedReply>("reply");

    ScriptedReply created = ScriptedReply::json("{\"id\":7}", 201);
    created.setHeader("X-Trace", "abc");
    QTest::newRow("status, headers, body") << created;

    ScriptedReply error = ScriptedReply::text("broken", 503);
    error.setHeader("Retry-After", "1");
    QTest::newRow("server error") << error;

    ScriptedReply compressed = replyWith(patterned(200000));
    compressed.gzip = true;
    QTest::newRow("gzip") << compressed;

    ScriptedReply empty;
    empty.status = 204;
    QTest::newRow("no content") << empty;
}

void tst_LocalService::scriptedReply()
{
    QFETCH(ScriptedReply, reply);
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/r"), reply);

    const Fetched got = fetch(*m_manager, "GET", QNetworkRequest(url(QStringLiteral("/r"))));
    // The request sets no Accept-Encoding of its own, so Qt asks for gzip and unpacks the answer
    // by itself. That is why the gzip row can compare the body with the unpacked original, like
    // the other rows.
    QCOMPARE(got.status, reply.status);
    QCOMPARE(got.body, reply.body);
    // Goes through the headers listed in the scripted reply, not through those received, so
    // headers that the service adds by itself do not disturb the comparison.
    for (const auto &h : qAsConst(reply.headers))
        QCOMPARE(got.header(h.first), h.second);
    if (reply.gzip) {
        QCOMPARE(got.header("Content-Encoding"), QByteArray("gzip"));
        QVERIFY(got.header("Content-Length").toInt() < reply.body.size() / 4);
    }
}

void tst_LocalService::redirect()
{
    // Only the target is set. The service has to make the 302 status and the Location header out
    // of it, without either being scripted.
    ScriptedReply moved;
    moved.redirectTo = m_service->baseUrl() + QStringLiteral("new");
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/old"), moved);
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/new"), replyWith("moved here"));

    QNetworkRequest manual(url(QStringLiteral("/old")));
    manual.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);
    const Fetched first = fetch(*m_manager, "GET", manual);
    QCOMPARE(first.status, 302);
    QCOMPARE(first.header("Location"), moved.redirectTo.toUtf8());

    QNetworkRequest followed(url(QStringLiteral("/old")));
    followed.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::NoLessSafeRedirectPolicy);
    const Fetched second = fetch(*m_manager, "GET", followed);
    QCOMPARE(second.status, 200);
    QCOMPARE(second.body, QByteArray("moved here"));
    // The body alone would not show that the client asked a second time; the last recorded request
    // does.
    QCOMPARE(m_service->requests().last().path, QStringLiteral("/new"));
}

void tst_LocalService::timing_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("minimumMs");

    ScriptedReply delayed = replyWith("late");
    delayed.delayMs = 300;
    QTest::newRow("delay before answering") << delayed << 300;

    ScriptedReply slow = replyWith(patterned(1000));
    slow.chunkDelayMs = 60;
    slow.chunkSize = 200;
    // 1000 bytes in pieces of 200 are five pieces with four pauses between them, so the body takes
    // at least 4 * 60 = 240 ms. A pause before the first piece or after the last is not counted
    // on.
    QTest::newRow("slow body") << slow << 4 * 60;
}

void tst_LocalService::timing()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(int, minimumMs);
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/t"), reply);

    // Only a lower bound is checked, so a slow machine cannot fail the test. With the allowance of
    // a tenth, the rows need 270 and 216 ms.
    QElapsedTimer timer;
    timer.start();
    const Fetched got = fetch(*m_manager, "GET", QNetworkRequest(url(QStringLiteral("/t"))));
    QCOMPARE(got.error, QNetworkReply::NoError);
    QCOMPARE(got.body, reply.body);
    // Timers may fire a little early.
    QVERIFY2(timer.elapsed() >= minimumMs * 9 / 10, QByteArray::number(timer.elapsed()));
}

void tst_LocalService::failures_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("bytesReceived");
    QTest::addColumn<int>("transferTimeoutMs");

    ScriptedReply dropped = replyWith("never sent");
    dropped.dropConnection = true;
    QTest::newRow("dropped connection") << dropped << 0 << 0;

    ScriptedReply truncated = replyWith(patterned(1000));
    truncated.truncate = true;
    // The body breaks off half way: 500 of 1000 bytes arrive, and the end of the connection tells
    // the client that the rest is missing. No timeout is needed, unlike in the stalled rows, where
    // the connection stays open and silent.
    QTest::newRow("truncated body") << truncated << 500 << 0;

    ScriptedReply silent = replyWith(patterned(1000));
    silent.stallAfterHeaders = true;
    QTest::newRow("stall after headers") << silent << 0 << 300;

    ScriptedReply stuck = replyWith(patterned(1000));
    stuck.stallAfterBytes = 100;
    QTest::newRow("stall after some bytes") << stuck << 100 << 300;
}

void tst_LocalService::failures()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(int, bytesReceived);
    QFETCH(int, transferTimeoutMs);
    m_service->addRoute(QStringLiteral("GET"), QStringLiteral("/f"), reply);

    QNetworkRequest request(url(QStringLiteral("/f")));
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    const Fetched got = fetch(*m_manager, "GET", request);
    // Tells a failure that the client noticed from one that fetch() forced after 60 seconds. Both
    // leave an error, but in the stalled rows the request's own timeout of 300 ms has to end the
    // wait.
    QVERIFY(!got.abandoned);
    QVERIFY(got.error != QNetworkReply::NoError);
    // What arrived must be the beginning of the body, not just the right number of bytes; with 0
    // expected, left(0) is empty.
    QCOMPARE(got.body, reply.body.left(bytesReceived));
}

void tst_LocalService::recording()
{
    QSignalSpy received(m_service.get(), &LocalService::requestReceived);
    m_service->addRoute(QStringLiteral("POST"), QStringLiteral("/rec"), replyWith("ok"));

    QNetworkRequest request(url(QStringLiteral("/rec?a=1&b=x%20y&b=z")));
    request.setRawHeader("X-Zulu", "1");
    request.setRawHeader("X-Alpha", "2");
    request.setRawHeader("X-Mike", "3");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The three escaped bytes are one character in UTF-8, there to show that a body is recorded
    // byte for byte. A hexadecimal escape runs on for as long as hexadecimal digits follow; here
    // the escaped quote ends the last one.
    const QByteArray body = "{\"name\":\"\xe5\xad\xa6\"}";
    QCOMPARE(fetch(*m_manager, "POST", request, body).status, 200);

    QCOMPARE(received.count(), 1);
    const QList<RecordedRequest> requests = m_service->requests();
    QCOMPARE(requests.size(), 1);
    // Refers into the local list, not into the service, so it would stay valid even after
    // clearRequests() below.
    const RecordedRequest &recorded = requests.first();
    QCOMPARE(received.first().first().value<RecordedRequest>().body, body);
    QCOMPARE(recorded.method, QStringLiteral("POST"));
    QCOMPARE(recorded.path, QStringLiteral("/rec"));
    // The raw query keeps its escapes, "x%20y", while the parsed items give "x y". The name b
    // occurs twice, and both values must be kept, in order.
    QCOMPARE(recorded.query, QStringLiteral("a=1&b=x%20y&b=z"));
    QCOMPARE(recorded.queryItems.allQueryItemValues(QStringLiteral("b"), QUrl::FullyDecoded),
             QStringList({QStringLiteral("x y"), QStringLiteral("z")}));
    QCOMPARE(recorded.body, body);
    QCOMPARE(recorded.header("content-TYPE"), QByteArray("application/json"));
    QVERIFY(recorded.header("X-Missing").isEmpty());

    QList<QByteArray> names;
    for (const auto &h : recorded.headers) {
        if (h.first.startsWith("X-"))
            names.append(h.first);
    }
    // The names are in neither rising nor falling order, so the list matches only if headers are
    // kept as they arrived. The filter on "X-" leaves out those that the HTTP client adds by
    // itself.
    QCOMPARE(names, QList<QByteArray>({"X-Zulu", "X-Alpha", "X-Mike"}));

    m_service->clearRequests();
    QVERIFY(m_service->requests().isEmpty());
}

void tst_LocalService::staticFiles_data()
{
    // Whole request lines, because a QUrl may tidy up dots and escapes before they are sent, and
    // the service would never see them as written here.
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("file") << QByteArray("GET /cdn/domain.json") << 200 << QByteArray("{}");
    QTest::newRow("nested, encoded")
        << QByteArray("GET /cdn/sub/a%20b.txt") << 200 << QByteArray("nested");
    QTest::newRow("second folder")
        << QByteArray("GET /update/patch.bin") << 200 << QByteArray("patch");
    QTest::newRow("head") << QByteArray("HEAD /cdn/domain.json") << 200 << QByteArray();
    QTest::newRow("missing") << QByteArray("GET /cdn/none.json") << 404 << QByteArray();
    QTest::newRow("folder itself") << QByteArray("GET /cdn/sub") << 404 << QByteArray();
    QTest::newRow("not a read") << QByteArray("PUT /cdn/domain.json") << 405 << QByteArray();
    QTest::newRow("parent") << QByteArray("GET /cdn/../secret.txt") << 403 << QByteArray();
    QTest::newRow("encoded parent")
        << QByteArray("GET /cdn/%2e%2e/secret.txt") << 403 << QByteArray();
    // Once decoded, this is /cdn/sub/../../secret.txt, two levels up from "sub" and so beside the
    // cdn folder. The check has to come after decoding, since the raw path has no separate ".."
    // part.
    QTest::newRow("encoded slashes")
        << QByteArray("GET /cdn/sub/..%2f..%2fsecret.txt") << 403 << QByteArray();
    // Decoded, the part behind /cdn/ is "/etc/passwd". Joined to a folder carelessly, an absolute
    // path would replace that folder.
    QTest::newRow("absolute") << QByteArray("GET /cdn/%2Fetc/passwd") << 403 << QByteArray();
    QTest::newRow("backslash") << QByteArray("GET /cdn/sub%5c..%5c..%5csecret.txt") << 403
                               << QByteArray();
    // The path is harmless as text and names a file that can be reached through the link, so only
    // resolving the link shows that it leaves the folder. The answer is then 404, as if there were
    // nothing, while paths that leave by their spelling get 403.
    QTest::newRow("link out of the folder")
        << QByteArray("GET /cdn/out/secret.txt") << 404 << QByteArray();
}

void tst_LocalService::staticFiles()
{
    QFETCH(QByteArray, requestLine);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir base(scratch.path());
    QVERIFY(base.mkpath(QStringLiteral("cdn/sub")));
    QVERIFY(base.mkpath(QStringLiteral("update")));
    // The file object is closed when the lambda returns, which writes out what it had buffered, so
    // the service reads complete files afterwards.
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(base.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    QVERIFY(write(QStringLiteral("secret.txt"), "secret"));
    QVERIFY(write(QStringLiteral("cdn/domain.json"), "{}"));
    QVERIFY(write(QStringLiteral("cdn/sub/a b.txt"), "nested"));
    QVERIFY(write(QStringLiteral("update/patch.bin"), "patch"));
    // The link points at the base folder itself, so that cdn/out/secret.txt is the same file as
    // secret.txt.
    QVERIFY(QFile::link(base.path(), base.filePath(QStringLiteral("cdn/out"))));
    m_service->setContentRoot(base.filePath(QStringLiteral("cdn")));
    m_service->addStaticDir(QStringLiteral("/update/"), base.filePath(QStringLiteral("update")));

    const QByteArray response =
        rawExchange(m_service->port(),
                    requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(statusOf(response), status);
    // Checked for every status: a right refusal that still carried the contents would fail here.
    QVERIFY(!bodyOf(response).startsWith("secret"));
    if (status == 200)
        QCOMPARE(bodyOf(response), body);
}

// Byte ranges as a media player asks for them, over a file of 100 bytes.
void tst_LocalService::rangeRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("from"); // the bytes expected: [from, to)
    QTest::addColumn<int>("to");

    QTest::newRow("no range") << QByteArray("GET") << QByteArray() << 200 << QByteArray() << 0
                              << 100;
    QTest::newRow("first bytes") << QByteArray("GET") << QByteArray("bytes=0-9") << 206
                                 << QByteArray("bytes 0-9/100") << 0 << 10;
    QTest::newRow("open-ended") << QByteArray("GET") << QByteArray("bytes=90-") << 206
                                << QByteArray("bytes 90-99/100") << 90 << 100;
    QTest::newRow("last byte") << QByteArray("GET") << QByteArray("bytes=99-99") << 206
                               << QByteArray("bytes 99-99/100") << 99 << 100;
    QTest::newRow("suffix") << QByteArray("GET") << QByteArray("bytes=-5") << 206
                            << QByteArray("bytes 95-99/100") << 95 << 100;
    // The last 500 bytes of a file of 100 are the whole file. It is still answered as a part, with
    // 206 and a range, not as a plain 200.
    QTest::newRow("suffix longer than the file") << QByteArray("GET") << QByteArray("bytes=-500")
                                                 << 206 << QByteArray("bytes 0-99/100") << 0 << 100;
    QTest::newRow("end past the file") << QByteArray("GET") << QByteArray("bytes=95-200") << 206
                                       << QByteArray("bytes 95-99/100") << 95 << 100;
    QTest::newRow("unit in capitals, spaces") << QByteArray("GET") << QByteArray("Bytes= 10-19 ")
                                              << 206 << QByteArray("bytes 10-19/100") << 10 << 20;
    // from and to are equal, so no body is expected, while the status and the range are the same
    // as for a GET.
    QTest::newRow("head") << QByteArray("HEAD") << QByteArray("bytes=0-9") << 206
                          << QByteArray("bytes 0-9/100") << 0 << 0;
    // The last byte of 100 has position 99, so 100 is the first that cannot be served. The 416
    // answer gives the size in place of a range, from which a player can correct itself.
    QTest::newRow("starts at the end") << QByteArray("GET") << QByteArray("bytes=100-") << 416
                                       << QByteArray("bytes */100") << 0 << 0;
    QTest::newRow("beyond the end") << QByteArray("GET") << QByteArray("bytes=150-160") << 416
                                    << QByteArray("bytes */100") << 0 << 0;
    QTest::newRow("empty suffix") << QByteArray("GET") << QByteArray("bytes=-0") << 416
                                  << QByteArray("bytes */100") << 0 << 0;
    // The number has 23 digits and does not fit 64 bits. It must count as a position past the end
    // and give 416; taken for a malformed number, it would be ignored and give 200 like
    // "bytes=a-9".
    QTest::newRow("number past any file")
        << QByteArray("GET") << QByteArray("bytes=99999999999999999999999-") << 416
        << QByteArray("bytes */100") << 0 << 0;
    // Ignored, as HTTP allows: the whole file.
    QTest::newRow("backwards") << QByteArray("GET") << QByteArray("bytes=9-2") << 200
                               << QByteArray() << 0 << 100;
    QTest::newRow("not a number") << QByteArray("GET") << QByteArray("bytes=a-9") << 200
                                  << QByteArray() << 0 << 100;
    QTest::newRow("no dash") << QByteArray("GET") << QByteArray("bytes=5") << 200 << QByteArray()
                             << 0 << 100;
    QTest::newRow("bare dash") << QByteArray("GET") << QByteArray("bytes=-") << 200 << QByteArray()
                               << 0 << 100;
    QTest::newRow("other unit") << QByteArray("GET") << QByteArray("items=0-9") << 200
                                << QByteArray() << 0 << 100;
    QTest::newRow("several ranges")
        << QByteArray("GET") << QByteArray("bytes=0-1,5-6") << 200 << QByteArray() << 0 << 100;
}

void tst_LocalService::rangeRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, from);
    QFETCH(int, to);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QByteArray content = patterned(100);
    QFile file(scratch.filePath(QStringLiteral("clip.mp4")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    // Closed before the request, so that all 100 bytes are on disk and not in the file object's
    // buffer when the service reads them.
    file.close();
    m_service->setContentRoot(scratch.path());

    // A null array means that no Range header is sent at all, which is not the same as sending an
    // empty one.
    const QByteArray rangeLine = range.isNull() ? QByteArray() : "Range: " + range + "\r\n";
    const QByteArray response =
        rawExchange(m_service->port(), method + " /cdn/clip.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                           rangeLine + "Connection: close\r\n\r\n");
    QCOMPARE(statusOf(response), status);
    // The + 2 keeps the line break of the last header, because the pattern below wants one on both
    // sides of a line. The one in front also stops a name from matching in the middle of another
    // header.
    const QByteArray head = response.left(response.indexOf("\r\n\r\n") + 2);
    const auto header = [&head](const QByteArray &name) {
        const QRegularExpression line(
            QStringLiteral("\r\n%1: ([^\r]*)\r\n").arg(QString::fromLatin1(name)),
            QRegularExpression::CaseInsensitiveOption);
        return line.match(QString::fromLatin1(head)).captured(1).toLatin1();
    };
    // A header that is absent is captured as an empty string, which equals the empty value
    // expected in the rows that answer 200.
    QCOMPARE(header("Content-Range"), contentRange);
    if (status != 416) {
        QCOMPARE(header("Accept-Ranges"), QByteArray("bytes"));
        QCOMPARE(header("Content-Type"), QByteArray("video/mp4"));
    }
    if (status == 416)
        return;
    QCOMPARE(bodyOf(response), content.mid(from, to - from));
    if (status == 206) {
        // "bytes a-b/100": b - a + 1 bytes, also for a HEAD that sends none.
        const QList<QByteArray> ends =
            contentRange.mid(6, contentRange.indexOf('/') - 6).split('-');
        // In "bytes 95-99/100" the slash is at position 11, so 11 - 6 = 5 characters, "95-99", are
        // split at the dash, and the length must be 99 - 95 + 1 = 5.
        QCOMPARE(header("Content-Length").toInt(), ends.at(1).toInt() - ends.at(0).toInt() + 1);
    }
}

void tst_LocalService::contentConfigFollowsPort()
{
    // The committed files, as the standalone service serves them on a port of its own.
    for (const QString &root : demoContentRoots())
        m_service->addContentRoot(root);
    registerContentConfigRoutes(*m_service);
    const QString base = m_service->baseUrl();
    const auto get = [this](const QString &path) {
        return fetch(*m_manager, "GET", QNetworkRequest(url(path)));
    };

    const Fetched upload = get(QStringLiteral("/cdn/client/base_domain/upload.json"));
    QCOMPARE(upload.status, 200);
    const QJsonObject config = QJsonDocument::fromJson(upload.body).object();
    QVERIFY(config.value(QStringLiteral("in_use")).isString());
    // Counted so that the loop cannot pass by finding nothing: a file without environments would
    // otherwise check no address at all.
    int environments = 0;
    for (const QString &key : config.keys()) {
        // The settings mix plain values such as "in_use" with one object for each environment;
        // only the objects carry addresses.
        if (!config.value(key).isObject())
            continue;
        ++environments;
        const QJsonObject env = config.value(key).toObject();
        QCOMPARE(env.value(QStringLiteral("caproxy_url")).toString(), base + "ask_auth");
        QCOMPARE(env.value(QStringLiteral("uploader_url")).toString(), base + "upload");
        // This address is stored without the slash at its end, so one is added before comparing it
        // with the base address.
        QCOMPARE(env.value(QStringLiteral("fileservice_url")).toString() + '/', base);
    }
    QVERIFY(environments > 0);

    const Fetched domain = get(QStringLiteral("/cdn/client/base_domain/domain.json"));
    QCOMPARE(domain.status, 200);
    const QJsonObject hosts = QJsonDocument::fromJson(domain.body).object();
    QVERIFY(!hosts.isEmpty());
    for (const QString &key : hosts.keys())
        QVERIFY2(hosts.value(key).toString().startsWith(base), qPrintable(key));

    QCOMPARE(get(QStringLiteral("/cdn/client/base_domain/Debug/upload.json")).status, 404);
}

void tst_LocalService::addressesFollowTheHostReached_data()
{
    QTest::addColumn<QString>("listen");  // the one address all is served on
    QTest::addColumn<QString>("reached"); // the address a client reaches it by

    // 127.0.0.2 stands in for the machine's address on a network: served there alone, nothing
    // handed out may name 127.0.0.1.
    QTest::newRow("one other address") << "127.0.0.2"
                                       << "127.0.0.2";
    QTest::newRow("every network, by loopback") << "0.0.0.0"
                                                << "127.0.0.1";
    QTest::newRow("every network, by another address") << "0.0.0.0"
                                                       << "127.0.0.2";
}

// A client on another machine reaches the service by the machine's address: the service, its
// push channel and the rooms listen there, and every address the service hands that client (the
// content network's hosts, the room host) names the service as that client reached it.
void tst_LocalService::addressesFollowTheHostReached()
{
    QFETCH(QString, listen);
    QFETCH(QString, reached);

    // A service of its own, as the one from init() listens on the default address and its port
    // cannot be moved to another.
    LocalService service;
    QVERIFY(service.start(0, QHostAddress(listen)));
    const QString named = listen == QLatin1String("0.0.0.0") ? QStringLiteral("127.0.0.1") : listen;
    QCOMPARE(service.baseUrl(), QStringLiteral("http://%1:%2/").arg(named).arg(service.port()));
    PushService push;
    QVERIFY(push.start(0, QHostAddress(listen)));
    QCOMPARE(push.address(), QStringLiteral("%1:%2/").arg(named).arg(push.port()));
    QTcpSocket pushClient;
    pushClient.connectToHost(QHostAddress(reached), push.port());
    QVERIFY(pushClient.waitForConnected(5000));

    const std::shared_ptr<DemoState> demo = registerServiceClientRoutes(service);
    for (const QString &root : demoContentRoots())
        service.addContentRoot(root);
    registerContentConfigRoutes(service);
    // Accepts one user with one made-up token, the same two values that the connectRoom request
    // below sends in its headers.
    demo->setSessionCheck([](quint32 uid, const QString &token) {
        return uid == kDemoTeacher.uid && token == QLatin1String("session");
    });
    RoomHosting rooms;
    rooms.listenAddress = listen;
    QVERIFY(startRoomHosting(*demo, rooms));
    // Stops the rooms even when a check below fails, since a failing QVERIFY returns from the
    // function. Being declared last of these, the guard runs before the service and the push
    // channel are destroyed.
    const auto stop = qScopeGuard([&] { stopRoomHosting(*demo); });

    const QString base = QStringLiteral("http://%1:%2/").arg(reached).arg(service.port());
    const Fetched domain = fetch(
        *m_manager, "GET", QNetworkRequest(QUrl(base + "cdn/client/base_domain/domain.json")));
    QCOMPARE(domain.status, 200);
    const QJsonObject hosts = QJsonDocument::fromJson(domain.body).object();
    QVERIFY(!hosts.isEmpty());
    for (const QString &key : hosts.keys())
        QVERIFY2(hosts.value(key).toString().startsWith(base), qPrintable(key));

    QNetworkRequest connect(QUrl(base + "connectRoom"));
    connect.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    connect.setRawHeader("ls-uid", QByteArray::number(kDemoTeacher.uid));
    connect.setRawHeader("ls-token", "session");
    // The ids are widened to qint64 because QJsonValue has no constructor for unsigned integers.
    const Fetched answer = fetch(*m_manager, "POST", connect,
                                 QJsonDocument(QJsonObject{{"uid", qint64(kDemoTeacher.uid)},
                                                           {"roomid", qint64(kDemoLive.room)}})
                                     .toJson());
    QCOMPARE(answer.status, 200);
    const QJsonObject reply = QJsonDocument::fromJson(answer.body).object();
    QCOMPARE(reply.value(QStringLiteral("code")).toInt(), 0);
    // "data" is a string that holds JSON, so it is parsed a second time after the answer itself.
    const QJsonObject data =
        QJsonDocument::fromJson(reply.value(QStringLiteral("data")).toString().toUtf8()).object();
    const QString roomAddress = data.value(QStringLiteral("room_addr")).toString();
    QVERIFY2(roomAddress.startsWith(reached + QLatin1Char(':')), qPrintable(roomAddress));
    // The port is what follows the colon in the address handed out. Connecting to it shows that
    // the rooms really listen where the client is sent, and that the address does not merely look
    // right.
    QTcpSocket roomClient;
    roomClient.connectToHost(QHostAddress(reached),
                             roomAddress.section(QLatin1Char(':'), 1).toUShort());
    QVERIFY(roomClient.waitForConnected(5000));
}

void tst_LocalService::requestBodies_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("body");

    const QByteArray chunkedHead = "POST /up HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Transfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("chunked, one write")
        << QByteArrayList({chunkedHead + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"})
        << QByteArray("hello world");
    // The cuts fall where a parser is most likely to lose its place: inside the head, after the
    // size "A" (10 in capital hexadecimal), within the data, and between a carriage return and its
    // line feed. An extension behind a size and a trailer after the last chunk must be skipped.
    // The data is ten bytes and then one: "0123456789x".
    QTest::newRow("chunked, split everywhere")
        << QByteArrayList({chunkedHead.left(20), chunkedHead.mid(20) + "A", "\r\n0123", "456789\r",
                           "\n1;ext=1\r\nx\r\n0\r\nTrailer: t\r\n", "\r\n"})
        << QByteArray("0123456789x");
    // Three of the eight bytes come together with the head and five in a later write, so the body
    // has to be carried on over two reads.
    QTest::newRow("content length, split")
        << QByteArrayList({"POST /up HTTP/1.1\r\nContent-Length: 8\r\n\r\nabc", "defgh"})
        << QByteArray("abcdefgh");
}

void tst_LocalService::requestBodies()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, body);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_service->port());
    QVERIFY(socket.waitForConnected(5000));
    // The pause runs the event loop, so that the server reads each piece by itself. Without it the
    // system could join several writes, and the splits would not be tested.
    for (const QByteArray &piece : qAsConst(pieces)) {
        socket.write(piece);
        QVERIFY(socket.waitForBytesWritten(5000));
        QTest::qWait(20);
    }
    // No route is registered for /up; the test relies on requests being recorded even if nothing
    // answers them but a 404.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 1, 5000);
    QCOMPARE(m_service->requests().first().body, body);
}

void tst_LocalService::continueBeforeBody()
{
    m_service->addRoute(QStringLiteral("PUT"), QStringLiteral("/up"), replyWith("stored"));
    QTcpSocket socket;
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_service->port());
    // Written before the connection stands: QTcpSocket keeps the bytes and sends them once it is
    // connected, while the checks below run the event loop.
    socket.write("PUT /up HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
                 "Transfer-Encoding: chunked\r\n\r\n");
    // The comparison is with the whole of what was received, so it also shows that no final answer
    // was sent before the body.
    QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"), 5000);
    socket.write("4\r\ndata\r\n0\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(received.endsWith("stored"), 5000);
    // Skips the interim answer up to its blank line; statusOf() would otherwise find its 100.
    QCOMPARE(statusOf(received.mid(received.indexOf("\r\n\r\n") + 4)), 200);
    QCOMPARE(m_service->requests().first().body, QByteArray("data"));
}

void tst_LocalService::largeBodies()
{
    const QByteArray big = patterned(32 * 1024 * 1024);
    m_service->addHandler(QStringLiteral("*"), QStringLiteral("/echo"),
                          [](const RecordedRequest &request) { return replyWith(request.body); });
    const Fetched echoed =
        fetch(*m_manager, "POST", QNetworkRequest(url(QStringLiteral("/echo"))), big);
    QCOMPARE(echoed.status, 200);
    QVERIFY(echoed.body == big);

    // Many small chunks, the way a streaming client sends them.
    QByteArray chunked = "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n"
                         "Connection: close\r\n\r\n";
    // The loop writes this number as the size of each chunk without looking at what is left, so
    // the body has to be a multiple of it. 32 MiB make exactly 2048 chunks of 16 KiB, each
    // announced as "4000".
    const int piece = 16 * 1024;
    // Room for all of it at once: appending a concatenation grows the array only to the size
    // it needs, and each of two thousand appends would then copy the whole of it again.
    chunked.reserve(chunked.size() + big.size() + (big.size() / piece + 1) * 16);
    for (int offset = 0; offset < big.size(); offset += piece)
        chunked += QByteArray::number(piece, 16) + "\r\n" + big.mid(offset, piece) + "\r\n";
    chunked += "0\r\n\r\n";
    // Two minutes, as the client and the server take turns on one thread to move 32 MiB there and
    // back.
    const QByteArray response = rawExchange(m_service->port(), chunked, 120000);
    QCOMPARE(statusOf(response), 200);
    QVERIFY(bodyOf(response) == big);
}

void tst_LocalService::protocolErrors_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    QTest::newRow("bad request line") << QByteArray("NONSENSE\r\n\r\n") << 400;
    QTest::newRow("not HTTP/1") << QByteArray("GET / SPDY/3\r\n\r\n") << 400;
    QTest::newRow("header without colon")
        << QByteArray("GET / HTTP/1.1\r\nBroken header\r\n\r\n") << 400;
    QTest::newRow("bad length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -4\r\n\r\n")
                                << 400;
    // The request is not complete: the server has to refuse as soon as it has read the size line,
    // without waiting for data that it could not measure.
    QTest::newRow("bad chunk size")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << 400;
    // 501 and not 400: the request is well formed, but the server does not know this coding and so
    // cannot tell where the body ends.
    QTest::newRow("unknown transfer coding")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n") << 501;
    // The header line never ends, so the limit has to act while the head is still coming in and
    // not once it is complete.
    QTest::newRow("huge head") << QByteArray("GET / HTTP/1.1\r\nX-Big: " +
                                             QByteArray(100 * 1024, 'x'))
                               << 431;
}

void tst_LocalService::protocolErrors()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    // The server answers and closes; rawExchange returns once it has.
    const QByteArray response = rawExchange(m_service->port(), request);
    QCOMPARE(statusOf(response), status);
    QVERIFY(response.contains("Connection: close"));
}

void tst_LocalService::keepAlive()
{
    m_service->addHandler(
        QStringLiteral("GET"), QStringLiteral("/n"),
        [](const RecordedRequest &request) { return replyWith(request.query.toUtf8()); });

    QCOMPARE(fetch(*m_manager, "GET", QNetworkRequest(url(QStringLiteral("/n?1")))).body,
             QByteArray("1"));
    QCOMPARE(fetch(*m_manager, "GET", QNetworkRequest(url(QStringLiteral("/n?2")))).body,
             QByteArray("2"));
    QList<RecordedRequest> requests = m_service->requests();
    QCOMPARE(requests.size(), 2);
    // Both requests went through the same manager, which keeps its connection for reuse; the ids
    // are equal only if the server left it open after the first answer.
    QCOMPARE(requests.at(0).connectionId, requests.at(1).connectionId);

    // Pipelined requests are answered in order; "Connection: close" ends the connection.
    const QByteArray response =
        rawExchange(m_service->port(), "GET /n?a HTTP/1.1\r\n\r\n"
                                       "GET /n?b HTTP/1.1\r\n\r\n"
                                       "GET /n?c HTTP/1.1\r\nConnection: close\r\n\r\n"
                                       "GET /n?ignored HTTP/1.1\r\n\r\n");
    // Four requests are sent and three answered, because the third asks to close. The fourth must
    // be neither answered nor recorded, which the count of 2 + 3 = 5 below confirms.
    QCOMPARE(response.count("HTTP/1.1 200"), 3);
    QVERIFY(response.indexOf("\r\n\r\na") < response.indexOf("\r\n\r\nb"));
    QVERIFY(response.endsWith("\r\n\r\nc"));
    requests = m_service->requests();
    QCOMPARE(requests.size(), 5);
    QCOMPARE(requests.at(2).connectionId, requests.at(4).connectionId);
    QVERIFY(requests.at(2).connectionId != requests.at(0).connectionId);
}

void tst_LocalService::portInUse()
{
    LocalService second;
    // Has to come before the call that warns. It also makes the test fail if the warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot listen")));
    QVERIFY(!second.start(m_service->port()));
    QCOMPARE(second.port(), quint16(0));

    const quint16 port = m_service->port();
    // Once the first service has let go of the port, the second must be able to take it, even
    // though its first start failed: an unsuccessful start leaves a service that can be started
    // again.
    m_service->stop();
    QCOMPARE(m_service->port(), quint16(0));
    QVERIFY(second.start(port));
}

void tst_LocalService::ownThread()
{
    LocalServiceThread thread;
    thread.service()->addRoute(QStringLiteral("GET"), QStringLiteral("/before"),
                               replyWith("before"));
    const quint16 port = thread.startAndWait();
    QVERIFY(port != 0);
    QCOMPARE(thread.baseUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    // Added from this thread while the service is already running on the other one, so adding
    // routes has to work across threads; the first route covers the time before the start.
    thread.service()->addRoute(QStringLiteral("GET"), QStringLiteral("/after"), replyWith("after"));

    // Blocking calls on this thread: only a server on another thread can answer them.
    for (const QByteArray &path : {QByteArray("/before"), QByteArray("/after")}) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET " + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
        QByteArray response;
        // Ends when the server closes the connection, which it was asked to do. On a connection
        // left open, the loop would go on until five seconds had passed without data.
        while (socket.waitForReadyRead(5000))
            response += socket.readAll();
        QCOMPARE(bodyOf(response), path.mid(1));
    }
    QCOMPARE(thread.service()->requests().size(), 2);

    thread.stopAndWait();
    QCOMPARE(thread.service()->port(), quint16(0));
}

// What users put into the drive is listed again by a service started later on the same store.
void tst_LocalService::driveKeptAcrossRestart()
{
    QTemporaryDir store;
    QTemporaryDir state;
    QVERIFY(store.isValid() && state.isValid());
    const QString kept = state.filePath(QStringLiteral("kept.json"));
    // The names hold spaces and characters outside Latin-1, so they also test how paths are
    // written in headers, in JSON and on disk. The slash at the end marks a folder.
    const QString folder = QStringLiteral("/新建 文件夹/");
    const QString inFolder = folder + QStringLiteral("讲义.txt");
    const QString atRoot = QStringLiteral("/草稿.txt");
    const QString deleted = QStringLiteral("/删掉.txt");
    {
        // The inner block is the first run of the service: its end destroys service and store, so
        // that the second run has nothing but the files in the two folders to go by.
        StoreService before(store.path(), kept);
        QVERIFY(before.started);
        QCOMPARE(before.drive(*m_manager, QStringLiteral("create_dir"), {{"create_dir", folder}})
                     .value(QStringLiteral("code")),
                 QJsonValue(0));
        QCOMPARE(before.upload(*m_manager, inFolder, "lesson notes"), 200);
        QCOMPARE(before.upload(*m_manager, atRoot, "draft"), 200);
        QCOMPARE(before.upload(*m_manager, deleted, "gone"), 200);
        QVERIFY(before.listing(*m_manager, folder).contains(inFolder));
        QCOMPARE(before.drive(*m_manager, QStringLiteral("del_file"), {{"file_path", deleted}})
                     .value(QStringLiteral("code")),
                 QJsonValue(0));
    }
    // Bytes removed from the store by hand leave no entry behind.
    QVERIFY(QFile::remove(store.filePath(QStringLiteral("_草稿.txt"))));

    // Three things must come back differently: the file in the folder is listed, the one deleted
    // through the drive stays away, and the one whose bytes were removed by hand is dropped
    // although no drive call deleted it.
    StoreService after(store.path(), kept);
    QVERIFY(after.started);
    const QStringList root = after.listing(*m_manager, QStringLiteral("/"));
    QVERIFY2(root.contains(folder), qPrintable(root.join(QLatin1Char(','))));
    QVERIFY(root.contains(QStringLiteral("/课件/"))); // the demo files are there as ever
    QVERIFY(!root.contains(deleted));
    QVERIFY(!root.contains(atRoot));
    QCOMPARE(after.listing(*m_manager, folder), QStringList{inFolder});
    const QJsonObject file =
        after.drive(*m_manager, QStringLiteral("get_file"), {{"filepath", inFolder}})
            .value(QStringLiteral("file"))
            .toObject();
    // Follows the address that the drive gives out now. One kept from the first run could name a
    // port that is no longer served, so this shows that addresses are made for the running
    // service.
    const Fetched bytes = fetch(
        *m_manager, "GET", QNetworkRequest(QUrl(file.value(QStringLiteral("fileurl")).toString())));
    QCOMPARE(bytes.status, 200);
    QCOMPARE(bytes.body, QByteArray("lesson notes"));
}

// An upload the store was taking when it ended leaves its part behind; the next start neither
// hands its session to anyone again nor lets a new upload grow that part.
void tst_LocalService::uploadsAfterARestart()
{
    QTemporaryDir store;
    QVERIFY(store.isValid());
    // Lives across both starts, so the ids of the second run are compared with those of the first:
    // four in all, and no two alike.
    QSet<QString> issued;
    for (int start = 0; start < 2; ++start) {
        StoreService service(store.path(), QString());
        QVERIFY(service.started);
        // The sessions in the other order at the second start: the small file takes what was
        // the unfinished upload's place in the first.
        QJsonObject unfinished;
        QJsonObject session;
        if (start == 0)
            unfinished = service.credential(*m_manager);
        session = service.credential(*m_manager);
        if (start == 1)
            unfinished = service.credential(*m_manager);
        // 1000 bytes of 5000, never continued. The part is still in the store when the service
        // ends at the close of the loop's body, and the second start meets it.
        QCOMPARE(service.sendChunk(*m_manager, unfinished, QStringLiteral("/big.bin"),
                                   patterned(1000), 5000),
                 201);
        // The text differs from one start to the next, so a file left from the first run cannot
        // pass for that of the second.
        const QByteArray small = "small file, " + QByteArray::number(start);
        QCOMPARE(service.sendChunk(*m_manager, session, QStringLiteral("/small.txt"), small,
                                   small.size()),
                 200);
        // Read from disk and compared as a whole: bytes added to an old part would make it longer
        // than the text just sent.
        QFile stored(service.store.storedFile(QStringLiteral("_small.txt")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), small);
        for (const QJsonObject &credential : {unfinished, session}) {
            const QString id = credential.value(QStringLiteral("session_id")).toString();
            QVERIFY2(!issued.contains(id), qPrintable(id));
            issued << id;
        }
    }
}

void tst_LocalService::updateInformation_data()
{
    QTest::addColumn<QString>("served");   // update_info in the update folder
    QTest::addColumn<QString>("demoFrom"); // the version a demo update starts from
    QTest::addColumn<QString>("latest");
    QTest::newRow("nothing to offer")
        << QString() << QString() << QStringLiteral(LS_CLIENT_VERSION);
    // For this row the two names asked for below differ: update_info gives 9.9.9 from the file,
    // and update_info_qa falls back to the built-in version, since no such file is written.
    QTest::newRow("a file in the update folder")
        << QStringLiteral("9.9.9") << QString() << QStringLiteral("9.9.9");
    QTest::newRow("demo update") << QString() << QStringLiteral("2.0.2.20")
                                 << QStringLiteral("2.0.2.21");
    QTest::newRow("demo update from an updated bundle")
        << QStringLiteral("9.9.9") << QStringLiteral("2.0.2.21\n") << QStringLiteral("2.0.2.22");
}

// The update check of a client and the updater get an answer however the service is started.
void tst_LocalService::updateInformation()
{
    QFETCH(QString, served);
    QFETCH(QString, demoFrom);
    QFETCH(QString, latest);

    QTemporaryDir updates;
    QVERIFY(updates.isValid());
    if (!served.isEmpty()) {
        QVERIFY(QDir(updates.path()).mkpath(QStringLiteral("client/classroom-mac")));
        QFile file(updates.filePath(QStringLiteral("client/classroom-mac/update_info")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The raw strings put the version between quotes, giving
        // {"latestVer":"9.9.9","patches":[]}. The file is closed at the end of this block, so its
        // contents are on disk before the service is asked.
        file.write(R"({"latestVer":")" + served.toUtf8() + R"(","patches":[]})");
    }
    m_service->addStaticDir(QStringLiteral("/update/"), updates.path());
    registerUpdateRoutes(*m_service, served.isEmpty() ? QString() : updates.path(), demoFrom);

    for (const QString &name : {QStringLiteral("update_info"), QStringLiteral("update_info_qa")}) {
        const Fetched info =
            fetch(*m_manager, "GET", QNetworkRequest(url("/update/client/classroom-mac/" + name)));
        QCOMPARE(info.status, 200);
        const QJsonObject object = QJsonDocument::fromJson(info.body).object();
        const QString expected =
            name == QLatin1String("update_info_qa") && !served.isEmpty() && demoFrom.isEmpty()
                ? QStringLiteral(LS_CLIENT_VERSION) // no such file served
                : latest;
        QCOMPARE(object.value(QStringLiteral("latestVer")).toString(), expected);
        const QJsonArray patches = object.value(QStringLiteral("patches")).toArray();
        // Only a demo update offers a patch. The loop goes on to the next name when there is none,
        // so the download below is checked in the two demo rows alone.
        QCOMPARE(patches.size(), demoFrom.isEmpty() ? 0 : 1);
        if (patches.isEmpty())
            continue;
        // The patch the updater downloads, as the entry describes it.
        const QJsonObject entry = patches.first().toObject();
        QCOMPARE(entry.value(QStringLiteral("version")).toString(), latest);
        const Fetched patch =
            fetch(*m_manager, "GET",
                  QNetworkRequest(url("/update/client/classroom-mac/" + latest + "/" +
                                      entry.value(QStringLiteral("diffPatch")).toString())));
        QCOMPARE(patch.status, 200);
        // Size and checksum are what the entry promises about the download, so they are checked
        // against the bytes received and not against each other.
        QCOMPARE(patch.body.size(), entry.value(QStringLiteral("diffPatchSize")).toInt());
        QCOMPARE(QString::fromLatin1(
                     QCryptographicHash::hash(patch.body, QCryptographicHash::Md5).toHex()),
                 entry.value(QStringLiteral("md5File")).toString());
        // The expected archive is built anew here and holds one file, the version, whose text is
        // the new version without a line break. Comparing whole archives needs storedZip() to give
        // the same bytes for the same input.
        QCOMPARE(patch.body,
                 storedZip(QStringLiteral("Contents/Resources/version"), latest.toUtf8()));
    }
}

// Sets up a QCoreApplication, whose event loop the sockets need, without asking for a display.
QTEST_GUILESS_MAIN(tst_LocalService)

#include "tst_localservice.moc"
