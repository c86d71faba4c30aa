/*
 * Runs the push engine inside the test process against a local PushService and checks what each
 * side saw: the frames the service received, and the notifications and messages the engine gave
 * its sink. The engine reads time from a clock that stands still until a test moves it, so
 * retries, heartbeats and reconnect waits are triggered by steps of simulated seconds, while the
 * QTRY macros wait in real time for sockets and threads to catch up. Each test function gets a
 * fresh service and sink, and the engine must be gone before either is deleted. The last test
 * starts separate client processes instead, since one process holds one connection, and judges
 * them by their printed lines.
 */
#include "ReliableFrame.h"
#include "reliable.h"
#include "reliable_clock.h"
#include "reliable_log.h"

#include "PushService.h"

#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using LS::Test::PushFrame;
using LS::Test::PushService;

namespace {

// Simulated time in microseconds, starting at 5000 seconds. Atomic because the engine may read it
// from its own threads while the test thread moves it.
std::atomic<int64_t> g_now{5000LL * 1000000};

int64_t fakeClock()
{
    return g_now.load();
}

// Makes timers due without waiting for them. The engine acts on the jump when it next reads the
// clock, so a test follows this with a QTRY check, or with a real pause when it expects that
// nothing happens.
void advanceSeconds(int seconds)
{
    g_now += int64_t(seconds) * 1000000;
}

struct Message
{
    int msgid;
    QByteArray body;
    // Whether the byte just past the body was zero, which lets a receiver treat the body as a C
    // string.
    bool terminated;
};

// Records what the engine reports, from whichever thread it reports on.
class RecordingSink : public IReliableEvent
{
public:
    void on_connect_notify(unsigned int code) override { add(&connects, int(code)); }
    void on_disconnect_notify() override { add(&disconnects, 0); }
    void on_reconnect_notify(unsigned int code) override { add(&reconnects, int(code)); }
    void on_error(unsigned int code) override { add(&errors, int(code)); }
    void on_message(unsigned short msgid, const unsigned char *data, unsigned short len) override
    {
        // The bytes are copied into a QByteArray here, so the record outlives the callback.
        // Reading data[len] touches one byte beyond the stated length: the engine has to provide
        // that byte for every message, an empty one included.
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(
            {msgid, QByteArray(reinterpret_cast<const char *>(data), len), data[len] == '\0'});
    }
    void
    get_heartbeat_status(unsigned char *buf, unsigned short capacity, unsigned short &len) override
    {
        // Twelve bytes, which the heartbeat test finds again as the length 000c in front of this
        // text. Changing the text means changing the expected frame there.
        const QByteArray text("{\"status\":3}");
        QVERIFY(capacity >= text.size());
        memcpy(buf, text.constData(), size_t(text.size()));
        len = static_cast<unsigned short>(text.size());
    }

    // Takes one of this object's own public lists by reference and reads it under the lock that
    // add() holds while appending. Reading the lists directly from a test would race with the
    // engine's notifications.
    int count(const std::vector<int> &list) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(list.size());
    }
    std::vector<int> copy(const std::vector<int> &list) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
    // Hands out a snapshot, so callers can loop over it while the engine goes on delivering. Two
    // calls in a row may therefore return different lengths.
    std::vector<Message> delivered() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
    // Takes no lock of its own: delivered() locks, and the mutex is not recursive, so locking here
    // as well would hang.
    QList<int> deliveredIds() const
    {
        QList<int> ids;
        for (const Message &m : delivered())
            ids.append(m.msgid);
        return ids;
    }

    // Codes in the order they were reported. A disconnect carries no code and is stored as 0, so
    // for that list the length is what counts.
    std::vector<int> connects, disconnects, reconnects, errors;

private:
    void add(std::vector<int> *list, int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list->push_back(value);
    }

    // Guards the messages and the four public lists alike; mutable so that the const readers can
    // lock it.
    mutable std::mutex mutex;
    std::vector<Message> messages;
};

// What the engine hands its log callback, with the level.
class EngineLog
{
public:
    // Static because the engine takes a plain function pointer with no context argument. The lines
    // are therefore shared by the whole process, and a test that counts them calls clear() first.
    static void record(int level, const char *text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines().push_back({level, text});
    }
    static void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
    }
    // Lines holding `part`, at the level or, with -2, at any level.
    static int count(const char *part, int level = -2)
    {
        std::lock_guard<std::mutex> lock(mutex());
        return int(std::count_if(lines().begin(), lines().end(), [&](const auto &line) {
            return (level == -2 || line.first == level) &&
                   line.second.find(part) != std::string::npos;
        }));
    }

private:
    // A local static is built on first use, and the language makes that construction thread-safe,
    // so the first log line may come from any thread.
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::pair<int, std::string>> &lines()
    {
        static std::vector<std::pair<int, std::string>> all;
        return all;
    }
};

// Big-endian, as numbers stand in the frames: u32(42) gives the bytes 00 00 00 2a.
QByteArray u32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

