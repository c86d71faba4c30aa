// Graph events from the real-time library's thread to a slot on the GUI thread through the
// bridge, against a plain queued signal that carries the same bytes from a worker thread;
// and the time to hand a whole room snapshot (10,000 keys, 50,000 graph events) over.
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "ZontraTestControl.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr int kBatch = 2000;
constexpr int kEventBytes = 200;
constexpr uint32_t kRoom = 77;
constexpr uint32_t kSelf = 100;
constexpr uint32_t kSender = 200;

// Built on first use and only read afterwards, so the feeder threads can share it by reference.
const std::string &EventBytes()
{
    static const std::string bytes(kEventBytes, 'g');
    return bytes;
}

// Runs the GUI thread's event loop until `done` holds.
void RunUntil(const std::function<bool()> &done)
{
    // Runs a nested loop on the calling thread. The condition is tested from a timer inside the
    // loop, on the same thread as the slots that change what it reads, so plain ints and bools
    // need no lock. There is no timeout: the call returns only once the condition holds.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // A zero interval fires on each pass of the event loop, so the condition is tested again soon
    // after queued events are delivered.
    poll.start(0);
    loop.exec();
}

// Leaves the current room, joins the given one and waits until its graph snapshot has been
// signalled. Returns false when connect_room reports a non-zero code.
bool ConnectBridge(uint32_t room)
{
    Zontra::IZoneFrame *frame = LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    frame->leave_room();
    bool entered = false;
    // Connected before connect_room, so the signal cannot be missed. With qApp as context the
    // lambda runs on the GUI thread, inside RunUntil.
    QMetaObject::Connection connection = QObject::connect(
        LS::ZoneFrameWrapper::GetInstance(), &LS::ZoneFrameWrapper::signal_on_graph_sync_data, qApp,
        [&] { entered = true; });
    Zontra::ConnectRoomInfo info;
    info.uid = kSelf;
    info.room_id = room;
    if (frame->connect_room(info) != 0)
        return false;
    RunUntil([&] { return entered; });
    QObject::disconnect(connection);
    return true;
}

// A participant in the same room sends 2000 events from a feeder thread for each iteration, and
// the iteration ends when the GUI thread has counted them all. Joining the room happens before the
// timed loop.
void BridgeGraphEvents(benchmark::State &state)
{
    Zontra::Test::Participant sender(kRoom, kSender, 9, "sender");
    if (!ConnectBridge(kRoom)) {
        state.SkipWithError("cannot enter the room");
        return;
    }
    // The bridge's way, not a member's rate: the sender has its whole allowance for each event.
    std::atomic<qint64> rateClock{0};
    // Each call moves this clock on by 1000, whatever the real time. It is atomic so that it may
    // be read from a thread other than this one.
    LS::ZoneFrameWrapper::GetInstance()->SetRateClock([&rateClock] { return rateClock += 1000; });
    int received = 0;
    // Declared after the counter, so it is destroyed first and takes its connection with it before
    // the counter used by the lambda goes away.
    QObject receiver;
    QObject::connect(LS::ZoneFrameWrapper::GetInstance(),
                     &LS::ZoneFrameWrapper::signal_on_graph_data, &receiver,
                     [&](uint, QByteArray data) { received += data.size() == kEventBytes; });
    for (auto _ : state) {
        // Reset before the feeder starts, so no event of the new batch can be lost from the count.
        received = 0;
        std::thread feeder([&] {
            for (int i = 0; i < kBatch; ++i)
                sender.sendGraph(false, EventBytes());
        });
        RunUntil([&] { return received == kBatch; });
        feeder.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    // The clock function refers to the local rateClock, so it is removed before this function
    // returns.
    LS::ZoneFrameWrapper::GetInstance()->SetRateClock({});
    LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
}

// Supplies the baseline's signal, with the same argument types as the bridge's graph data signal.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void graphData(uint uid, QByteArray data);
};

