// The HTTP engine and the network manager against the local service on loopback:
// outcomes of transfers, header lines on the wire, gzip, failover, network state,
// stopped downloads and the stall limit.

#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpHelperBase.h"
#include "Http/Global/HttpProgressReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Global/HttpThread.h"
#include "UserConfig.h"

#include "Base/AvailableServerConfig.h"
#include "Base/InstallSettings.h"

#include "LocalService.h"
#include "LocalServiceThread.h"
#include "RefusedPort.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <list>
#include <mutex>

#include <zlib.h>

using LS::HttpReply;
using LS::Test::LocalService;
using LS::Test::RecordedRequest;
using LS::Test::ScriptedReply;

namespace {

// An upper bound for waits that normally end much sooner. It has to stay above the 8000 ms that
// engineStallLimit() allows, or that check could no longer tell a late end from a missing one.
constexpr int kWaitMs = 10000;

// An engine with a queue of its own, so these transfers never meet the manager's.
class PrivateQueueThread : public LS::HttpThread
{
public:
    // The engine calls the queue below until it stops: it stops before the queue goes.
    ~PrivateQueueThread() override
    {
        stop();
        wait();
    }
    // Called on the test's thread while the engine's thread takes replies out, hence the lock. The
    // queue holds plain pointers; the reply still belongs to the caller, who frees it.
    void push(HttpReply *reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.append(reply);
    }
    // The test for empty and the removal share one lock, so no other thread can empty the queue
    // between them. Replies leave in the order they were pushed, and nullptr tells the engine that
    // nothing is waiting.
    HttpReply *dequeueHttpReply() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.isEmpty() ? nullptr : m_queue.takeFirst();
    }
    bool queueEmpty() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.isEmpty();
    }

private:
    std::mutex m_mutex;
    QList<HttpReply *> m_queue;
};

// Stands in for a caller of the static request functions: it counts what it is told and keeps a
// guarded pointer to the last reply. That pointer turns null when the reply is deleted, which is
// how the tests see that it was released.
class TestClient : public LS::HttpHelperBase
{
public:
    QList<QByteArray> bodies;
    int netErrors = 0;
    QPointer<HttpReply> last;

protected:
    // The body is taken now, because the reply is released once it has been handled and cannot be
    // asked later.
    void processReply(HttpReply *reply) override
    {
        last = reply;
        bodies.append(reply->resp());
    }
    void processNetError(HttpReply *reply) override
    {
        last = reply;
        ++netErrors;
    }
};

// A port that refuses connections until the end of the run.
quint16 refusedPort()
{
    // The holders stay until the process ends, so a port handed out once is not given to another
    // program or another call in the meantime. A std::list builds its elements in place and does
    // not move them when it grows.
    static std::list<LS::Test::RefusedPort> held;
    held.emplace_back();
    return held.back().port();
}