// The engine's frame object exists from a successful reliable_init until the engine is destroyed
// or ends by itself, as after a refusal or a kick-out. Tests poll this to see the end.
bool engineGone()
{
    return ReliableSdk::get_frame() == nullptr;
}

// The C interface wants a non-const pointer. Calling data() on the copy detaches it from the
// caller's array, so the caller's body stays untouched whatever is done to the buffer.
int sendApp(unsigned short msgid, const QByteArray &body)
{
    QByteArray copy = body;
    return reliable_send_message(msgid, reinterpret_cast<unsigned char *>(copy.data()),
                                 unsigned(copy.size()));
}

} // namespace

class tst_ReliableEngine : public QObject
{
    Q_OBJECT

private slots:
    // Set once, before a test starts an engine, so that no engine here runs on real time. Time is
    // not reset between tests; they depend on steps, not on absolute values.
    void initTestCase() { ReliableSdk::set_clock_source(&fakeClock); }
    void init();
    void cleanup();

    void connectFailureLeavesNothing();
    void connectRefused();
    void connectRequestsRepeatThenGiveUp();
    void loginAndApplicationFrames();
    void reliableChannelAcksAndDropsDuplicates();
    void orderedChannelDeliversInSequence();
    void heartbeatEveryThirtySeconds();
    void tokenLimits();
    void kickOutEndsTheConnection();
    void droppedMidFrameReconnectsCleanly();
    void reconnectAfterLostAckDeliversOnce_data();
    void reconnectAfterLostAckDeliversOnce();
    void largeOrderedMessagesKeepTheChannelFlowing();
    void fullParkingWindowReconnects();
    void silentStreamStartsOver_data();
    void silentStreamStartsOver();
    void resumePastAGapDeliversWhatWasParked();
    void perMessageLinesAtDebugLevel();
    void everyClientHoldsItsOwnChannel();

private:
    // Drops the connection and waits until the engine has resumed on a new one.
    void dropAndResume(int reconnectsBefore);
    QList<QByteArray> deliveredBodies(int msgid) const;
    // Connects, has the connect answered and logs in with start sequence `start`.
    void connectAndLogin(quint32 start, void (*log)(int, const char *) = nullptr);

    // Both live from init() to cleanup(). The engine holds the sink as a bare pointer, so the sink
    // must outlast it.
    PushService *m_service = nullptr;
    RecordingSink *m_sink = nullptr;
};

void tst_ReliableEngine::init()
{
    m_service = new PushService(this);
    QVERIFY(m_service->start());
    m_sink = new RecordingSink;
}

// The engine goes first, because it may still call the sink. If it is not gone, the failed check
// returns before the deletes, and a live engine keeps a valid sink. Calling reliable_destroy() is
// also part of the tests in which the engine has already ended by itself.
void tst_ReliableEngine::cleanup()
{
    reliable_destroy();
    QVERIFY(engineGone());
    delete m_sink;
    m_sink = nullptr;
    delete m_service;
    m_service = nullptr;
}