// Mirrors BridgeGraphEvents with the same batch, event size, feeder thread and counting slot, so
// the two rates differ by the route the events take.
void PlainQueuedSignal(benchmark::State &state)
{
    Emitter emitter;
    int received = 0;
    QObject receiver;
    // The slot runs on the GUI thread through its event queue. Queuing copies the QByteArray, but
    // that shares the data, so the 200 bytes themselves are copied once, when the feeder builds
    // the array.
    QObject::connect(
        &emitter, &Emitter::graphData, &receiver,
        [&](uint, QByteArray data) { received += data.size() == kEventBytes; },
        Qt::QueuedConnection);
    for (auto _ : state) {
        received = 0;
        std::thread feeder([&] {
            const std::string &bytes = EventBytes();
            for (int i = 0; i < kBatch; ++i)
                emit emitter.graphData(kSender, QByteArray(bytes.data(), int(bytes.size())));
        });
        RunUntil([&] { return received == kBatch; });
        feeder.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}

void SnapshotToGuiThread(benchmark::State &state)
{
    // A room of its own, so events sent by BridgeGraphEvents cannot add to the counts checked
    // below.
    constexpr uint32_t room = kRoom + 1;
    {
        Zontra::Test::Participant writer(room, kSender, 9, "writer");
        // Each key is distinct, so the map must arrive with exactly 10,000 entries.
        for (uint32_t key = 0; key < 10000; ++key)
            writer.kvSet(0x64000000 + key, "{\"object\":" + std::to_string(key) + "}");
        for (int i = 0; i < 50000; ++i)
            writer.sendGraph(true, EventBytes());
    }
    int keys = 0;
    int events = 0;
    QObject receiver;
    QObject::connect(LS::ZoneFrameWrapper::GetInstance(),
                     &LS::ZoneFrameWrapper::signal_on_kv_sync_notify, &receiver,
                     [&](QMap<uint, QByteArray> map) { keys = map.size(); });
    // Connected before ConnectBridge adds its own slot to this signal. Slots run in the order of
    // connection, so the event count is already set when the wait ends.
    QObject::connect(LS::ZoneFrameWrapper::GetInstance(),
                     &LS::ZoneFrameWrapper::signal_on_graph_sync_data, &receiver,
                     [&](const LS::GraphSnapshot &snapshot) { events = snapshot.size(); });
    for (auto _ : state) {
        // Clearing both counts keeps the numbers of an earlier iteration from passing the check
        // below.
        keys = events = 0;
        if (!ConnectBridge(room)) {
            state.SkipWithError("cannot enter the room");
            return;
        }
        // ConnectBridge waits only for the graph snapshot, so the keys must have been delivered by
        // then too, or the run is given up as incomplete.
        if (keys != 10000 || events != 50000) {
            state.SkipWithError("incomplete snapshot");
            return;
        }
    }
    LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
}

BENCHMARK(BridgeGraphEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(PlainQueuedSignal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// The number of iterations is fixed because each one rejoins the room and carries the whole
// snapshot.
BENCHMARK(SnapshotToGuiThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Notes each benchmark's items per second by function name for the ratio in main, then passes the
// runs on to the normal console output.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions, the single runs are reported first and the aggregates after them.
            // Later values overwrite earlier ones, so the median is what stays; mean and deviation
            // are passed over.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                rates[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

// The client's log writes on its own thread; printing every line here would measure the
// console instead.
void DropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(DropMessages);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so whatever is left is a mistake on the command
    // line.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The bridge must be ready before a benchmark asks it for its interface.
    if (!LS::ZoneFrameWrapper::GetInstance()->Init()) {
        std::fprintf(stderr, "the zone frame is not available\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark that was filtered out or skipped has no entry, and the lookup then gives 0,
    // which suppresses the ratio line. For example, 150,000/s against 300,000/s prints 0.50.
    const double bridge = reporter.rates["BridgeGraphEvents"];
    const double plain = reporter.rates["PlainQueuedSignal"];
    if (bridge > 0 && plain > 0) {
        std::printf("graph events through the bridge: %.0f/s; plain queued signal: %.0f/s; "
                    "ratio %.2f\n",
                    bridge, plain, bridge / plain);
    }
    // The bridge is shut down and then destroyed while the application object still exists.
    LS::ZoneFrameWrapper::GetInstance()->UnInit();
    LS::ZoneFrameWrapper::DestroyInstance();
    benchmark::Shutdown();
    return 0;
}

#include "bench_zoneframe.moc"