QString hostOf(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// The header lines this client adds, in the order they arrived.
QList<QByteArray> ownHeaders(const RecordedRequest &request)
{
    static const QList<QByteArray> ours = {"connection", "ls-uid", "ls-token", "content-type"};
    QList<QByteArray> lines;
    for (const auto &header : request.headers) {
        // Names are compared in lower case, but the line keeps the spelling that arrived, so a
        // test can check the exact wording. Others, such as Host or Content-Length, are left out.
        if (ours.contains(header.first.toLower()))
            lines.append(header.first + ':' + header.second);
    }
    return lines;
}

// Repeats a 16-byte pattern until the size is reached and cuts off the rest: 40 bytes take three
// rounds, 48 bytes, of which 40 remain. The result is the same on each call.
QByteArray bigBody(int size)
{
    QByteArray body;
    body.reserve(size);
    while (body.size() < size)
        body += "0123456789abcdef";
    return body.left(size);
}

// About 2.5 MB of gzip that inflates to 2.5 GB of zeros. Each megabyte is deflated
// after a full flush, so one compressed segment repeated makes the whole stream.
QByteArray gzipBomb()
{
    constexpr int kMegabytes = 2500;
    const QByteArray zeros(1 << 20, '\0');
    // The braces zero the structure, which zlib requires of its allocator fields before
    // deflateInit2().
    z_stream stream{};
    // Negative window bits select raw deflate without any wrapper. The header and the trailer are
    // added by hand further down, since one stream produced by zlib could not be put together from
    // repeated pieces.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // Compresses the input in a single deflate() call. The buffer has the size deflateBound()
    // gives plus 64 bytes for the flush marker, so no loop is needed; avail_out then says how much
    // of it to cut off.
    const auto deflatePart = [&stream](const QByteArray &in, int flush) {
        QByteArray out(int(deflateBound(&stream, uLong(in.size()))) + 64, Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        stream.avail_in = uInt(in.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        out.truncate(out.size() - int(stream.avail_out));
        return out;
    };
    // A full flush ends on a byte boundary and forgets the earlier data, so the segment refers to
    // nothing before it and stays valid however often it is repeated. The tail holds just the end
    // of the stream.
    const QByteArray segment = deflatePart(zeros, Z_FULL_FLUSH);
    const QByteArray tail = deflatePart(QByteArray(), Z_FINISH);
    deflateEnd(&stream);

    const uLong segmentCrc =
        crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    uLong crc = crc32(0, nullptr, 0);
    // Combines the checksum of one megabyte 2500 times instead of running 2.5 GB through crc32().
    // A wrong checksum could get the body refused for being damaged, and the test would no longer
    // show the size limit.
    for (int i = 0; i < kMegabytes; ++i)
        crc = crc32_combine(crc, segmentCrc, zeros.size());
    // 2500 * 1048576 is 2621440000, too much for a signed 32-bit int, so the product is computed
    // in 64 bits. It is still below 4294967296, so the 32-bit length field holds it without
    // wrapping.
    const quint32 size = quint32(quint64(kMegabytes) * quint64(zeros.size()));

    QByteArray bomb("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    bomb.reserve(10 + segment.size() * kMegabytes + tail.size() + 8);
    for (int i = 0; i < kMegabytes; ++i)
        bomb += segment;
    bomb += tail;
    // The gzip trailer is the checksum followed by the length, each in four bytes, lowest first.
    // The length 2621440000 is 0x9c400000 and is written as 00 00 40 9c.
    for (quint32 value : {quint32(crc), size}) {
        for (int shift = 0; shift < 32; shift += 8)
            bomb += char((value >> shift) & 0xff);
    }
    return bomb;
}

} // namespace

// Needed for the data columns that hold a whole scripted answer. The macro has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(LS::Test::ScriptedReply)

class tst_HttpTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // The engine alone.
    void engineOutcome_data();
    void engineOutcome();
    void engineStallLimit();
    void engineStopDownload();

    // Through the network manager.
    void headerLinesOnTheWire_data();
    void headerLinesOnTheWire();
    void helperOutcome_data();
    void helperOutcome();
    void everyReplyInflated_data();
    void everyReplyInflated();
    void fatalStatus401();
    void failoverToThirdHost();
    void allHostsDownAndNetworkState();
    void managerStopDownload();
    void signalsOnTheRepliesThread();
    void batchedEndsFreedByReceivers();
    // Has to remain the last test function. It ends the manager's thread, and startThread() does
    // not bring it back, so any test through the manager after it would just see cancelled calls.
    void exitThread();

private:
    // What one transfer on the engine reported; its connections end with it.
    struct EngineResult
    {
        // Receiver of the connections made in runOnEngine(). It lives on the test's thread, so
        // queued signals are handled there, and when it is destroyed the connections go too, along
        // with the lists they write to.
        QObject context;
        QList<int> reasons;
        QList<int> statuses;
    };
    HttpReply *runOnEngine(HttpReply *reply, EngineResult *result);

    QTemporaryDir m_resources;
    LocalService m_service;    // outside the failover list
    LocalService m_courseHost; // the third course-service host
    quint16 m_down1 = 0;
    quint16 m_down2 = 0;
    // Shared by the engine tests and started once. Its stall limit is shortened, so a scripted
    // answer for this engine must not pause longer than that unless the test wants it to fail.
    PrivateQueueThread *m_engine = nullptr;
    LS::GlobalNetworkManager *m_manager = nullptr;
};

void tst_HttpTransfers::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(m_courseHost.start());
    m_down1 = refusedPort();
    m_down2 = refusedPort();
    // Failover is tested with two different dead hosts. A zero or a repeated port would make the
    // expected host order meaningless.
    QVERIFY(m_down1 && m_down2 && m_down1 != m_down2);

    // The list of course hosts comes from this file: two that refuse and then the live one.
    // failoverToThirdHost() expects them in exactly this order.
    QFile ini(m_resources.filePath(QStringLiteral("hosts.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("HTTP_COURSE_SERVICE_HOST_PD=%1\nHTTP_COURSE_SERVICE_HOST_PD_V2=%2\n"
                             "HTTP_COURSE_SERVICE_HOST_PD_V4=%3\n")
                  .arg(hostOf(m_down1), hostOf(m_down2), hostOf(m_courseHost.port()))
                  .toLatin1());
    ini.close();
    LS::InstallSettings::SetResourcesDir(m_resources.path());

    m_engine = new PrivateQueueThread;
    // Set before the thread starts, so the engine already runs its first transfer with the short
    // limit.
    m_engine->setStallTimeout(1);
    m_engine->start();

    m_manager = LS::GlobalNetworkManager::GetInstance();
    m_manager->startThread();
}

void tst_HttpTransfers::cleanupTestCase()
{
    // The destructor stops the engine and waits for its thread. The pointer is still null if
    // initTestCase() failed early, and deleting null is harmless.
    delete m_engine;
}

void tst_HttpTransfers::init()
{
    // Logs out the user an earlier row may have created. Otherwise ls-uid and ls-token would
    // appear in requests that expect nobody, as in failoverToThirdHost().
    LS::UserConfig::Destroy();
    m_service.clearRoutes();
    m_service.clearRequests();
    m_courseHost.clearRequests();
}

HttpReply *tst_HttpTransfers::runOnEngine(HttpReply *reply, EngineResult *result)
{
    // The engine thread emits; record on this thread, as the manager would.
    connect(
        reply, &HttpReply::terminated, &result->context,
        [result](int reason) { result->reasons.append(reason); }, Qt::QueuedConnection);
    // taskDone carries a status but not the reply it belongs to. While several transfers run on
    // the shared engine, each result therefore collects the statuses of all of them, and the
    // reasons are what identifies one call.
    connect(
        m_engine, &LS::HttpThread::taskDone, &result->context,
        [result](int status) { result->statuses.append(status); }, Qt::QueuedConnection);
    // Pushed after both connections are made. The engine may pick the reply up at once, and an end
    // emitted before that would be lost.
    m_engine->push(reply);
    return reply;
}

// The reason is how the engine sums up a transfer: 0 for one that completed, 2 for one that
// failed; engineStopDownload() shows 1 for one stopped by its owner. The code is libcurl's, and
// the status stays 0 when no answer line arrived.
void tst_HttpTransfers::engineOutcome_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<ScriptedReply>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("headersKept");

    const ScriptedReply ok = ScriptedReply::json("{\"code\":0}");
    ScriptedReply dropped;
    dropped.dropConnection = true;
    ScriptedReply cut = ScriptedReply::json(bigBody(4000));
    cut.truncate = true;

    QTest::newRow("get 200") << int(HttpReply::Get) << ok << false << 0 << 0 << 200
                             << QByteArray("{\"code\":0}") << true;
    // For the engine an answer of 404 is a completed transfer, with reason 0 and its body.
    // Treating such a status as an error is done further up, as the same case in
    // helperOutcome_data() shows.
    QTest::newRow("get 404 keeps body")
        << int(HttpReply::Get) << ScriptedReply::text("missing", 404) << false << 0 << 0 << 404
        << QByteArray("missing") << true;
    QTest::newRow("post headers kept") << int(HttpReply::Post) << ok << false << 0 << 0 << 200
                                       << QByteArray("{\"code\":0}") << true;
    QTest::newRow("post 500") << int(HttpReply::Post) << ScriptedReply::json("{}", 500) << false
                              << 0 << 0 << 500 << QByteArray("{}") << true;
    QTest::newRow("dropped connection") << int(HttpReply::Get) << dropped << false << 2
                                        << int(CURLE_GOT_NOTHING) << 0 << QByteArray() << false;
    // The status line and headers came through before the connection was cut, so the status is 200
    // and the headers are kept, while the libcurl code marks the transfer as failed.
    QTest::newRow("truncated body") << int(HttpReply::Get) << cut << false << 2
                                    << int(CURLE_PARTIAL_FILE) << 200 << QByteArray() << true;
    QTest::newRow("refused") << int(HttpReply::Post) << ok << true << 2
                             << int(CURLE_COULDNT_CONNECT) << 0 << QByteArray() << false;
    // 7 is passed as a method the engine does not know. The reply must still end, with a failure,
    // or its caller would wait forever.
    QTest::newRow("unknown method ends failed")
        << 7 << ok << false << 2 << int(CURLE_FAILED_INIT) << 0 << QByteArray() << false;
}

void tst_HttpTransfers::engineOutcome()
{
    QFETCH(int, method);
    QFETCH(ScriptedReply, answer);
    QFETCH(bool, refused);
    QFETCH(QByteArray, body);
    QFETCH(bool, headersKept);

    m_service.addRoute(QStringLiteral("*"), QStringLiteral("/api/call"), answer);
    LS::HttpRequest request;
    request.setUrl((refused ? hostOf(refusedPort()) : m_service.baseUrl()) +
                   QStringLiteral("api/call"));
    request.setData("{\"q\":1}");
    auto *reply = new HttpReply;
    reply->setRequest(request);
    reply->setMethod(HttpReply::Method(method));
    // The engine does not free the replies it is given; this pointer does when the test function
    // ends.
    QScopedPointer<HttpReply> owner(reply);
    EngineResult result;
    runOnEngine(reply, &result);

    QTRY_COMPARE_WITH_TIMEOUT(result.reasons.size(), 1, kWaitMs);
    QTEST(result.reasons.first(), "reason");
    QTEST(reply->error(), "code");
    QTEST(reply->httpError(), "status");
    // A null array in the row means that the body is not compared, as opposed to an empty one. The
    // rows that fail use it.
    if (!body.isNull())
        QCOMPARE(reply->resp(), body);
    QCOMPARE(reply->respHeaders().startsWith("HTTP/1.1 "), headersKept);
    // Stays a moment longer, so that a reply which ends twice is noticed.
    QTest::qWait(20);
    QCOMPARE(result.reasons.size(), 1);
}

// Covers both kinds of silence: one server sends nothing at all, the other stops after 2000 of its
// 10000 bytes. The limit has to apply after data has begun to flow, too.
void tst_HttpTransfers::engineStallLimit()
{
    // A server that accepts the call and then says nothing.
    ScriptedReply silent = ScriptedReply::json("{}");
    silent.delayMs = 30000;
    ScriptedReply stalled = ScriptedReply::json(bigBody(10000));
    stalled.stallAfterBytes = 2000;
    m_service.addRoute(QStringLiteral("*"), QStringLiteral("/silent"), silent);
    m_service.addRoute(QStringLiteral("*"), QStringLiteral("/stalled"), stalled);

    QElapsedTimer clock;
    clock.start();
    EngineResult results[2];
    QList<HttpReply *> replies;
    QObject owner;
    const QStringList paths = {QStringLiteral("silent"), QStringLiteral("stalled")};
    for (int i = 0; i < paths.size(); ++i) {
        LS::HttpRequest request;
        request.setUrl(m_service.baseUrl() + paths.at(i));
        auto *reply = new HttpReply(&owner);
        reply->setRequest(request);
        reply->setMethod(i == 0 ? HttpReply::Post : HttpReply::Get);
        replies.append(runOnEngine(reply, &results[i]));
    }
    QTRY_VERIFY_WITH_TIMEOUT(results[0].reasons.size() == 1 && results[1].reasons.size() == 1,
                             kWaitMs);
    // The silent server would answer after 30000 ms, so an end before 8000 ms can come only from
    // the engine's own limit.
    QVERIFY2(clock.elapsed() < 8000, "the stall limit did not end the calls");
    for (HttpReply *reply : replies) {
        QCOMPARE(reply->error(), int(CURLE_OPERATION_TIMEDOUT));
        QVERIFY(reply->hasError());
    }
    QCOMPARE(results[0].reasons.first(), 2);
}

// The file takes about 98 chunks of 4096 bytes with 20 ms between them, roughly two seconds, which
// leaves ample time to stop it in the middle.
void tst_HttpTransfers::engineStopDownload()
{
    ScriptedReply slow = ScriptedReply::text(bigBody(400000));
    slow.chunkSize = 4096;
    slow.chunkDelayMs = 20;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/file.bin"), slow);

    LS::HttpRequest request;
    request.setUrl(m_service.baseUrl() + QStringLiteral("file.bin"));
    EngineResult result;
    QScopedPointer<LS::HttpProgressReply> reply(new LS::HttpProgressReply);
    reply->setRequest(request);
    reply->setMethod(HttpReply::Download);
    qint64 received = 0;
    LS::HttpProgressReply *target = reply.data();
    connect(reply.data(), &HttpReply::modify, &result.context,
            [&received, target](const QByteArray &chunk) {
                received += chunk.size();
                // With chunks of 4096 bytes this is reached at the fifth, at 20480 bytes. The stop
                // is a flag on the reply that the engine acts on later, so some more data may
                // still arrive.
                if (received >= 20000)
                    target->setStopped(true);
            });
    runOnEngine(reply.data(), &result);

    QTRY_COMPARE_WITH_TIMEOUT(result.reasons.size(), 1, kWaitMs);
    QCOMPARE(result.reasons.first(), 1);
    // The engine ends a stopped transfer by aborting it from a libcurl callback, hence this code.
    // The reason is 1 and hasError() stays false all the same, because the owner wanted it; the
    // 200 had been received before.
    QCOMPARE(reply->error(), int(CURLE_ABORTED_BY_CALLBACK));
    QCOMPARE(reply->httpError(), 200);
    QVERIFY(!reply->hasError());
    QVERIFY(reply->now() < 400000);
    // The total is the size of the whole file, known although only part of it was received.
    QCOMPARE(reply->total(), qint64(400000));
    // Each chunk replaced the last one in the body.
    QVERIFY(reply->resp().size() <= 16384);
}

// Compares the lines as a list, so their order counts as well as their text. Without a user the
// two ls- lines are missing altogether and not sent empty.
void tst_HttpTransfers::headerLinesOnTheWire_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QList<QByteArray> nobody = {"Connection:close", "Content-Type:application/json"};
    const QList<QByteArray> user = {"Connection:close", "ls-uid:31", "ls-token:t0k",
                                    "Content-Type:application/json"};
    // A plain post carries only what its caller set, and libcurl's form type.
    QTest::newRow("plain post") << QStringLiteral("post") << true
                                << QList<QByteArray>{
                                       "Connection:close",
                                       "Content-Type:application/x-www-form-urlencoded"};
    QTest::newRow("json post, nobody") << QStringLiteral("json-post") << false << nobody;
    QTest::newRow("json post, user") << QStringLiteral("json-post") << true << user;
    // The GET has no body but carries the same four lines as the POST, the JSON content type
    // included.
    QTest::newRow("json get, user") << QStringLiteral("json-get") << true << user;
}