// The order matters: the start sequence must be in place before the service answers the login, and
// the login may go out only after the connect was answered with code 0. Message 100 is the login,
// 101 its answer, so on return the delivered list already holds one message, which later counts
// have to include.
void tst_ReliableEngine::connectAndLogin(quint32 start, void (*log)(int, const char *))
{
    m_service->setStartSeq(start);
    QCOMPARE(reliable_init(m_sink, log, "127.0.0.1", m_service->port()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->copy(m_sink->connects), std::vector<int>{0}, 5000);
    QCOMPARE(sendApp(100, R"({"uid":42})"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->deliveredIds().contains(101), 5000);
}

void tst_ReliableEngine::connectFailureLeavesNothing()
{
    // Read before stop(), while the service still has a port. With nobody listening there, the
    // connect fails inside reliable_init itself.
    const quint16 port = m_service->port();
    m_service->stop();
    QCOMPARE(reliable_init(m_sink, nullptr, "127.0.0.1", port), -2);
    QVERIFY(engineGone());
    QCOMPARE(m_sink->count(m_sink->disconnects), 1);
    // With no engine the call fails at once, before the null body could matter.
    QCOMPARE(reliable_send_message(100, nullptr, 0), -1);
}

void tst_ReliableEngine::connectRefused()
{
    m_service->setConnectAnswer(PushService::Refuse);
    // A result of 0 says just that the socket connected. The service's refusal arrives later and
    // is reported through on_error as code 3, without a connect notification. A second start while
    // the first engine is there returns -1.
    QCOMPARE(reliable_init(m_sink, nullptr, "127.0.0.1", m_service->port()), 0);
    QCOMPARE(reliable_init(m_sink, nullptr, "127.0.0.1", m_service->port()), -1);
    QTRY_VERIFY_WITH_TIMEOUT(engineGone(), 5000);
    QCOMPARE(m_sink->copy(m_sink->errors), std::vector<int>{3});
    QCOMPARE(m_sink->count(m_sink->connects), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->hasClient(), 5000);
}

void tst_ReliableEngine::connectRequestsRepeatThenGiveUp()
{
    m_service->setConnectAnswer(PushService::Silent);
    QCOMPARE(reliable_init(m_sink, nullptr, "127.0.0.1", m_service->port()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(16).size(), 1, 5000);
    // Two seconds later nothing is resent; after three the next request goes out.
    advanceSeconds(2);
    // A real pause, giving the engine time to send a request too early if it were going to.
    // Without it the unchanged count would prove nothing.
    QTest::qWait(100);
    QCOMPARE(m_service->received(16).size(), 1);
    for (int sent = 2; sent <= 6; ++sent) {
        // Two of the three seconds have already passed, so the second request needs one more and
        // the others three each. That puts the six requests at 0, 3, 6, 9, 12 and 15 seconds.
        advanceSeconds(sent == 2 ? 1 : 3);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->received(16).size(), sent, 5000);
    }
    // The clock is not moved after the sixth request, so the engine has to give up at that same
    // reading, with error 1.
    QTRY_VERIFY_WITH_TIMEOUT(engineGone(), 5000);
    QCOMPARE(m_sink->copy(m_sink->errors), std::vector<int>{1});
    const PushFrame request = m_service->received(16).first();
    QCOMPARE(request.channel, quint16(1));
    QCOMPARE(request.body, u32(1) + u32(0));
}

void tst_ReliableEngine::loginAndApplicationFrames()
{
    m_service->setUid(77);
    m_service->setLoginAnswer(R"({"reconnect":1,"start_seq":0})");
    connectAndLogin(1);
    const Message login = m_sink->delivered().front();
    QCOMPARE(login.body, QByteArray(R"({"reconnect":1,"start_seq":0})"));
    QVERIFY(login.terminated);

    QCOMPARE(sendApp(105, R"({"status":3})"), 0);
    QCOMPARE(sendApp(103, R"({"uid":77})"), 0);
    // Message 103 was sent after 105 on the same stream, so once it has arrived the earlier one
    // has too, and the copy taken next is complete.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(103).size(), 1, 5000);
    const QList<PushFrame> frames = m_service->received();
    QList<quint32> appSeqs;
    for (const PushFrame &f : frames) {
        if (f.msgid >= 100) {
            QCOMPARE(f.channel, quint16(1));
            appSeqs.append(f.seq);
        }
    }
    // The login took sequence 1 and the two messages took 2 and 3. Frames with ids below 100
    // belong to the engine itself and are left out of this list.
    QCOMPARE(appSeqs, (QList<quint32>{1, 2, 3}));
    QCOMPARE(m_service->received(105).first().body, QByteArray(R"({"status":3})"));

    // A body whose frame cannot pass the socket is refused without harming the connection.
    QCOMPARE(sendApp(105, QByteArray(8177, 'x')), -1);
    // The largest body that passes: with the 16 header bytes (length, id, channel, uid and
    // sequence) it makes a frame of 8192 bytes. The refused body above is one byte longer.
    QCOMPARE(sendApp(105, QByteArray(8176, 'x')), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(105).size(), 2, 5000);
    QCOMPARE(m_sink->count(m_sink->disconnects), 0);
}

// Channel 2 delivers on arrival, acknowledges each frame and drops a repeat it still remembers.
// Sequence 1000 pushes 650 out of memory, as they lie 350 apart, so the second 650 is delivered
// again while the second 1000 is not.
void tst_ReliableEngine::reliableChannelAcksAndDropsDuplicates()
{
    connectAndLogin(1);
    m_service->sendMessage(119, 2, "first", 5);
    m_service->sendMessage(119, 2, "again", 5);
    m_service->sendMessage(118, 2, "old", 650);
    m_service->sendMessage(118, 2, "newest", 1000);
    m_service->sendMessage(118, 2, "old again", 650); // forgotten: more than 300 behind
    m_service->sendMessage(118, 2, "newest again", 1000);
    m_service->sendMessage(150, 1, "notice");
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->deliveredIds().contains(150), 5000);
    // Six frames went out on channel 2, and the dropped repeats count too: a server that missed
    // the first acknowledgement would otherwise keep resending. The notice on channel 1 gets none.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), 6, 5000);

    QList<QByteArray> bodies;
    for (const Message &m : m_sink->delivered())
        bodies.append(m.body);
    QCOMPARE(bodies, (QList<QByteArray>{R"({"code":0,"reconnect":2,"start_seq":1})", "first", "old",
                                        "newest", "old again", "notice"}));
    QVERIFY(m_service->unacknowledged().isEmpty());
    const PushFrame ack = m_service->received(10).first();
    QCOMPARE(ack.channel, quint16(2));
    QCOMPARE(ack.seq, 5u);
    QCOMPARE(ack.uid, 42u);
    // The acknowledged sequence in four bytes, then two bytes holding 2, the channel the frame
    // came on.
    QCOMPARE(ack.body, u32(5) + QByteArray::fromHex("0002"));
}

// With the stream starting at 5, frame 4 is behind and is dropped, while 7 and 6 wait for 5. The
// arrival of 5 then releases 5, 6 and 7 in order.
void tst_ReliableEngine::orderedChannelDeliversInSequence()
{
    connectAndLogin(5);
    const auto frame = [](quint32 seq) {
        return PushFrame::build(121, 3, 42, seq, "m" + QByteArray::number(seq));
    };
    // Late, ahead, repeated and in-order frames in one burst.
    m_service->sendRaw(frame(4) + frame(7) + frame(6) + frame(7) + frame(5));
    // Each of the five frames is acknowledged, the late one and the repeated one included,
    // although three are delivered.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), 5, 5000);
    // Four, because the login answer is in the list as well.
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->delivered().size(), size_t(4), 5000);
    QList<QByteArray> bodies;
    for (const Message &m : m_sink->delivered()) {
        if (m.msgid == 121) {
            bodies.append(m.body);
            QVERIFY(m.terminated);
        }
    }
    QCOMPARE(bodies, (QList<QByteArray>{"m5", "m6", "m7"}));
    m_service->sendRaw(frame(9) + frame(8));
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->delivered().size(), size_t(6), 5000);
    QCOMPARE(m_sink->delivered().back().body, QByteArray("m9"));
}

