// CPU time per camera frame shown on a seat: 25 participants publish their cameras (320x240
// I420 at 15 frames a second) through the stand-in; the seat manager hands each frame to its
// seat on the library's video thread, and 25 seat displays copy and paint them. Measured as
// the whole process's CPU time over the frames that reached the seats, against libyuv's
// I420Copy of one such frame. Two more runs split the figure: the stand-in alone (the same
// frames to a filter that only counts them) and the seats with their window hidden (routed
// and copied, not painted). Run under xvfb-run.
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "Common/VideoDisplayOpenGLWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IVideoFilter.h"
#include "IZoneFrame.h"
#include "ZontraTestControl.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <libyuv/planar_functions.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRoom = 30;
constexpr uint32_t kSelf = 100;
// The participants get uids 1000 to 1024, clear of kSelf.
constexpr uint32_t kFirstUid = 1000;
constexpr int kSeats = 25;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kMeasureMs = 3000;

double processCpuSeconds()
{
    timespec now{};
    // This clock adds up the CPU time of all threads, so work on the library's threads counts too,
    // and the figure can grow faster than wall time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void runFor(int ms)
{
    // A nested event loop rather than a sleep: timers, queued signals and paints keep running on
    // this thread while the time passes.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()> &done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The deadline ends the same loop as the poll does, so loop.exec() returns either way.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(10);
    loop.exec();
    // Asks once more, so the result tells a met condition from a timeout.
    return done();
}

// Counts the camera frames of the room's participants as the library hands them out.
class FrameCounter : public Zontra::IRemoteVideoFilter
{
public:
    void on_remote_video(uint32_t, uint8_t stream, const Zontra::VideoFrame &) override
    {
        // Stream 0 is the one Room::publish switches on; frames of other streams are not counted.
        if (stream == 0)
            ++frames;
    }
    // Atomic because the library's thread increments it while the main thread reads it in measure.
    std::atomic<long> frames{0};
};

struct Room
{
    std::vector<std::unique_ptr<Zontra::Test::Participant>> people;

    bool enter()
    {
        Zontra::IZoneFrame *zone = LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
        Zontra::Test::presetUser(kRoom, kSelf, 9, Zontra::USER_CHAT | Zontra::USER_STAGE);
        bool entered = false;
        // Declared after `entered` and so destroyed before it: the connection ends with `context`,
        // and a later signal cannot write to a variable that is gone.
        QObject context;
        // Connected before connect_room is called, so a signal that comes early is not missed.
        QObject::connect(LS::ZoneFrameWrapper::GetInstance(),
                         &LS::ZoneFrameWrapper::signal_on_graph_sync_data, &context,
                         [&] { entered = true; });
        Zontra::ConnectRoomInfo info;
        info.uid = kSelf;
        info.room_id = kRoom;
        // A refused connection fails at once; otherwise the graph sync has five seconds to arrive.
        if (zone->connect_room(info) != 0 || !runUntil([&] { return entered; }, 5000))
            return false;
        // The participants are created only after our own entry is confirmed. They stay in the
        // room until `people` is cleared.
        for (int i = 0; i < kSeats; ++i) {
            people.push_back(std::make_unique<Zontra::Test::Participant>(
                kRoom, kFirstUid + i, 6, "student " + std::to_string(i),
                Zontra::USER_CHAT | Zontra::USER_STAGE));
        }
        return true;
    }
    void publish(bool on)
    {
        for (auto &person : people)
            person->publish(0, on);
    }
};

// Measures the process's CPU time per counted frame over kMeasureMs.
void measure(benchmark::State &state, FrameCounter &counter)
{
    double cpu = 0;
    long frames = 0;
    for (auto _ : state) {
        // Works on differences, so frames and CPU time from the warm-up before measure do not
        // count.
        const long before = counter.frames;
        const double start = processCpuSeconds();
        runFor(kMeasureMs);
        cpu += processCpuSeconds() - start;
        frames += counter.frames - before;
    }
    // Guards the division below and turns a silent room into a reported error instead of a figure.
    if (frames == 0) {
        state.SkipWithError("no frames arrived");
        return;
    }
    // Two iterations of 3000 ms make 6 seconds, so 2250 frames would give 375 per second, the rate
    // of 25 cameras at 15 frames each.
    state.counters["frames_per_s"] =
        benchmark::Counter(double(frames) / (state.iterations() * kMeasureMs / 1000.0));
    // For example, 0.9 s of CPU time over 2250 frames is 400 us per frame.
    state.counters["cpu_us_per_frame"] = benchmark::Counter(cpu * 1e6 / double(frames));
}

Room *g_room = nullptr;

void BM_StandInOnly(benchmark::State &state)
{
    FrameCounter counter;
    Zontra::IZoneFrame *zone = LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    zone->add_remote_video_filter(&counter);
    g_room->publish(true);
    // Lets the streams get going before the first reading is taken.
    runFor(500);
    measure(state, counter);
    g_room->publish(false);
    // The filter was registered by address, so it has to be removed before `counter` goes out of
    // scope.
    zone->remove_remote_video_filter(&counter);
}
// The iteration count is fixed because each iteration already waits three seconds; the library
// would otherwise choose the count itself.
BENCHMARK(BM_StandInOnly)->Iterations(2)->Unit(benchmark::kMillisecond);

// 25 seats of on-stage users; with `paint` false their window stays hidden, so the frames
// are routed and copied into the displays but never painted.
void runSeats(benchmark::State &state, bool paint)
{
    Zontra::IZoneFrame *zone = LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    // Parent of the grid and of all seats, which it deletes when the function returns.
    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->setSpacing(4);
    std::vector<LS::PeerView *> seats;
    LS::PeerViewManager *manager = LS::PeerViewManager::GetInstance();
    for (int i = 0; i < kSeats; ++i) {
        const uint32_t uid = kFirstUid + i;
        auto *seat = new LS::PeerView(false, int(manager->getNextPeerViewPosition()), 0, &window);
        Zontra::UserInfo info;
        LS::ZoneFrameWrapper::GetInstance()->GetUserInfo(uid, info);
        seat->SetUserState(info);
        manager->AddPeerView(uid, seat);
        // Five seats to a row: i = 7 lands in row 1, column 2.
        grid->addWidget(seat, i / 5, i % 5);
        seats.push_back(seat);
    }
    if (paint)
        window.show();
    // Counts frames handed out by the library, not paints, so all three runs divide by the same
    // kind of frame.
    FrameCounter counter;
    zone->add_remote_video_filter(&counter);
    g_room->publish(true);
    const bool ready = runUntil(
        [&] {
            // Widgets in a hidden window never become visible, so the hidden run waits for the
            // first frame instead.
            if (!paint)
                return counter.frames > 0;
            for (LS::PeerView *seat : seats) {
                if (!seat->findChild<LS::VideoDisplayOpenGLWidget *>()->isVisible())
                    return false;
            }
            return true;
        },
        10000);
    // Both branches fall through to the clean-up below, so a failed run does not leave its filter
    // or its seats behind for the next benchmark.
    if (!ready) {
        state.SkipWithError("the seats show no pictures (is there an OpenGL display?)");
    } else {
        runFor(700); // past the seats' appear animation
        measure(state, counter);
    }
    // Taken down in order: the cameras stop, the filter goes, then the manager, which was given
    // plain pointers to the seats, and last the seats themselves with `window`.
    g_room->publish(false);
    zone->remove_remote_video_filter(&counter);
    LS::PeerViewManager::Destroy();
}

void BM_SeatsShowFrames(benchmark::State &state)
{
    runSeats(state, true);
}
BENCHMARK(BM_SeatsShowFrames)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_SeatsRouteFrames(benchmark::State &state)
{
    runSeats(state, false);
}
BENCHMARK(BM_SeatsRouteFrames)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_I420Copy(benchmark::State &state)
{
    // I420 holds a full-size Y plane and two quarter-size colour planes: 76800 + 19200 + 19200 =
    // 115200 bytes for 320x240.
    std::vector<uint8_t> source(kWidth * kHeight * 3 / 2), target(source.size());
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 7);
    const uint8_t *y = source.data();
    const uint8_t *u = y + kWidth * kHeight;
    const uint8_t *v = u + kWidth * kHeight / 4;
    uint8_t *ty = target.data();
    uint8_t *tu = ty + kWidth * kHeight;
    uint8_t *tv = tu + kWidth * kHeight / 4;
    for (auto _ : state) {
        // The strides equal the plane widths, 320 for Y and 160 for U and V, as the rows are
        // packed without padding.
        libyuv::I420Copy(y, kWidth, u, kWidth / 2, v, kWidth / 2, ty, kWidth, tu, kWidth / 2, tv,
                         kWidth / 2, kWidth, kHeight);
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so the copy cannot be dropped as
        // unused work.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_I420Copy)->Unit(benchmark::kMicrosecond);

// Prints the usual console report and also keeps one CPU figure per benchmark, by function name,
// for the summary line in main.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_name.function_name == "BM_I420Copy") {
                // CPU time per iteration, in microseconds.
                perFrame[run.run_name.function_name] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) *
                    1e6;
                continue;
            }
            // A run that was skipped with an error has no such counter and leaves no entry.
            const auto it = run.counters.find("cpu_us_per_frame");
            if (it != run.counters.end())
                perFrame[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perFrame;
};

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    // Qt takes its own options out of argv first, then the benchmark library its flags; whatever
    // remains is reported as unrecognised.
    QApplication app(argc, argv);
    qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!LS::ZoneFrameWrapper::GetInstance()->Init()) {
        std::fprintf(stderr, "the zone frame is not available\n");
        return 1;
    }
    Room room;
    if (!room.enter()) {
        std::fprintf(stderr, "cannot enter the room\n");
        return 1;
    }
    g_room = &room;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a benchmark that was filtered out or failed, which the check below
    // uses to leave out the summary.
    const double shown = reporter.perFrame["BM_SeatsShowFrames"];
    const double routed = reporter.perFrame["BM_SeatsRouteFrames"];
    const double standIn = reporter.perFrame["BM_StandInOnly"];
    const double copy = reporter.perFrame["BM_I420Copy"];
    if (shown > 0 && routed > 0 && copy > 0) {
        std::printf("CPU per frame: shown on a seat %.1f us, routed and copied to a hidden seat "
                    "%.1f us, the stand-in alone %.1f us; I420Copy %.2f us; ratios %.0f shown, "
                    "%.1f routed without the stand-in\n",
                    shown, routed, standIn, copy, shown / copy, (routed - standIn) / copy);
    }
    // The participants go while the zone frame still exists; leaving the room, UnInit and
    // DestroyInstance follow, undoing the set-up in reverse.
    room.people.clear();
    LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
    g_room = nullptr;
    LS::ZoneFrameWrapper::GetInstance()->UnInit();
    LS::ZoneFrameWrapper::DestroyInstance();
    benchmark::Shutdown();
    return 0;
}