void tst_HttpTransfers::headerLinesOnTheWire()
{
    QFETCH(QString, kind);
    QFETCH(bool, loggedIn);
    if (loggedIn) {
        LS::UserConfig *user = LS::UserConfig::Create(QStringLiteral("13900000000"));
        user->SetUid(31);
        user->SetToken(QStringLiteral("t0k"));
    }
    m_service.addRoute(QStringLiteral("*"), QStringLiteral("/api/v1/echo"),
                       ScriptedReply::json("{}"));
    const QString url = m_service.baseUrl() + QStringLiteral("api/v1/echo");
    TestClient client;
    if (kind == QLatin1String("post")) {
        LS::HttpRequest request;
        request.setUrl(url);
        request.setData("{\"a\":1}");
        HttpReply *reply = m_manager->post(request);
        // post() leaves the reply to its caller, who has to release it after the end. The two
        // static functions below take a client instead and release the reply themselves.
        connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    } else if (kind == QLatin1String("json-post")) {
        LS::GlobalNetworkManager::postJsonRequest(url, "{\"a\":1}", &client);
    } else {
        LS::GlobalNetworkManager::getUrlRequest(url, &client);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests().size(), 1, kWaitMs);
    const RecordedRequest seen = m_service.requests().first();
    QTEST(ownHeaders(seen), "expected");
    QCOMPARE(seen.method,
             kind == QLatin1String("json-get") ? QStringLiteral("GET") : QStringLiteral("POST"));
    if (kind != QLatin1String("json-get"))
        QCOMPARE(seen.body, QByteArray("{\"a\":1}"));
}