// A frame's own lines (its receipt, handling, delivery and the ordered window) are debug lines,
// not even formatted unless asked for; the connection's own lines are not.
void tst_ReliableEngine::perMessageLinesAtDebugLevel()
{
    EngineLog::clear();
    connectAndLogin(1, &EngineLog::record);
    const auto ordered = [](quint32 seq) { return PushFrame::build(121, 3, 42, seq, "m"); };
    const auto delivered = [this] { return m_sink->deliveredIds().count(121); };
    // Ordered and reliable frames are numbered separately: both channels use sequence 1 here and
    // both frames are delivered.
    m_service->sendRaw(ordered(1) + ordered(2) + PushFrame::build(122, 2, 42, 1, "r"));
    QTRY_COMPARE_WITH_TIMEOUT(delivered(), 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->deliveredIds().contains(122), 5000);
    for (const char *perFrame :
         {"on recv message", "handle reliable", "seq list", "call back to app layer"})
        QVERIFY2(EngineLog::count(perFrame) == 0, perFrame);
    // Shows that the callback is connected and info lines do arrive, so the zero counts above are
    // not merely the result of a silent log.
    QVERIFY(EngineLog::count("status", ReliableSdk::SdkLogInfo) > 0);

    reliable_set_debug_log(true);
    m_service->sendRaw(ordered(3));
    QTRY_COMPARE_WITH_TIMEOUT(delivered(), 3, 5000);
    // Switched off again once the frame is through, as the lines checked below belong to that one
    // frame and the setting should not carry over into later tests.
    reliable_set_debug_log(false);
    QCOMPARE(EngineLog::count("handle reliable sequence msgid:121 seq:3", ReliableSdk::SdkLogDebug),
             1);
    QVERIFY(EngineLog::count("seq list", ReliableSdk::SdkLogDebug) >= 1);
    // Equal counts at any level and at debug level mean that no line about this frame was logged
    // at another level.
    QCOMPARE(EngineLog::count("seq:3"), EngineLog::count("seq:3", ReliableSdk::SdkLogDebug));
}

void tst_ReliableEngine::heartbeatEveryThirtySeconds()
{
    const QByteArray token("secret-token");
    connectAndLogin(1);
    QCOMPARE(reliable_set_token(reinterpret_cast<const unsigned char *>(token.constData()),
                                unsigned(token.size())),
             0);
    // Exactly thirty seconds is not yet enough; the heartbeat is due once more than that has
    // passed, which the extra second further down provides.
    advanceSeconds(30);
    // Round trips through the worker: any heartbeat sent now would arrive before the acks.
    m_service->sendMessage(118, 2, "probe1");
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), 1, 5000);
    m_service->sendMessage(118, 2, "probe2");
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), 2, 5000);
    QCOMPARE(m_service->received(13).size(), 0);

    advanceSeconds(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(13).size(), 1, 5000);
    const PushFrame beat = m_service->received(13).first();
    QCOMPARE(beat.channel, quint16(1));
    QCOMPARE(beat.uid, 42u);
    // The uid, then the token and the sink's status text, each behind a two-byte length. Both
    // happen to be 12 bytes long, hence 000c twice.
    QCOMPARE(beat.body, u32(42) + QByteArray::fromHex("000c") + token +
                            QByteArray::fromHex("000c") + QByteArray("{\"status\":3}"));

    // The answer went out before this probe: once the probe is acknowledged, the heartbeat
    // counts as answered, as it would long before the next one is due.
    m_service->sendMessage(118, 2, "probe3");
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), 3, 5000);
    advanceSeconds(31);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(13).size(), 2, 5000);
}

