// Push channel throughput and latency over loopback, against a plain TCP socket
// pair carrying the same framed bytes in the same run.
//
// Server to client on channel 3 (acknowledged, ordered), client to server on
// channel 1, and the round trip of one message and its echo. The engine logs through the
// client's own callback into the client's file log, as it does in the program.

#include "WebSocket/Listener/WebSocketListener.h"

#include "Base/log/Log.h"

#include "reliable.h"

#include "PushFrame.h"
#include "PushService.h"
#include "PushServiceThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using LS::Test::PushFrame;
using LS::Test::PushService;
using LS::Test::PushServiceThread;

namespace {

const int kBatch = 1000;
const QByteArray
    kBody(R"({"course":{"course_info":{"course_id":"c-123","flag":0,"class_type":2}}})");
// The server answers 200 with 201, and the sink counts 201 apart from all other ids, so echoes
// never mix with the ordered messages.
const unsigned short kEchoRequest = 200;
const unsigned short kEchoAnswer = 201;

// Counts what the engine delivers; a waiting thread is woken once its count is reached, not
// at every message.
struct Counter
{
    std::atomic<long> value{0};
    // The maximum means that nobody is waiting: notify then returns after one increment and one
    // load, without touching the mutex.
    std::atomic<long> wakeAt{std::numeric_limits<long>::max()};
};

class CountingSink : public IReliableEvent
{
public:
    void on_connect_notify(unsigned int) override { notify(connected); }
    void on_disconnect_notify() override {}
    void on_reconnect_notify(unsigned int) override {}
    void on_error(unsigned int) override {}
    void on_message(unsigned short msgid, const unsigned char *, unsigned short) override
    {
        // Whatever is not an echo counts as a message, including the first one after login, so
        // later targets are set relative to the current count.
        notify(msgid == kEchoAnswer ? echoes : messages);
    }
    void get_heartbeat_status(unsigned char *, unsigned short, unsigned short &len) override
    {
        len = 0;
    }

    // The target is an absolute total, not a number of further messages: with 1 already counted, a
    // batch of 1000 waits for 1001. Each counter holds a single wakeAt, so only one thread may
    // wait on it at a time. False means that 30 seconds passed first.
    bool waitFor(Counter &counter, long target)
    {
        std::unique_lock<std::mutex> lock(mutex);
        counter.wakeAt = target;
        const bool reached = changed.wait_for(lock, std::chrono::seconds(30),
                                              [&] { return counter.value.load() >= target; });
        counter.wakeAt = std::numeric_limits<long>::max();
        return reached;
    }

    Counter connected;
    Counter messages;
    Counter echoes;

private:
    void notify(Counter &counter)
    {
        // Both sides read the other's store after their own: one of them sees the target met.
        if (++counter.value < counter.wakeAt.load())
            return;
        {
            // The waiter holds this mutex from before it stores wakeAt until it sleeps. Taking it
            // here, even for an empty block, keeps the notification from falling between the
            // waiter's check and its sleep, where it would be lost.
            std::lock_guard<std::mutex> lock(mutex);
        }
        // The three counters share one condition variable, and each waiter checks its own counter
        // again on waking.
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
};

// One push server and one engine connection, logged in, shared by the benchmarks.
struct PushSetup
{
    PushServiceThread server;
    CountingSink sink;
    std::atomic<long> received{0};
    // Ordered frames keep numbering across benchmarks and repeated runs, because all of them use
    // the same connection.
    quint32 nextSeq = 1;