void tst_HttpTransfers::helperOutcome_data()
{
    QTest::addColumn<bool>("useGet");
    QTest::addColumn<ScriptedReply>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QList<QByteArray>>("bodies");
    QTest::addColumn<int>("netErrors");

    const QByteArray json = "{\"code\":0,\"msg\":\"ok\"}";
    ScriptedReply packed = ScriptedReply::json(json);
    packed.gzip = true;
    ScriptedReply lowerCase = packed;
    lowerCase.setHeader("content-encoding", "gzip"); // as HTTP/2 names it
    // The body is compressed already, so the header is set by hand. The gzip flag used for the
    // other rows would pack it a second time.
    ScriptedReply bomb = ScriptedReply::json(gzipBomb());
    bomb.setHeader("Content-Encoding", "gzip");
    ScriptedReply dropped;
    dropped.dropConnection = true;

    QTest::newRow("post 200") << false << ScriptedReply::json(json) << false
                              << QList<QByteArray>{json} << 0;
    QTest::newRow("get 200") << true << ScriptedReply::json(json) << false
                             << QList<QByteArray>{json} << 0;
    QTest::newRow("get 200 gzip inflated")
        << true << packed << false << QList<QByteArray>{json} << 0;
    QTest::newRow("get 200 gzip, lower-case header")
        << true << lowerCase << false << QList<QByteArray>{json} << 0;
    QTest::newRow("get gzip bomb refused") << true << bomb << false << QList<QByteArray>() << 1;
    // The engine calls this a completed transfer, but a helper hears of it through
    // processNetError() and does not get the body. The 404 below is treated the same way.
    QTest::newRow("post 500 reported")
        << false << ScriptedReply::json("{}", 500) << false << QList<QByteArray>() << 1;
    QTest::newRow("get 404 reported")
        << true << ScriptedReply::text("no", 404) << false << QList<QByteArray>() << 1;
    QTest::newRow("dropped connection") << false << dropped << false << QList<QByteArray>() << 1;
    QTest::newRow("refused") << false << ScriptedReply() << true << QList<QByteArray>() << 1;
}

