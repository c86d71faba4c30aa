// A crowd of pupils writing on the main board of a real classroom window for a minute, while
// the class goes on: every 100 ms the co-teacher draws a segment and turns the page and a pupil
// puts a hand up. Reported: how long each of those waited until the window took it, the
// longest stall of the interface thread (time waiting for a processor left out), and how long
// after the crowd stopped the window was done. The baseline is the same crowd with the board's
// ink given no memory for its tiles, so that each paint draws the strokes in view afresh. The
// crowd once more through the local service's room host ("served"): every member, the window's
// own zone frame included, joins over a socket, so the host carries each writer's segments to
// all the others; against the same crowd in the process.
//
// Then the moments a class notices most on the same window: members' bursts of 40,000 graph
// events each (what a network stall hands over) while the class goes on, against the same
// class without a burst; a rebuild after a lost connection with 30,000 strokes in the room's
// record and thirty members writing throughout; and ten resizes of the window over a page of
// strokes. Reported: the class's acts' lateness, the longest stall and the time until
// everything is drawn. Each is measured once more with every paint drawing all that is new
// itself, as the board did before its helpers took what exceeds a frame's share.

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardDrawingPool.h"
#include "ClassroomWindow/Board/BoardInkCache.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "CustomQApplication.h"
#include "FloodRun.h"
#include "LocalService.h"
#include "LongClass.h"
#include "RoomFixture.h"

#include <benchmark/benchmark.h>

#include <QTimer>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <thread>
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

// One member's burst (burstSegment).
constexpr int kBurstEvents = 40000;
constexpr uint32_t kFirstBurster = 50001;

// Whether the main board shows `segments` of members from `firstUid` on, drawn whole: none of
// their strokes waits for the board's helpers, nor does any tile of the ink.
bool boardDrawn(ClassroomWindow *window, long segments, uint32_t firstUid)
{
    BoardView *board = canvasOf(window)->GetCWWidget(kMainBoard)->GetBoardView();
    long shown = 0;
    for (const BoardAbstractWritingUnit *unit : board->getScene()->getWritingLayer()->getUnits()) {
        if (unit->getUserId() < firstUid)
            continue;
        if (unit->isPictureDrawnAhead())
            return false;
        shown += unit->getSegmentCount();
    }
    return shown == segments && BoardDrawingPool::pending() == 0;
}

// The classroom window entered with `count` members from `firstOther` on in `others`; null
// when it does not come together.
ClassroomWindow *enterClass(std::vector<Participant *> &others, int count, uint32_t firstOther)
{
    RoomFixture &room = *g_room;
    ClassroomWindow *window = openLiveWindow();
    window->resize(1280, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window) || !room.enter(9))
        return nullptr;
    for (int m = 0; m < count; ++m)
        others.push_back(&room.participant(firstOther + uint32_t(m), 6, "学生"));
    const bool ready =
        room.waitFor([&] { return int(room.users().size()) == 1 + count; }) && room.waitFor([&] {
            CanvasView *canvas = canvasOf(window);
            return canvas && canvas->IsInitSyncDone() && canvas->GetCWWidget(kMainBoard);
        });
    room.settle();
    Zontra::Test::setRecording(room.roomId(), false);
    return ready ? window : nullptr;
}

// With `helpers` false every paint draws all that is new itself.
void setHelpers(bool helpers)
{
    static const qint64 share = BoardDrawingPool::frameShare();
    BoardDrawingPool::setFrameShare(helpers ? share : std::numeric_limits<int>::max());
}

void Burst(benchmark::State &state, int members, bool helpers)
{
    RoomFixture &room = *g_room;
    setHelpers(helpers);
    std::vector<Participant *> bursting;
    QPointer<ClassroomWindow> window = enterClass(bursting, members, kFirstBurster);
    if (!window) {
        state.SkipWithError("the class did not come together");
        return;
    }
    Participant &student = room.participant(kStudent, 6, "小明");
    Participant &coTeacher = room.participant(kCoTeacher, 9, "李老师");
    Participant &pupil = room.participant(kOtherStudent, 6, "小刚");
    room.waitFor([&] { return int(room.users().size()) == 4 + members; });
    room.settle();
    const long events = long(kBurstEvents) * members;
    for (auto _ : state) {
        FloodRun run(room.bridge(), coTeacher, pupil);
        for (Participant *p : bursting)
            run.addListener(p);
        run.addListener(&student);
        QElapsedTimer clock;
        clock.start();
        StallMeter meter;
        // When the board first shows every burst whole, looked at while the class goes on.
        qint64 drawnMs = -1;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (drawnMs < 0 && boardDrawn(window, events, kFirstBurster))
                drawnMs = clock.elapsed();
        });
        look.start();
        std::thread burst([&] {
            for (long n = 0; n < events; ++n)
                bursting[size_t(n % members)]->sendGraph(
                    true, bytesOf(burstSegment(kMainBoard, int(n % members), n / members)));
        });
        // The class goes on for two seconds a burst (a quiet class: two seconds).
        const bool ended = run.run(student, 1, 2000 * qMax(1, members), [](long) {});
        burst.join();
        const bool drawn = room.waitFor([&] { return drawnMs >= 0; }, 120000);
        look.stop();
        if (!ended || !drawn)
            state.SkipWithError("the window never showed the bursts");
        state.SetIterationTime(double(drawnMs) / 1000);
        state.counters["acts_ms"] = double(run.slowestProbe());
        state.counters["stall_ms"] = double(meter.longestStallMs());
        state.counters["drawn_ms"] = double(drawnMs);
        std::printf("%s, %s: slowest stroke %lld ms, page turn %lld ms, hand %lld ms; longest "
                    "stall %lld ms; all drawn %lld ms after the bursts began\n",
                    members == 0   ? "a quiet class"
                    : members == 1 ? "one member's burst"
                                   : "three members' bursts",
                    helpers ? "helpers" : "every paint draws all", run.slowestStroke(),
                    run.slowestPage(), run.slowestHand(), meter.longestStallMs(), drawnMs);
        std::fflush(stdout);
    }
    closeWindow(window);
    room.leave();
    setHelpers(true);
}