void tst_ReliableEngine::tokenLimits()
{
    // No engine exists yet, so there is nothing to hold the token and even a short one is refused.
    QCOMPARE(reliable_set_token(reinterpret_cast<const unsigned char *>("t"), 1), -1);
    connectAndLogin(1);
    const QByteArray kept("kept");
    const QByteArray tooLong(512, 'x');
    QCOMPARE(reliable_set_token(reinterpret_cast<const unsigned char *>(kept.constData()), 4), 0);
    // A refused token must leave the earlier one in force, which the next heartbeat shows.
    QCOMPARE(reliable_set_token(reinterpret_cast<const unsigned char *>(tooLong.constData()), 512),
             -1);
    advanceSeconds(31);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(13).size(), 1, 5000);
    // Skips the four uid bytes and takes the two length bytes and the four of the token.
    QCOMPARE(m_service->received(13).first().body.mid(4, 6), QByteArray::fromHex("0004") + kept);
}

// A kick-out is final: the engine reports error 2, closes its connection and ends without trying
// to reconnect. Message 15 is not passed on to the sink.
void tst_ReliableEngine::kickOutEndsTheConnection()
{
    connectAndLogin(1);
    m_service->kickOut();
    QTRY_VERIFY_WITH_TIMEOUT(engineGone(), 5000);
    QCOMPARE(m_sink->copy(m_sink->errors), std::vector<int>{2});
    QVERIFY(!m_sink->deliveredIds().contains(15));
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->hasClient(), 5000);
    QCOMPARE(sendApp(105, "{}"), -1);
}

void tst_ReliableEngine::droppedMidFrameReconnectsCleanly()
{
    const QByteArray token("resume-token");
    connectAndLogin(1);
    reliable_set_token(reinterpret_cast<const unsigned char *>(token.constData()),
                       unsigned(token.size()));
    m_service->setStartSeq(3);
    // The service must come back on this very port, because the engine reconnects to the address
    // it was given at the start. Listening stops before the drop, so no reconnect can succeed
    // while the dropped state is checked.
    const quint16 port = m_service->port();
    m_service->stopListening();
    const QByteArray cut = PushFrame::build(111, 1, 42, 0, QByteArray(300, 'c'));
    // Cuts a frame whose body alone is 300 bytes after its first 100, leaving the engine with an
    // incomplete frame in its receive buffer.
    m_service->sendPartialThenDrop(cut, 100);
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->count(m_sink->disconnects), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(ReliableSdk::get_frame()->status(), int(ReliableSdk::FrameDropped),
                              5000);
    // While the connection is down a message is refused, not queued. The later check for a single
    // 105 on connection 2 relies on this.
    QCOMPARE(sendApp(105, "{}"), -1);

    QVERIFY(m_service->start(port));
    // Three seconds is the wait before a reconnect attempt.
    advanceSeconds(3);
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->copy(m_sink->reconnects), std::vector<int>{1}, 5000);
    QCOMPARE(m_service->connectionCount(), 2);
    const PushFrame request = m_service->received(11).first();
    QCOMPARE(request.connection, 2);
    // A resume request carries the uid and the token behind its two-byte length, so the token has
    // to be set before the drop for it to appear here.
    QCOMPARE(request.body, u32(42) + QByteArray::fromHex("000c") + token);
    QCOMPARE(m_sink->count(m_sink->disconnects), 1);

    // The new stream starts clean: nothing of the cut frame is glued to it.
    m_service->sendMessage(112, 1, "fresh");
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->deliveredIds().contains(112), 5000);
    QCOMPARE(m_sink->delivered().back().body, QByteArray("fresh"));
    QVERIFY(!m_sink->deliveredIds().contains(111));
    QCOMPARE(sendApp(105, "{}"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(105).size(), 1, 5000);
    QCOMPARE(m_service->received(105).first().connection, 2);
}

// Waits for the disconnect before moving the clock, so that the step counts towards the reconnect
// wait and is not spent before the drop. The service must still be listening. The caller passes
// the number of reconnects so far: 0 for the first drop in a test.
void tst_ReliableEngine::dropAndResume(int reconnectsBefore)
{
    const int disconnects = m_sink->count(m_sink->disconnects);
    m_service->dropConnection();
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->count(m_sink->disconnects), disconnects + 1, 5000);
    advanceSeconds(3);
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->count(m_sink->reconnects), reconnectsBefore + 1, 5000);
}

// Bodies of one message id in the order of delivery, repeats included, so that a message delivered
// twice shows up.
QList<QByteArray> tst_ReliableEngine::deliveredBodies(int msgid) const
{
    QList<QByteArray> bodies;
    for (const Message &m : m_sink->delivered()) {
        if (m.msgid == msgid)
            bodies.append(m.body);
    }
    return bodies;
}