void tst_HttpTransfers::helperOutcome()
{
    QFETCH(bool, useGet);
    QFETCH(ScriptedReply, answer);
    QFETCH(bool, refused);
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(int, netErrors);

    m_service.addRoute(QStringLiteral("*"), QStringLiteral("/api/v1/call"), answer);
    const QString url =
        (refused ? hostOf(refusedPort()) : m_service.baseUrl()) + QStringLiteral("api/v1/call");
    TestClient client;
    if (useGet)
        LS::GlobalNetworkManager::getUrlRequest(url, &client);
    else
        LS::GlobalNetworkManager::postJsonRequest(url, "{}", &client);

    // Waits for either outcome, so a wrong one fails at the comparison below with its values
    // instead of running into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!client.bodies.isEmpty() || client.netErrors > 0, kWaitMs);
    // The reply is released once handled, and nothing more arrives.
    QTRY_VERIFY_WITH_TIMEOUT(client.last.isNull(), kWaitMs);
    // Time for a second callback to arrive; the exact counts below would then no longer match.
    QTest::qWait(50);
    QCOMPARE(client.bodies, bodies);
    QCOMPARE(client.netErrors, netErrors);
}

// Twelve rows: GET and POST, each heard by an own receiver and by a helper, each with a plain, a
// compressed and an oversized body. The path to the listener must not matter for inflating.
void tst_HttpTransfers::everyReplyInflated_data()
{
    QTest::addColumn<bool>("useGet");
    QTest::addColumn<bool>("ownReceiver"); // post()/get() and finished, not a helper
    QTest::addColumn<ScriptedReply>("answer");
    QTest::addColumn<bool>("refused");

    const QByteArray json = "{\"code\":0,\"msg\":\"压缩\"}";
    ScriptedReply packed = ScriptedReply::json(json);
    packed.gzip = true;
    ScriptedReply bomb = ScriptedReply::json(gzipBomb());
    bomb.setHeader("Content-Encoding", "gzip");
    for (const bool useGet : {true, false}) {
        for (const bool own : {true, false}) {
            const QByteArray name =
                QByteArray(useGet ? "get" : "post") + (own ? ", own receiver" : ", helper");
            QTest::newRow(QByteArray(name + ", plain").constData())
                << useGet << own << ScriptedReply::json(json) << false;
            QTest::newRow(QByteArray(name + ", gzip").constData())
                << useGet << own << packed << false;
            QTest::newRow(QByteArray(name + ", gzip bomb").constData())
                << useGet << own << bomb << true;
        }
    }
}

// Every GET and POST reply reaches whoever listens inflated, with its headers kept; one
// that would inflate past the bound is a failure.
void tst_HttpTransfers::everyReplyInflated()
{
    QFETCH(bool, useGet);
    QFETCH(bool, ownReceiver);
    QFETCH(ScriptedReply, answer);
    QFETCH(bool, refused);

    // Has to stay identical to the text in the data function. It contains characters of several
    // bytes in UTF-8, so a body altered on its way through inflating would not match.
    const QByteArray json = "{\"code\":0,\"msg\":\"压缩\"}";
    m_service.addRoute(QStringLiteral("*"), QStringLiteral("/api/v1/call"), answer);
    const QString url = m_service.baseUrl() + QStringLiteral("api/v1/call");
    QList<QByteArray> bodies;
    int netErrors = 0;
    if (ownReceiver) {
        LS::HttpRequest request;
        request.setUrl(url);
        request.setData("{}");
        HttpReply *reply = useGet ? m_manager->get(request) : m_manager->post(request);
        // Local to this branch, so the connections end with it, before the variables its handlers
        // write to go out of use.
        QObject receiver;
        bool finished = false;
        connect(reply, &HttpReply::netError, &receiver, [&] { ++netErrors; });
        // finished also comes after a failure, following netError. The error therefore has to be
        // checked before the body is used, and the headers are expected in both cases.
        connect(reply, &HttpReply::finished, &receiver, [&] {
            finished = true;
            QVERIFY(reply->respHeaders().contains("Content-Type"));
            if (!reply->hasError())
                bodies << reply->resp();
        });
        QTRY_VERIFY_WITH_TIMEOUT(finished, kWaitMs);
        delete reply;
    } else {
        TestClient client;
        if (useGet)
            LS::GlobalNetworkManager::getUrlRequest(url, &client);
        else
            LS::GlobalNetworkManager::postJsonRequest(url, "{}", &client);
        QTRY_VERIFY_WITH_TIMEOUT(!client.bodies.isEmpty() || client.netErrors > 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(client.last.isNull(), kWaitMs);
        bodies = client.bodies;
        netErrors = client.netErrors;
    }
    QCOMPARE(bodies, refused ? QList<QByteArray>() : QList<QByteArray>{json});
    QCOMPARE(netErrors, refused ? 1 : 0);
}

void tst_HttpTransfers::fatalStatus401()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/me"),
                       ScriptedReply::json("{\"code\":3}", 401));
    // Network down first: an answer of 401 is a transfer that worked.
    LS::HttpRequest refused;
    refused.setUrl(hostOf(refusedPort()));
    // Refused on purpose, to bring the manager's network state down. The change back up would
    // otherwise not be visible.
    QScopedPointer<HttpReply> failed(m_manager->post(refused));
    QVERIFY(QSignalSpy(failed.data(), &HttpReply::finished).wait(kWaitMs));

    // The spies start after the network has been reported down, so the one state change counted
    // below is the way back up.
    QSignalSpy fatal(m_manager, &LS::GlobalNetworkManager::httpFatalErrorOccurred);
    QSignalSpy state(m_manager, &LS::GlobalNetworkManager::netWorkStateChanged);
    LS::HttpRequest request;
    request.setUrl(m_service.baseUrl() + QStringLiteral("api/v1/me"));
    HttpReply *reply = m_manager->get(request);
    // Connecting after get() is early enough: signals of a reply are delivered on this thread, and
    // that cannot happen before it returns to its event loop.
    QSignalSpy finished(reply, &HttpReply::finished);
    QSignalSpy netError(reply, &HttpReply::netError);

    QVERIFY(finished.wait(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(fatal.size(), 1, kWaitMs);
    QTest::qWait(50);
    QCOMPARE(fatal.size(), 1);
    QCOMPARE(netError.size(), 0);
    QCOMPARE(reply->httpError(), 401);
    // A 401 is an error to whoever asks the reply, yet netError stays silent and the manager
    // announces it once through httpFatalErrorOccurred. The transfer itself worked, so it counts
    // as proof that the network is up.
    QVERIFY(reply->hasError());
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.first().first().value<LS::GlobalNetworkManager::HttpState>(),
             LS::GlobalNetworkManager::NetworkUp);
    delete reply;
}