    // The order matters: the server must run to give a port, the frame handler is attached before
    // the client can send, and the login waits for the connection. The first message back marks
    // the session as usable. The first step that fails ends it with false.
    bool open()
    {
        const quint16 port = server.startAndWait();
        if (!port)
            return false;
        PushService *service = server.service();
        // Being direct, the handler runs on whichever thread emits the signal, while the benchmark
        // thread reads the count; received is atomic for that reason.
        QObject::connect(
            service, &PushService::frameReceived, service,
            [this, service](const PushFrame &frame) {
                if (frame.msgid == kEchoRequest)
                    service->sendMessage(kEchoAnswer, 1, frame.body);
                // The login (100) and echo requests (200) are counted here too, so a reader has to
                // work from a difference and not from the total.
                if (frame.msgid >= 100)
                    ++received;
            },
            Qt::DirectConnection);
        if (reliable_init(&sink, &LS::logFunc, "127.0.0.1", port) != 0)
            return false;
        if (!sink.waitFor(sink.connected, 1))
            return false;
        QByteArray login(R"({"uid":42})");
        reliable_send_message(100, reinterpret_cast<unsigned char *>(login.data()),
                              unsigned(login.size()));
        return sink.waitFor(sink.messages, 1);
    }

    // The destructor body runs before the members are destroyed, so the engine is shut down while
    // its sink and the server still exist. It also runs when open failed halfway.
    ~PushSetup() { reliable_destroy(); }
};

// Not owned: main points it at its local setup only while the benchmarks run.
PushSetup *g_push = nullptr;

// A connected pair of plain TCP sockets on loopback, with default options as
// the engine's socket has them.
struct PlainPair
{
    int client = -1;
    int server = -1;

    PlainPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so bind picks a free one and getsockname writes it back into this
        // address for connect.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr *>(&address), length);
        // The connection already waits in the listener's backlog, which lets one thread make both
        // ends without blocking here.
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~PlainPair()
    {
        ::close(client);
        ::close(server);
    }
};

void writeAll(int fd, const QByteArray &bytes)
{
    int done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns
        // a closed peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += int(n);
    }
}

// Reads until `frames` whole frames have arrived, as a minimal framed reader would.
void readFrames(int fd, int frames, QByteArray &pending)
{
    char chunk[65536];
    PushFrame frame;
    int got = 0;
    while (got < frames) {
        // Frames left in pending by the last call are used up before recv; reading first could
        // block for bytes that have already come. What arrives beyond the requested count stays in
        // pending for the next call.
        while (got < frames && PushFrame::take(pending, &frame))
            ++got;
        if (got >= frames)
            break;
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return;
        pending.append(chunk, int(n));
    }
}

// Sequence numbers run upward from firstSeq: 1 with a count of 1000 covers 1 to 1000, and the
// caller moves on to 1001.
QByteArray batchOfFrames(quint16 msgid, quint16 channel, quint32 firstSeq, int count = kBatch)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += PushFrame::build(msgid, channel, 42, firstSeq + quint32(i), kBody);
    return bytes;
}