void tst_ReliableEngine::reconnectAfterLostAckDeliversOnce_data()
{
    // The start sequence of the reconnect answer: the stream's first, or the
    // frame whose acknowledgement was lost.
    QTest::addColumn<bool>("startAtResent");
    QTest::newRow("start 1") << false;
    QTest::newRow("start at the resent frame") << true;
}

void tst_ReliableEngine::reconnectAfterLostAckDeliversOnce()
{
    QFETCH(bool, startAtResent);
    connectAndLogin(1);
    QList<QByteArray> expected;
    for (quint32 round = 1; round <= 3; ++round) {
        const QByteArray reliable = "r" + QByteArray::number(round);
        const QByteArray ordered = "o" + QByteArray::number(round);
        m_service->sendMessage(119, 2, reliable, round);
        m_service->sendMessage(121, 3, ordered, round);
        expected << reliable << ordered;
        // Each round adds four acknowledgements, two before the drop and two for the resent
        // frames. Round 2 therefore waits for 6 here and for 8 at its end.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), int(round) * 4 - 2, 5000);

        // The connection drops before the server sees the acknowledgements, so
        // once resumed it sends both frames again.
        m_service->setStartSeq(startAtResent ? round : 1);
        dropAndResume(int(round) - 1);
        m_service->sendMessage(119, 2, reliable, round);
        m_service->sendMessage(121, 3, ordered, round);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), int(round) * 4, 5000);
    }
    QList<QByteArray> bodies = deliveredBodies(119) + deliveredBodies(121);
    // One list is grouped by id and the other by round, so both are sorted before comparing. A
    // duplicate or a loss still shows, and the order on channel 3 is checked separately below.
    std::sort(bodies.begin(), bodies.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(bodies, expected);
    QCOMPARE(deliveredBodies(121), (QList<QByteArray>{"o1", "o2", "o3"}));

    // New frames still flow on both channels.
    m_service->sendMessage(121, 3, "o4", 4);
    m_service->sendMessage(119, 2, "r4", 4);
    // Sent after o4 on the same connection, so once r4 is delivered o4 has been handled as well.
    QTRY_VERIFY_WITH_TIMEOUT(deliveredBodies(119).contains("r4"), 5000);
    QCOMPARE(deliveredBodies(121).last(), QByteArray("o4"));
}

// An oversized frame is passed over without ending the connection, and on the ordered channel its
// sequence still counts as used: 3 and 4 are delivered although 2 never is.
void tst_ReliableEngine::largeOrderedMessagesKeepTheChannelFlowing()
{
    connectAndLogin(1);
    QByteArray twelveKb(12 * 1024, Qt::Uninitialized);
    // A running alphabet, so a piece lost or misplaced while the message is put together from
    // several reads changes the content and not just the length.
    for (int i = 0; i < twelveKb.size(); ++i)
        twelveKb[i] = char('a' + i % 26);
    // A frame's length field counts the body and the 12 header bytes that follow the field. The
    // limit of 16384 thus leaves 16372 bytes for the body, and one more is refused.
    const QByteArray largest(16384 - 12, 'M');
    const QByteArray overLimit(16384 - 12 + 1, 'X');
    m_service->sendMessage(121, 3, twelveKb, 1);
    m_service->sendMessage(121, 3, overLimit, 2);
    m_service->sendMessage(119, 2, overLimit, 9);
    m_service->sendMessage(121, 3, largest, 3);
    m_service->sendMessage(121, 3, "after", 4);
    QTRY_COMPARE_WITH_TIMEOUT(deliveredBodies(121).size(), 3, 5000);

    const QList<QByteArray> ordered = deliveredBodies(121);
    QCOMPARE(ordered.at(0), twelveKb);
    QCOMPARE(ordered.at(1), largest);
    QCOMPARE(ordered.at(2), QByteArray("after"));
    for (const Message &m : m_sink->delivered())
        QVERIFY(m.terminated);
    QVERIFY(deliveredBodies(119).isEmpty());
    // The refused frames are acknowledged, so the server does not send them again.
    QTRY_VERIFY_WITH_TIMEOUT(m_service->unacknowledged().isEmpty(), 5000);
    QCOMPARE(m_sink->count(m_sink->disconnects), 0);
}

void tst_ReliableEngine::silentStreamStartsOver_data()
{
    QTest::addColumn<quint32>("totalLen");
    // One above the limit of 16384. The other row announces 131072 bytes.
    QTest::newRow("just over the limit") << 16385u;
    QTest::newRow("largest that is passed over") << 8u * 16384;
}