void Resize(benchmark::State &state, bool helpers)
{
    RoomFixture &room = *g_room;
    setHelpers(helpers);
    std::vector<Participant *> writers;
    QPointer<ClassroomWindow> window = enterClass(writers, 1, kFirstBurster);
    if (!window) {
        state.SkipWithError("the class did not come together");
        return;
    }
    for (long n = 0; n < kBurstEvents; ++n)
        writers.front()->sendGraph(true, bytesOf(burstSegment(kMainBoard, 0, n)));
    if (!room.waitFor([&] { return boardDrawn(window, kBurstEvents, kFirstBurster); }, 120000)) {
        state.SkipWithError("the page of strokes never showed");
        return;
    }
    const QSize sizes[] = {QSize(1600, 1000), QSize(1280, 800)};
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        StallMeter meter;
        for (int i = 0; i < 10; ++i) {
            window->resize(sizes[i % 2]);
            QTest::qWait(200);
        }
        const bool drawn =
            room.waitFor([&] { return boardDrawn(window, kBurstEvents, kFirstBurster); }, 60000);
        if (!drawn)
            state.SkipWithError("the board was never drawn again");
        state.SetIterationTime(double(clock.elapsed()) / 1000);
        state.counters["stall_ms"] = double(meter.longestStallMs());
        std::printf("ten resizes over a page of 400 strokes, %s: longest stall %lld ms\n",
                    helpers ? "helpers" : "every paint draws all", meter.longestStallMs());
        std::fflush(stdout);
    }
    closeWindow(window);
    room.leave();
    setHelpers(true);
}

// A rebuild after a lost connection: 30,000 strokes in the room's record, most of them erased,
// and thirty members writing long strokes throughout, which the room keeps. Reported: the
// longest stall from the record's arrival until the mask lifts and until a second after, and
// when the board showed the record and when its helpers had drawn all of it, from the mask's
// going up.
void Rebuild(benchmark::State &state, bool helpers)
{
    RoomFixture &room = *g_room;
    setHelpers(helpers);
    room.service()->addRoute(
        QStringLiteral("POST"), QStringLiteral("/connectRoom"),
        ScriptedReply::json("{\"code\":0,\"data\":\"{\\\"course_id\\\":\\\"2001001\\\","
                            "\\\"role\\\":9}\",\"msg\":\"\",\"success\":1}"));
    const int strokes = kLongerClassStrokes;
    QPointer<ClassroomWindow> window;
    {
        // The writers join first: a member who joins later is sent the whole record.
        LiveWriters writers(kDemoLive.room, true);
        recordLongClass(kDemoLive.room, strokes);
        window = openLiveWindow();
        window->resize(1280, 800);
        window->show();
        const bool entered =
            room.enter(9, Zontra::USER_CHAT, kDemoLive, 60000) &&
            QTest::qWaitForWindowExposed(window) &&
            room.waitFor([&] { return recordShown(mainBoard(window), strokes).isEmpty(); }, 60000);
        if (!entered) {
            state.SkipWithError("the class with its record did not come together");
        } else {
            for (auto _ : state) {
                if (!loseConnection(room, window)) {
                    state.SkipWithError("the connection was not lost");
                    break;
                }
                RebuildWatch watch(window, window->rebuildMask(), strokes);
                QElapsedTimer clock;
                clock.start();
                StallMeter meter;
                const bool lifted = room.waitFor([&] { return !window->rebuildMask(); }, 60000);
                const bool drawn =
                    room.waitFor([] { return BoardDrawingPool::pending() == 0; }, 30000);
                const qint64 drawnMs = clock.elapsed();
                // The new board's first paints, with the writers' strokes.
                QTest::qWait(1000);
                const qint64 stall = meter.longestStallMs();
                if (!lifted || !watch.shownWhenLifting.isEmpty())
                    state.SkipWithError("the mask did not lift over the whole record");
                state.SetIterationTime(double(drawnMs) / 1000);
                state.counters["stall_to_lift_ms"] = double(watch.longestStallMs);
                state.counters["stall_ms"] = double(stall);
                state.counters["shown_ms"] = double(watch.synchronizedMs);
                state.counters["drawn_ms"] = double(drawn ? drawnMs : -1);
                std::printf("a rebuild with 30 writers over %d strokes, %s: longest stall %lld ms "
                            "until the mask lifts, %lld ms until a second after; the record "
                            "shown %lld ms and all drawn %lld ms after the mask went up, the "
                            "mask lifting at %lld ms\n",
                            strokes, helpers ? "helpers" : "every paint draws all",
                            watch.longestStallMs, stall, watch.synchronizedMs, drawn ? drawnMs : -1,
                            watch.liftingMs);
                std::fflush(stdout);
            }
        }
    }
    closeWindow(window);
    room.leave();
    setHelpers(true);
}

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

BENCHMARK_CAPTURE(Crowd, ink, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Crowd, no_tiles, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Crowd, served, true, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Burst, quiet, 0, true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Burst, one_helpers, 1, true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Burst, one_paint_draws_all, 1, false)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Burst, three_helpers, 3, true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Burst, three_paint_draws_all, 3, false)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Rebuild, helpers, true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Rebuild, paint_draws_all, false)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Resize, helpers, true)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Resize, paint_draws_all, false)->Iterations(1)->UseManualTime();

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