void tst_HttpTransfers::failoverToThirdHost()
{
    const QString first = hostOf(m_down1);
    // Precondition: the first host must still be the refusing one. A failed call through the list
    // changes its order, so a test that does this may not run before this one.
    QCOMPARE(LS::AvailableServerConfig::Get()->allAvailableCourseService(),
             (QStringList{first, hostOf(m_down2), hostOf(m_courseHost.port())}));
    m_courseHost.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user/login"),
                          ScriptedReply::json("{\"code\":0}"));

    QSignalSpy state(m_manager, &LS::GlobalNetworkManager::netWorkStateChanged);
    LS::HttpRequest request;
    request.setUrl(first + QStringLiteral("api/v1/user/login?a=b"));
    request.setJsonRequestHeader();
    request.setData("{\"phone\":1}");
    HttpReply *reply = m_manager->post(request);
    QSignalSpy finished(reply, &HttpReply::finished);
    QSignalSpy netError(reply, &HttpReply::netError);

    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(netError.size(), 0);
    QCOMPARE(reply->httpError(), 200);
    QCOMPARE(reply->resp(), QByteArray("{\"code\":0}"));
    QCOMPARE(m_courseHost.requests().size(), 1);
    const RecordedRequest seen = m_courseHost.requests().first();
    QCOMPARE(seen.path, QStringLiteral("/api/v1/user/login"));
    // The existing query is kept and the marker is appended with "&". Two hosts were left behind
    // on the way, but retry=1 appears once.
    QCOMPARE(seen.query, QStringLiteral("a=b&retry=1"));
    QCOMPARE(seen.body, QByteArray("{\"phone\":1}"));
    QCOMPARE(ownHeaders(seen),
             (QList<QByteArray>{"Connection:close", "Content-Type:application/json"}));
    // The reply's request follows the failover, so a receiver sees the address that really
    // answered and not the one it asked for.
    QCOMPARE(reply->request().url(),
             hostOf(m_courseHost.port()) + QStringLiteral("api/v1/user/login?a=b&retry=1"));
    // Both failed hosts went to the end of the shared list.
    QCOMPARE(LS::AvailableServerConfig::Get()->allAvailableCourseService(),
             (QStringList{hostOf(m_courseHost.port()), first, hostOf(m_down2)}));
    QTest::qWait(50);
    // The hosts that refused on the way do not count as a network failure, because the call as a
    // whole succeeded.
    QVERIFY(state.isEmpty());
    delete reply;
}

void tst_HttpTransfers::allHostsDownAndNetworkState()
{
    using State = LS::GlobalNetworkManager::HttpState;
    // Remembered so that the service can come back on the same port later; the port is part of the
    // addresses in the shared host list.
    const quint16 port = m_courseHost.port();
    m_courseHost.stop();
    QSignalSpy state(m_manager, &LS::GlobalNetworkManager::netWorkStateChanged);

    QList<QString> order;
    auto send = [&](const QString &url) {
        LS::HttpRequest request;
        request.setUrl(url);
        HttpReply *reply = m_manager->post(request);
        connect(reply, &HttpReply::netError, this,
                [&order] { order << QStringLiteral("netError"); });
        connect(reply, &HttpReply::finished, this, [&order, reply] {
            order << QStringLiteral("finished");
            reply->deleteLater();
        });
        // The reply is the context, so this connection disappears with it and later calls do not
        // record a state twice. deleteLater() in the handler above waits for the event loop, so
        // the state that follows finished in the same delivery is still heard.
        connect(m_manager, &LS::GlobalNetworkManager::netWorkStateChanged, reply,
                [&order](State s) { order << QStringLiteral("state %1").arg(int(s)); });
    };

    // All three course hosts are down now. The caller hears one netError for the whole call, not
    // one per host, then finished, and the state changes last.
    send(hostOf(port) + QStringLiteral("api/v1/course/list"));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, kWaitMs);
    QCOMPARE(order, (QList<QString>{QStringLiteral("netError"), QStringLiteral("finished"),
                                    QStringLiteral("state 1")}));
    QCOMPARE(state.size(), 1);

    // Further failures while down change nothing.
    order.clear();
    // A port outside the host list, so this fails without failover. It yields netError and
    // finished but no third entry, as the state was down already.
    send(hostOf(refusedPort()) + QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, kWaitMs);
    QTest::qWait(50);
    QCOMPARE(state.size(), 1);

    QVERIFY(m_courseHost.start(port));
    m_courseHost.addRoute(QStringLiteral("*"), QStringLiteral("/ok"), ScriptedReply::json("{}"));
    order.clear();
    send(hostOf(port) + QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, kWaitMs);
    // One success is enough to report the network up again, and here too the state follows
    // finished.
    QCOMPARE(order, (QList<QString>{QStringLiteral("finished"), QStringLiteral("state 0")}));
    QCOMPARE(state.size(), 2);
    QCOMPARE(state.at(1).at(0).value<State>(), LS::GlobalNetworkManager::NetworkUp);
}

void tst_HttpTransfers::managerStopDownload()
{
    ScriptedReply slow = ScriptedReply::text(bigBody(400000));
    slow.chunkSize = 4096;
    slow.chunkDelayMs = 20;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/file.bin"), slow);
    QSignalSpy state(m_manager, &LS::GlobalNetworkManager::netWorkStateChanged);

    LS::HttpRequest request;
    request.setUrl(m_service.baseUrl() + QStringLiteral("file.bin"));
    LS::HttpProgressReply *reply = m_manager->download(request);
    connect(reply, &LS::HttpProgressReply::progressChanged, this, [reply] {
        // With chunks of 4096 bytes this is true from the third on, at 12288 bytes, long before
        // the end of the 400000.
        if (reply->now() > 10000)
            reply->setStopped(true);
    });
    QSignalSpy stopped(reply, &HttpReply::progressStopped);
    QSignalSpy finished(reply, &HttpReply::finished);
    QSignalSpy netError(reply, &HttpReply::netError);

    QVERIFY(stopped.wait(kWaitMs));
    QTest::qWait(50);
    QCOMPARE(stopped.size(), 1);
    // A stopped download ends with progressStopped in place of finished, and netError stays
    // silent. A caller that frees its reply on finished alone would keep it forever.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(netError.size(), 0);
    // Stopping is the user's choice and says nothing about the network, so the state must not
    // change.
    QVERIFY(state.isEmpty());
    delete reply;
}