// A wrong length that is still passed over swallows whatever follows it on a quiet channel, the
// heartbeat answers among it. A heartbeat left unanswered until the next one is due starts the
// connection over, and the server's stream flows again.
void tst_ReliableEngine::silentStreamStartsOver()
{
    QFETCH(quint32, totalLen);
    connectAndLogin(1);
    m_service->sendMessage(121, 3, "before");
    QTRY_COMPARE_WITH_TIMEOUT(deliveredBodies(121).size(), 1, 5000);

    // A header without its body: the false length, id 119 (hex 77), channel 2, uid 42 and sequence
    // 99. The engine takes whatever comes next as the missing body, starting with the message sent
    // below.
    const QByteArray header = u32(totalLen) + QByteArray::fromHex("00770002") + u32(42) + u32(99);
    m_service->sendRaw(header);
    m_service->sendMessage(121, 3, "swallowed", 2);
    advanceSeconds(31);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(13).size(), 1, 5000);
    // The first heartbeat's answer was swallowed, so it is still open when the next falls due.
    // This one step has to bring both the disconnect and the resume; the clock is not moved again
    // for the reconnect.
    advanceSeconds(31);
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->count(m_sink->reconnects), 1, 5000);
    QCOMPARE(m_sink->count(m_sink->disconnects), 1);

    // What was not acknowledged comes again on the new connection, and new frames follow it.
    m_service->sendMessage(121, 3, "swallowed", 2);
    m_service->sendMessage(121, 3, "after", 3);
    QTRY_COMPARE_WITH_TIMEOUT(deliveredBodies(121),
                              (QList<QByteArray>{"before", "swallowed", "after"}), 5000);
    // Answered heartbeats keep the new connection. Each answer is through (a later frame was
    // acknowledged) before the next heartbeat is due.
    advanceSeconds(31);
    // The totals of 2 here and 3 at the end leave no room for an extra heartbeat sent at the
    // moment of the restart.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(13).size(), 2, 5000);
    m_service->sendMessage(121, 3, "answered", 4);
    QTRY_COMPARE_WITH_TIMEOUT(deliveredBodies(121).size(), 4, 5000);
    advanceSeconds(31);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(13).size(), 3, 5000);
    QCOMPARE(m_sink->count(m_sink->disconnects), 1);
}

void tst_ReliableEngine::fullParkingWindowReconnects()
{
    connectAndLogin(1);
    const auto frame = [](quint32 seq) {
        return PushFrame::build(121, 3, 42, seq, "p" + QByteArray::number(seq));
    };
    const quint32 window = quint32(ReliableSdk::CReliableWindow::kMaxParked);
    // Frame 1 is missing: 2 and on park until the window is full.
    QByteArray parked;
    // Sequences 2 to window + 1 are exactly as many frames as can park. With a window of 4 they
    // would be 2, 3, 4 and 5, and 6 would be the one too many.
    for (quint32 seq = 2; seq <= window + 1; ++seq)
        parked += frame(seq);
    m_service->sendRaw(parked);
    // Parked frames are acknowledged on arrival, before delivery. The server will not send them
    // again, so the engine must not lose them.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), int(window), 5000);
    QCOMPARE(m_sink->count(m_sink->disconnects), 0);

    // One more cannot park: it is left unacknowledged and the connection starts over.
    m_service->sendRaw(frame(window + 2));
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->count(m_sink->disconnects), 1, 5000);
    QVERIFY(deliveredBodies(121).isEmpty());
    QCOMPARE(m_service->received(10).size(), int(window));

    advanceSeconds(3);
    QTRY_COMPARE_WITH_TIMEOUT(m_sink->count(m_sink->reconnects), 1, 5000);
    // What the server sends again closes the gap, and everything comes out in order.
    m_service->sendRaw(frame(1) + frame(window + 2));
    // Just two frames were sent on the new connection, so the others must come from what was
    // parked before the drop. Together that is window + 2 messages.
    QTRY_COMPARE_WITH_TIMEOUT(deliveredBodies(121).size(), int(window) + 2, 5000);
    const QList<QByteArray> bodies = deliveredBodies(121);
    for (int i = 0; i < bodies.size(); ++i)
        QCOMPARE(bodies.at(i), "p" + QByteArray::number(i + 1));
}

void tst_ReliableEngine::resumePastAGapDeliversWhatWasParked()
{
    connectAndLogin(1);
    const auto frame = [](quint32 seq) {
        return PushFrame::build(121, 3, 42, seq, "p" + QByteArray::number(seq));
    };
    // Frames 1 and 4 never come: 2, 3, 5 and 6 are acknowledged and parked.
    m_service->sendRaw(frame(2) + frame(3) + frame(5) + frame(6));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(10).size(), 4, 5000);
    // Even 2 and 3, which follow each other, have to wait as long as 1 is missing.
    QVERIFY(deliveredBodies(121).isEmpty());

    // The server gives up on both and resumes at 7: nothing it will not send again is lost.
    m_service->setStartSeq(7);
    dropAndResume(0);
    QTRY_COMPARE_WITH_TIMEOUT(deliveredBodies(121).size(), 4, 5000);
    // The new start sequence releases everything parked below it in ascending order, across the
    // hole at 4. Frame 7 then continues the stream as usual.
    QCOMPARE(deliveredBodies(121), (QList<QByteArray>{"p2", "p3", "p5", "p6"}));
    m_service->sendRaw(frame(7));
    QTRY_COMPARE_WITH_TIMEOUT(deliveredBodies(121).size(), 5, 5000);
    QCOMPARE(deliveredBodies(121).last(), QByteArray("p7"));
}

