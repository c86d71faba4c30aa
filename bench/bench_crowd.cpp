// A crowd of pupils writing on the main board of a real classroom window for a minute, while
// the class goes on: every 100 ms the co-teacher draws a segment and turns the page and a pupil
// puts a hand up. Reported: how long each of those waited until the window took it, the
// longest stall of the interface thread (time waiting for a processor left out), and how long
// after the crowd stopped the window was done. The baseline is the same crowd with the board's
// ink given no memory for its tiles, so that each paint draws the strokes in view afresh. The
// crowd once more through the local service's room host ("served"): every member, the window's
// own zone frame included, joins over a socket, so the host carries each writer's segments to
// all the others; against the same crowd in the process.

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardInkCache.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "CustomQApplication.h"
#include "FloodRun.h"
#include "RoomFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace LS;
using namespace LS::Test;

namespace {

constexpr int kWriters = 50;
constexpr int kSegmentsPerSecond = 200;
// A stroke a quarter of a second long.
constexpr int kStrokeSegments = 50;
constexpr uint32_t kFirstWriter = 40001;
constexpr uint32_t kStudent = 10002;
constexpr uint32_t kCoTeacher = 20009;
constexpr uint32_t kOtherStudent = 10003;
constexpr int kMainBoard = 1;

RoomFixture *g_room = nullptr;

int crowdMs()
{
    const int ms = qEnvironmentVariableIntValue("LS_CROWD_MS");
    return ms > 0 ? ms : 60000;
}

CanvasView *canvasOf(ClassroomWindow *window)
{
    return window ? window->GetCanvasView() : nullptr;
}

// The segments of the crowd the main board shows.
long shownSegments(ClassroomWindow *window)
{
    BoardView *board = canvasOf(window)->GetCWWidget(kMainBoard)->GetBoardView();
    long shown = 0;
    for (const BoardAbstractWritingUnit *unit : board->getScene()->getWritingLayer()->getUnits()) {
        if (unit->getUserId() >= kFirstWriter)
            shown += unit->getSegmentCount();
    }
    return shown;
}

void Crowd(benchmark::State &state, bool ink, bool served = false)
{
    RoomFixture &room = *g_room;
    room.setServed(served);
    const qint64 budget = BoardInkCache::budget();
    if (!ink)
        BoardInkCache::setBudget(0);
    QPointer<ClassroomWindow> window = openLiveWindow();
    window->resize(1280, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window) || !room.enter(9)) {
        state.SkipWithError("the classroom window did not open");
        return;
    }
    Participant &student = room.participant(kStudent, 6, "小明");
    Participant &coTeacher = room.participant(kCoTeacher, 9, "李老师");
    Participant &pupil = room.participant(kOtherStudent, 6, "小刚");
    std::vector<Participant *> crowd;
    for (int w = 0; w < kWriters; ++w)
        crowd.push_back(
            &room.participant(kFirstWriter + uint32_t(w), 6, "学生" + std::to_string(w)));
    const bool ready =
        room.waitFor([&] { return room.users().size() == 4 + kWriters; }) && room.waitFor([&] {
            CanvasView *canvas = canvasOf(window);
            return canvas && canvas->IsInitSyncDone() && canvas->GetCWWidget(kMainBoard);
        });
    if (!ready) {
        state.SkipWithError("the class did not come together");
        return;
    }
    room.settle();
    Zontra::Test::setRecording(room.roomId(), false);
    const int ms = crowdMs();
    const int perSecond = kWriters * kSegmentsPerSecond;
    for (auto _ : state) {
        const quint64 tilesBefore = BoardInkCache::tilesDrawn();
        FloodRun run(room.bridge(), coTeacher, pupil);
        run.addListener(&student);
        run.addListener(&coTeacher);
        run.addListener(&pupil);
        for (Participant *writer : crowd)
            run.addListener(writer);
        const bool ended = run.run(student, perSecond, ms, [&crowd](long n) {
            writeCrowdSegment(crowd, kMainBoard, kStrokeSegments, n);
        });
        room.settle();
        if (!ended)
            state.SkipWithError("the window never took the end of the crowd");
        state.SetIterationTime(double(ms) / 1000);
        state.counters["stroke_ms"] = double(run.slowestStroke());
        state.counters["page_ms"] = double(run.slowestPage());
        state.counters["hand_ms"] = double(run.slowestHand());
        state.counters["stall_ms"] = double(run.longestStallMs());
        state.counters["done_after_ms"] = double(run.catchUpMs());
        state.counters["sent"] = double(run.records());
        state.counters["shown"] = double(shownSegments(window));
        // Tiles drawn from strokes rather than copied: what the ink cost beyond its copies.
        state.counters["tiles_drawn"] = double(BoardInkCache::tilesDrawn() - tilesBefore);
        std::printf("%s: slowest stroke %lld ms, page turn %lld ms, hand %lld ms; longest stall "
                    "%lld ms; done %lld ms after the crowd; %ld of %ld segments shown\n",
                    served ? "served by the room host"
                    : ink  ? "the board's ink"
                           : "no memory for the ink's tiles",
                    run.slowestStroke(), run.slowestPage(), run.slowestHand(), run.longestStallMs(),
                    run.catchUpMs(), shownSegments(window), run.records());
        std::fflush(stdout);
    }
    closeWindow(window);
    room.leave();
    room.setServed(false);
    BoardInkCache::setBudget(budget);
}

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

BENCHMARK_CAPTURE(Crowd, ink, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Crowd, no_tiles, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Crowd, served, true, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The chat's list is made of a type the application registers.
    CustomQApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RoomFixture room;
    if (!room.start(RoomFixture::ServedRooms)) {
        std::fprintf(stderr, "the room's services did not start\n");
        return 1;
    }
    g_room = &room;
    qInstallMessageHandler(dropMessages);
    benchmark::RunSpecifiedBenchmarks();
    g_room = nullptr;
    room.stop();
    benchmark::Shutdown();
    return 0;
}
