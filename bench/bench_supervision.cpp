// A full supervision page of 99 classes, peeked at once: the stand-in's peeker streams the
// 99 teachers (320 x 240 I420, every 66 ms each) into the page's list view, which converts
// and scales each frame on the peeker's thread and repaints the tile on the GUI thread.
// Measured: pictures shown per second and process CPU time per picture, against the
// peeker's own rate into a sink that only counts, in the same run.
#include "SupervisionWindow/Peeker/SupervisionPeekerService.h"
#include "SupervisionWindow/SupervisionCourseManager.h"
#include "SupervisionWindow/SupervisionListView.h"
#include "SupervisionWindow/SupervisionScalingSupport.h"

#include "IPeeker.h"
#include "ZontraTestControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kClasses = 99;
constexpr int kWarmUpMs = 600;
constexpr int kWindowMs = 5000;

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QList<LS::SupervisionCourseInfo> Classes()
{
    QList<LS::SupervisionCourseInfo> classes;
    for (int n = 1; n <= kClasses; ++n) {
        LS::SupervisionCourseInfo info;
        info.host_uid = 20000 + quint32(n);
        info.room_id = 60000 + n;
        info.course_id = QString::number(3000000 + n);
        info.nick_name = QStringLiteral("老师%1").arg(n);
        info.subject = 1;
        info.course_time = 1700000000;
        classes << info;
    }
    return classes;
}

// The teachers sit in their rooms, so that the peeker names the room of each frame.
struct Teachers
{
    Teachers()
    {
        for (const LS::SupervisionCourseInfo &info : Classes()) {
            people.emplace_back(
                new Zontra::Test::Participant(uint32_t(info.room_id), info.host_uid, 9, "teacher"));
        }
    }
    std::deque<std::unique_ptr<Zontra::Test::Participant>> people;
};

struct Window
{
    int64_t frames = 0;
    double seconds = 0;
    double cpu = 0;
};

// Counts from a warm start over a fixed window of time; `started` runs once, as the
// window opens.
template<typename Count, typename Started> Window Measure(Count count, Started started)
{
    RunFor(kWarmUpMs);
    started();
    const int64_t frames = count();
    const double cpu = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    RunFor(kWindowMs);
    return Window{count() - frames, clock.nsecsElapsed() / 1e9, CpuSeconds() - cpu};
}

void Report(benchmark::State &state, const Window &window)
{
    state.counters["frames_per_s"] = double(window.frames) / window.seconds;
    state.counters["cpu_us_per_frame"] =
        window.frames ? window.cpu * 1e6 / double(window.frames) : 0.0;
}

class CountingSink : public Zontra::IPeekerFilter
{
public:
    int write(uint32_t, uint32_t, const Zontra::VideoFrame &) override
    {
        ++frames;
        return 0;
    }
    std::atomic<int64_t> frames{0};
};

// Baseline: the peeker streaming the 99 teachers into a sink that only counts.
void PeekerAlone(benchmark::State &state)
{
    for (auto _ : state) {
        CountingSink sink;
        std::vector<uint32_t> uids;
        for (const LS::SupervisionCourseInfo &info : Classes())
            uids.push_back(info.host_uid);
        Zontra::IPeeker *peeker = Zontra::create_peeker();
        if (!peeker ||
            peeker->start(1, "127.0.0.1", 9700, uint16_t(uids.size()), uids.data(), &sink) != 0) {
            state.SkipWithError("the peeker does not start");
            return;
        }
        const Window window = Measure([&] { return sink.frames.load(); }, [] {});
        Zontra::destroy_peeker();
        Report(state, window);
    }
}

class CountingListView : public LS::SupervisionListView
{
public:
    using LS::SupervisionListView::SupervisionListView;
    int write(uint32_t uid, uint32_t roomId, const Zontra::VideoFrame &frame) override
    {
        ++delivered;
        return LS::SupervisionListView::write(uid, roomId, frame);
    }
    std::atomic<int64_t> delivered{0};
};

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int64_t paints = 0;
};

// The supervision page: frames through write, conversion, the hand-over and the repaint.
void SupervisionPage(benchmark::State &state)
{
    for (auto _ : state) {
        LS::SupervisionScalingSupport::limitPageSizeToMax();
        LS::SupervisionCourseManager manager;
        LS::SupervisionPeekerService service(&manager);
        CountingListView view(&manager, &service);
        view.resize(LS::SupervisionScalingSupport::listViewWidth() +
                        LS::SupervisionScalingSupport::listViewPaddingLeft(),
                    LS::SupervisionScalingSupport::listViewHeight());
        view.show();
        PaintCounter paints;
        view.viewport()->installEventFilter(&paints);
        int64_t shown = 0;
        QObject counter;
        // After the view's own handler: the picture is in place and its tile marked.
        QObject::connect(&view, &LS::SupervisionListView::writeImage, &counter,
                         [&shown] { ++shown; });
        service.initHostInfo(QStringLiteral("127.0.0.1:9700"));
        manager.initPageMate(Classes().toVector());
        if (!service.hasPeeker()) {
            state.SkipWithError("the peeker does not start");
            return;
        }
        int64_t deliveredAtStart = 0;
        int64_t paintsAtStart = 0;
        const Window window = Measure([&] { return shown; },
                                      [&] {
                                          deliveredAtStart = view.delivered.load();
                                          paintsAtStart = paints.paints;
                                      });
        const int64_t delivered = view.delivered.load() - deliveredAtStart;
        const int64_t painted = paints.paints - paintsAtStart;
        // The peeker's thread ends before the view goes.
        service.destroyService();
        Report(state, window);
        state.counters["delivered_per_s"] = double(delivered) / window.seconds;
        state.counters["paints_per_s"] = double(painted) / window.seconds;
    }
}

BENCHMARK(PeekerAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(SupervisionPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            failed = failed || run.error_occurred;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            for (const auto &counter : run.counters)
                values[run.run_name.function_name][counter.first] = counter.second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> values;
    bool failed = false;
};

// The client's log writes on its own thread; printing every line would measure the console.
void DropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(DropMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int result = 0;
    {
        Teachers teachers;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        auto &peeker = reporter.values["PeekerAlone"];
        auto &page = reporter.values["SupervisionPage"];
        // A filter or a listing leaves the figures out; only a benchmark that failed fails.
        result = reporter.failed ? 1 : 0;
        if (peeker["frames_per_s"] > 0 && page["frames_per_s"] > 0) {
            std::printf("99 classes: %.0f pictures shown/s (%.0f paints/s), %.1f us CPU per "
                        "picture; the peeker alone delivers %.0f frames/s at %.1f us CPU each; "
                        "shown/delivered %.2f\n",
                        page["frames_per_s"], page["paints_per_s"], page["cpu_us_per_frame"],
                        peeker["frames_per_s"], peeker["cpu_us_per_frame"],
                        page["frames_per_s"] / peeker["frames_per_s"]);
        }
    }
    Zontra::Test::resetRooms();
    benchmark::Shutdown();
    return result;
}