// Needs an event loop for sockets and processes but no display, so a core application is enough.
QTEST_GUILESS_MAIN(tst_ReliableEngine)
// Clients of two users, one user on two machines, each client in a process of its own, hold
// their connections at once: none takes the channel from another for longer than the engine
// waits between reconnects, and each receives the messages meant for its user. A client with a
// stranger's session is sent away.
void tst_ReliableEngine::everyClientHoldsItsOwnChannel()
{
    const QHash<quint32, QByteArray> sessions{{10001, "teacher-session"}, {10002, "pupil-session"}};
    m_service->setSessionCheck(
        [sessions](quint32 uid, const QByteArray &token) { return sessions.value(uid) == token; });
    // One client process and what it has printed so far. Output can arrive in pieces, so it is
    // collected in said and searched there.
    struct Client
    {
        quint32 uid;
        QByteArray token;
        QByteArray said;
        std::unique_ptr<QProcess> process;
    };
    // Clients 0 and 1 share a user, client 2 is the second user, and client 3 claims the second
    // user with the first one's session. The index ranges used below depend on this order.
    Client clients[] = {{10001, "teacher-session", {}, {}},
                        {10001, "teacher-session", {}, {}},
                        {10002, "pupil-session", {}, {}},
                        {10002, "teacher-session", {}, {}}};
    for (Client &client : clients) {
        client.process.reset(new QProcess);
        QProcess *process = client.process.get();
        // The lambda keeps a reference to the array element, which stays valid because the array
        // neither moves nor grows. With the process as context, the connection ends when the
        // process object is destroyed.
        connect(process, &QProcess::readyReadStandardOutput, process,
                [&client] { client.said += client.process->readAllStandardOutput(); });
        process->start(QStringLiteral(LS_PUSH_CLIENT),
                       {QString::number(m_service->port()), QString::number(client.uid),
                        QString::fromLatin1(client.token)});
        QVERIFY(process->waitForStarted(5000));
    }
    // Runs on early returns from failed checks too, and before the array is destroyed. Closing a
    // client's input ends its read loop, so it can shut its engine down properly; one that has not
    // finished after 15 seconds is killed.
    const auto ending = qScopeGuard([&clients] {
        for (Client &client : clients) {
            client.process->closeWriteChannel();
            if (!client.process->waitForFinished(15000))
                client.process->kill();
        }
    });
    // Both ends of the range are included. The newline is part of the search, so a line still
    // being received does not match, nor does a longer one that merely starts the same way.
    const auto saidByAll = [&clients](int first, int last, const QByteArray &line) {
        for (int i = first; i <= last; ++i) {
            if (!clients[i].said.contains(line + '\n'))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(saidByAll(0, 2, "logged-in"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(saidByAll(3, 3, "error 2"), 15000);
    // Connections ever made minus those still held: 4 - (2 + 1) = 1, the one client sent away.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->connectionCount() -
                                  (m_service->clientsOf(10001) + m_service->clientsOf(10002)),
                              1, 5000);
    QCOMPARE(m_service->clientsOf(10001), 2);
    QCOMPARE(m_service->clientsOf(10002), 1);
    // Compared again at the end: a client that lost its channel and came back would have raised
    // the count.
    const int connections = m_service->connectionCount();

    // The clients run on real time, as the simulated clock exists in this process alone, so the
    // pause between the rounds has to be a real one. The second round shows that the channels
    // still work after it.
    for (int round = 1; round <= 2; ++round) {
        const QByteArray forTeacher =
            "{\"to\":\"teacher\",\"n\":" + QByteArray::number(round) + '}';
        const QByteArray forPupil = "{\"to\":\"pupil\",\"n\":" + QByteArray::number(round) + '}';
        m_service->sendToUser(10001, 118, 3, forTeacher);
        m_service->sendToUser(10002, 119, 3, forPupil);
        QTRY_VERIFY_WITH_TIMEOUT(saidByAll(0, 1, "message 118 " + forTeacher), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(saidByAll(2, 2, "message 119 " + forPupil), 5000);
        // Longer than a client that lost its channel waits before it takes it back.
        if (round == 1)
            QTest::qWait(5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_service->unacknowledged().isEmpty(), 5000);
    QCOMPARE(m_service->connectionCount(), connections);
    for (int i = 0; i <= 2; ++i) {
        QVERIFY2(!clients[i].said.contains("disconnected"), clients[i].said.constData());
        // Clients 0 and 1 must not see the second user's 119, and client 2 must not see the first
        // user's 118.
        QVERIFY2(!clients[i].said.contains(i < 2 ? "message 119" : "message 118"),
                 clients[i].said.constData());
    }
    QVERIFY(!clients[3].said.contains("message"));
}

#include "tst_reliableengine.moc"