void BM_Push_ServerToClient_Ordered(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        const QByteArray batch = batchOfFrames(111, 3, g_push->nextSeq, count);
        g_push->nextSeq += quint32(count);
        // The target is taken before sending. Read afterwards, it could already include some of
        // this batch, and the wait would run into its timeout.
        const long target = g_push->sink.messages.value.load() + count;
        g_push->server.service()->sendRaw(batch);
        if (!g_push->sink.waitFor(g_push->sink.messages, target)) {
            state.SkipWithError("messages lost");
            break;
        }
    }
    g_push->server.service()->clearReceived();
    state.SetItemsProcessed(state.iterations() * count);
}
// Every ordered frame is acknowledged at once, one send per frame.
BENCHMARK(BM_Push_ServerToClient_Ordered)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Plain_ServerToClient(benchmark::State &state)
{
    const int count = int(state.range(0));
    PlainPair pair;
    QByteArray pending;
    quint32 seq = 1;
    for (auto _ : state) {
        const QByteArray batch = batchOfFrames(111, 3, seq, count);
        seq += quint32(count);
        // Writing needs its own thread: 10000 frames of 88 bytes are 880,000 bytes, which can fill
        // the socket buffers and block the sender until somebody reads.
        std::thread writer([&] { writeAll(pair.server, batch); });
        readFrames(pair.client, count, pending);
        writer.join();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Plain_ServerToClient)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Push_ClientToServer_Notice(benchmark::State &state)
{
    QByteArray body = kBody;
    for (auto _ : state) {
        const long target = g_push->received.load() + kBatch;
        for (int i = 0; i < kBatch; ++i) {
            // The socket's buffer is full for a moment now and then: try again.
            while (reliable_send_message(105, reinterpret_cast<unsigned char *>(body.data()),
                                         unsigned(body.size())) != 0)
                std::this_thread::yield();
        }
        // Nothing signals this counter, so it is polled. The time can overshoot the last frame by
        // about one sleep, spread over 1000 messages.
        while (g_push->received.load() < target)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    g_push->server.service()->clearReceived();
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Push_ClientToServer_Notice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Plain_ClientToServer(benchmark::State &state)
{
    PlainPair pair;
    QByteArray pending;
    quint32 seq = 1;
    for (auto _ : state) {
        const QByteArray batch = batchOfFrames(105, 1, seq);
        seq += kBatch;
        std::thread reader([&] { readFrames(pair.server, kBatch, pending); });
        // One send per frame, as the engine does.
        const int frameSize = 16 + kBody.size();
        // A frame is 16 bytes of header and 72 of body, so frame i starts at i * 88; the third
        // starts at byte 176.
        for (int i = 0; i < kBatch; ++i)
            writeAll(pair.client, batch.mid(i * frameSize, frameSize));
        reader.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Plain_ClientToServer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sorts the caller's samples in place. With 200 of them p50 is index 100 and p99 index 198; the
// check for none also keeps size() - 1 from wrapping.
void reportPercentiles(benchmark::State &state, std::vector<double> &micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_Push_RoundTrip(benchmark::State &state)
{
    QByteArray body = kBody;
    std::vector<double> micros;
    for (auto _ : state) {
        const long target = g_push->sink.echoes.value.load() + 1;
        const auto start = std::chrono::steady_clock::now();
        reliable_send_message(kEchoRequest, reinterpret_cast<unsigned char *>(body.data()),
                              unsigned(body.size()));
        if (!g_push->sink.waitFor(g_push->sink.echoes, target)) {
            state.SkipWithError("echo lost");
            break;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    g_push->server.service()->clearReceived();
    reportPercentiles(state, micros);
}
BENCHMARK(BM_Push_RoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);

void BM_Plain_RoundTrip(benchmark::State &state)
{
    PlainPair pair;
    const QByteArray request = PushFrame::build(kEchoRequest, 1, 42, 0, kBody);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        QByteArray pending;
        PushFrame frame;
        char chunk[4096];
        while (!stop.load()) {
            const ssize_t n = ::recv(pair.server, chunk, sizeof(chunk), 0);
            if (n <= 0)
                return;
            // recv may end in the middle of a frame, so the rest waits in pending until the next
            // read completes it.
            pending.append(chunk, int(n));
            while (PushFrame::take(pending, &frame))
                writeAll(pair.server, PushFrame::build(kEchoAnswer, 1, 42, 0, frame.body));
        }
    });
    std::vector<double> micros;
    QByteArray pending;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        writeAll(pair.client, request);
        readFrames(pair.client, 1, pending);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // The flag alone cannot wake a thread blocked in recv; the shutdowns make that call return.
    // The join comes before pair closes its descriptors.
    stop = true;
    ::shutdown(pair.client, SHUT_RDWR);
    ::shutdown(pair.server, SHUT_RDWR);
    echo.join();
    reportPercentiles(state, micros);
}
BENCHMARK(BM_Plain_RoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);

} // namespace

int main(int argc, char **argv)
{
    // The client's log, kept away from the user's own data.
    QTemporaryDir data;
    // Set before the log starts, so that paths derived from it lie in the temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LS::Log *log = LS::Log::GetInstance();
    log->SetKey(QStringLiteral("BenchPush"));
    log->Init();
    int result = 0;
    {
        // This inner block ends before UnInit, so the engine, which logs through LS::logFunc, is
        // destroyed while the log is still running.
        PushSetup push;
        if (push.open()) {
            g_push = &push;
            benchmark::RunSpecifiedBenchmarks();
            g_push = nullptr;
        } else {
            fprintf(stderr, "could not connect to the push service\n");
            result = 1;
        }
    }
    log->UnInit();
    return result;
}