// Every signal of a reply comes on the thread that owns it, which may free the reply as soon as
// it hears of the end. A receiver that holds whatever thread emits the end until the reply is
// freed shows the other case: that thread then reads the freed reply (which the sanitizers
// report).
void tst_HttpTransfers::signalsOnTheRepliesThread()
{
    ScriptedReply file = ScriptedReply::text(bigBody(40000));
    file.chunkSize = 4096;
    file.chunkDelayMs = 5;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/file.bin"), file);
    m_service.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/call"),
                       ScriptedReply::json("{\"code\":0}"));

    for (const bool download : {true, false}) {
        LS::HttpRequest request;
        request.setUrl(m_service.baseUrl() + QLatin1String(download ? "file.bin" : "api/v1/call"));
        // prepareDownload() creates the reply without starting it, so signals can be connected
        // first and start() called below. post() queues its call at once and needs no start().
        HttpReply *reply =
            download ? m_manager->prepareDownload(request) : m_manager->post(request);
        QSet<QThread *> emitters;
        // The recorder runs on whichever thread emits, so access to the set is locked.
        std::mutex emittersMutex;
        std::atomic<bool> destroyed{false};
        int ends = 0;
        const auto note = [&] {
            std::lock_guard<std::mutex> lock(emittersMutex);
            emitters.insert(QThread::currentThread());
        };
        // A direct connection runs the recorder on the emitting thread, which is what the test
        // wants to know. The default would move the call to the owner's thread and hide a wrong
        // emitter.
        connect(reply, &HttpReply::modify, reply, note, Qt::DirectConnection);
        if (download) {
            connect(static_cast<LS::HttpProgressReply *>(reply),
                    &LS::HttpProgressReply::progressChanged, reply, note, Qt::DirectConnection);
        }
        QThread *const owner = thread();
        connect(
            reply, &HttpReply::terminated, reply,
            [&, owner] {
                note();
                if (QThread::currentThread() == owner)
                    return;
                // Another thread in the middle of the hand-over: it stays there until the
                // owner has freed the reply.
                QElapsedTimer held;
                held.start();
                // Limited to 3000 ms, so that a reply nobody frees makes the test fail instead of
                // hang.
                while (!destroyed && held.elapsed() < 3000)
                    QThread::msleep(1);
                // destroyed is emitted from within the QObject destructor, before the memory is
                // given back. The extra wait lets the deletion finish before this thread goes on
                // to use the reply.
                QThread::msleep(20);
            },
            Qt::DirectConnection);
        connect(reply, &QObject::destroyed, [&destroyed] { destroyed = true; });
        // An end may arrive as finished or as progressStopped, and either one frees the reply. The
        // counter shows that just one of them came.
        const auto release = [&ends, reply] {
            ++ends;
            reply->deleteLater();
        };
        connect(reply, &HttpReply::finished, this, release);
        connect(reply, &HttpReply::progressStopped, this, release);
        if (download)
            m_manager->start(reply);

        QTRY_VERIFY_WITH_TIMEOUT(destroyed, kWaitMs);
        QTest::qWait(50);
        QCOMPARE(ends, 1);
        std::lock_guard<std::mutex> lock(emittersMutex);
        // Equality with the set of one thread proves two things: no other thread emitted, and at
        // least one signal was recorded.
        QCOMPARE(emitters, QSet<QThread *>{owner});
    }
}

// Ends that reach the replies' thread together: a receiver of one may free any reply of the
// batch, its own included, before the others are heard of. A freed reply is heard of no more,
// and every transfer still counts once for the engine's status check.
void tst_HttpTransfers::batchedEndsFreedByReceivers()
{
    // Runs on a thread of its own, because this test blocks its thread on purpose further down.
    // m_service lives on the blocked thread and could not answer.
    LS::Test::LocalServiceThread service;
    QVERIFY(service.startAndWait());
    service.service()->addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/call"),
                                ScriptedReply::json("{\"code\":0}"));
    service.service()->addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/body"),
                                ScriptedReply::json("{\"code\":1}"));

    EngineResult statuses;
    connect(m_engine, &LS::HttpThread::taskDone, &statuses.context,
            [&statuses](int status) { statuses.statuses.append(status); });

    LS::HttpRequest request;
    request.setUrl(service.baseUrl() + QStringLiteral("api/v1/call"));
    // Guarded pointers: deleting a reply turns its entry null, so the handler below can go through
    // the list without freeing anything twice.
    QList<QPointer<HttpReply>> calls;
    int callEnds = 0;
    for (int i = 0; i < 3; ++i) {
        auto *reply = new HttpReply;
        reply->setRequest(request);
        reply->setMethod(HttpReply::Post);
        // The first end heard frees every call of the batch, its own first.
        connect(reply, &HttpReply::terminated, this, [&calls, &callEnds] {
            ++callEnds;
            for (const QPointer<HttpReply> &call : qAsConst(calls))
                delete call.data();
        });
        calls.append(reply);
    }
    // A body receiver that frees its reply before the reply's own end is heard of.
    request.setUrl(service.baseUrl() + QStringLiteral("api/v1/body"));
    auto *body = new HttpReply;
    body->setRequest(request);
    body->setMethod(HttpReply::Get);
    const QPointer<HttpReply> bodyGuard(body);
    int bodyChunks = 0;
    int bodyEnds = 0;
    // Frees the reply on its first piece of body. Its end is already on the way by then and must
    // be dropped, so bodyEnds has to stay 0.
    connect(body, &HttpReply::modify, this, [&bodyChunks, body] {
        ++bodyChunks;
        delete body;
    });
    connect(body, &HttpReply::terminated, this, [&bodyEnds] { ++bodyEnds; });

    for (const QPointer<HttpReply> &call : qAsConst(calls))
        m_engine->push(call);
    m_engine->push(body);
    // This thread stays away from its events until every transfer is done, so their ends
    // arrive in one delivery.
    QElapsedTimer clock;
    clock.start();
    while (service.service()->requests().size() < 4 && clock.elapsed() < kWaitMs)
        QThread::msleep(5);
    // Four recorded requests mean that the service has seen the calls, not that the answers are
    // back. The pause gives the engine time to finish them while this thread still handles no
    // events.
    QThread::msleep(300);

    QTRY_COMPARE_WITH_TIMEOUT(statuses.statuses.size(), 4, kWaitMs);
    QCOMPARE(statuses.statuses, QList<int>({200, 200, 200, 200}));
    // The first end freed the whole batch, so the ends of the other two calls found no reply to
    // report to.
    QCOMPARE(callEnds, 1);
    for (const QPointer<HttpReply> &call : qAsConst(calls))
        QVERIFY(call.isNull());
    QCOMPARE(bodyChunks, 1);
    QCOMPARE(bodyEnds, 0);
    QVERIFY(bodyGuard.isNull());
    QTest::qWait(50);
    QCOMPARE(statuses.statuses.size(), 4);
}

// The end of the engine ends every call still running: each caller hears of it once as a
// cancel, or nothing when its receiver is gone, and every reply is released before
// exitThread() returns, with no event loop after it.
void tst_HttpTransfers::exitThread()
{
    ScriptedReply held;
    // The service accepts these calls and leaves them open, so they are certain to be running when
    // the engine is told to end.
    held.neverAnswer = true;
    m_service.addPrefixRoute(QStringLiteral("*"), QStringLiteral("/held/"), held);
    const QString url = m_service.baseUrl() + QStringLiteral("held/");
    LS::HttpRequest request;
    request.setUrl(url + QStringLiteral("download"));
    LS::HttpProgressReply *download = m_manager->download(request);
    int downloadStopped = 0;
    int downloadFinished = 0;
    connect(download, &HttpReply::progressStopped, this, [&, download] {
        ++downloadStopped;
        // A cancel looks like a stop by the owner: the abort code, and for a download
        // progressStopped instead of finished.
        QCOMPARE(download->error(), int(CURLE_ABORTED_BY_CALLBACK));
        download->deleteLater();
    });
    connect(download, &HttpReply::finished, this, [&] { ++downloadFinished; });

    request.setUrl(url + QStringLiteral("get"));
    HttpReply *get = m_manager->get(request);
    QList<int> getEnds; // the codes finished() saw, netError() as -1
    connect(get, &HttpReply::netError, this, [&] { getEnds << -1; });
    // A plain GET hears the cancel as finished with the abort code and without netError, so the
    // list must hold one entry and no -1.
    connect(get, &HttpReply::finished, this, [&, get] {
        getEnds << get->error();
        get->deleteLater();
    });

    request.setUrl(url + QStringLiteral("abandoned"));
    HttpReply *abandoned = m_manager->post(request);
    auto *gone = new QObject;
    int heardByGone = 0;
    connect(abandoned, &HttpReply::finished, gone, [&] { ++heardByGone; });
    // The reply is its own receiver here. It is released even though the other receiver, deleted
    // below, hears nothing.
    connect(abandoned, &HttpReply::finished, abandoned, &QObject::deleteLater);

    TestClient client;
    LS::GlobalNetworkManager::postJsonRequest(url + QStringLiteral("helper"), "{}", &client);

    // All four calls have to be at the service before the engine ends; one still waiting in the
    // queue would test something else.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests().size(), 4, kWaitMs);
    delete gone;
    const QList<QPointer<HttpReply>> replies = {download, get, abandoned};

    QElapsedTimer clock;
    clock.start();
    m_manager->exitThread();
    // The service would keep the calls open without limit, so returning this soon shows that they
    // were cancelled and not waited for.
    QVERIFY(clock.elapsed() < 2000);
    // From here to the checks of the replies no event loop runs, so the ends and the deferred
    // deletions must have been carried out inside exitThread().
    QCOMPARE(downloadStopped, 1);
    QCOMPARE(downloadFinished, 0);
    QCOMPARE(getEnds, QList<int>{int(CURLE_ABORTED_BY_CALLBACK)});
    QCOMPARE(heardByGone, 0);
    QCOMPARE(client.bodies.size(), 0);
    // A helper has no separate way to learn of a cancel: it is told through processNetError(),
    // once, and its reply is gone as well.
    QCOMPARE(client.netErrors, 1);
    QVERIFY(client.last.isNull());
    for (const QPointer<HttpReply> &reply : replies)
        QVERIFY(reply.isNull());

    // A call made after the end is cancelled as well, once its caller has connected.
    HttpReply *late = m_manager->post(request);
    int lateEnds = 0;
    connect(late, &HttpReply::finished, this, [&, late] {
        ++lateEnds;
        QCOMPARE(late->error(), int(CURLE_ABORTED_BY_CALLBACK));
        late->deleteLater();
    });
    // The cancel of a late call is delivered by the event loop and not from within post(), which
    // is why connecting after the call works. The guard shows the reply being released.
    const QPointer<HttpReply> lateGuard(late);
    QTRY_VERIFY_WITH_TIMEOUT(lateGuard.isNull(), kWaitMs);
    QCOMPARE(lateEnds, 1);

    m_manager->exitThread();  // nothing left to stop
    m_manager->startThread(); // no thread any more: does nothing
}

// Network and timers need an event loop but no window, so a QCoreApplication is enough and the
// test runs without a display.
QTEST_GUILESS_MAIN(tst_HttpTransfers)
#include "tst_httptransfers.moc"
