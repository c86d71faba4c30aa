// Strokes on the board, each against a baseline measured in the same run:
// - latency of 30 participants writing at 60 segments per second each, from sendGraph to
//   the end of the board view's paint that shows the segment, against a plain queued
//   signal that carries the same bytes from 30 threads; beside it, a local segment until a
//   participant has it;
// - redrawing the visible page of a whiteboard holding 10,000 strokes of 50 points, turning
//   back to a page shown just before, and turning to a page not shown before, against plain
//   QPainter drawing of that page's paths into the same picture;
// - leaving and entering a room holding those strokes, until every stroke is back, against
//   the bridge's hand-over of the same snapshot;
// - entering a room whose record holds 30,000 strokes of 50 points, all but 1,000 of them
//   erased: until the survivors are back and the longest the interface thread stalled
//   meanwhile, against the bridge's hand-over and against reading and drawing the same
//   snapshot in one piece on the interface thread; and the same at 20,000, 30,000 and
//   40,000 strokes with 30 writers drawing on the board throughout;
// - the same 30 writers with smart pens whose width changes at every segment;
// - one growing stroke, each segment until it is painted: a mouse stroke against a pen
//   stroke of changing width;
// - the heap a board of 100,000 segments keeps, against the 30 bytes a segment travels as;
// - at device pixel ratio 2 (the program runs itself again with QT_SCALE_FACTOR=2), full
//   repaints of a page of large strokes whose pictures need more than their budget,
//   against the same page without pictures and plain QPainter drawing of its paths.
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardDrawingPool.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStrokePicture.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "StallMeter.h"
#include "ZontraTestControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kSelf = 100;
constexpr uint32_t kFirstWriter = 30001;
constexpr int kWriters = 30;
constexpr int kSegmentsPerSecond = 60;
constexpr int kSeconds = 5;
constexpr int kSegmentsPerWriter = kSegmentsPerSecond * kSeconds;
constexpr short kBoard = 1;
constexpr int kStrokes = 10000;
constexpr int kPointsPerStroke = 50;
constexpr int kPages = 50;
constexpr uint32_t kLatencyRoom = 81;
constexpr uint32_t kBigRoom = 82;
constexpr uint32_t kErasedRoom = 83;
constexpr int kRecordedStrokes = 30000;
// Writers drawing on the board throughout a rebuild: 720 segments a second in all.
constexpr int kLiveWriters = 30;
constexpr int kLiveSegmentsPerSecond = 24;
// One stroke in this many survives.
constexpr int kSurvivorEvery = 30;
// A stroke is erased this many strokes after it was drawn.
constexpr int kEraseLag = 10;

std::map<std::string, std::string> g_summary;
// Mean milliseconds per iteration of the page benchmarks, for their ratios.
std::map<std::string, double> g_pageMs;
// Mean microseconds from a segment to its paint, by kind of stroke.
std::map<std::string, double> g_segmentUs;
// Mean milliseconds of a full repaint over the budget, by stroke count and way of drawing,
// and the pictures' largest use of memory.
std::map<std::pair<int, std::string>, double> g_overBudgetMs;
std::map<std::pair<int, std::string>, double> g_overBudgetCpuMs;
std::map<int, double> g_overBudgetMiB;

int64_t nanosSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

bool strokesDrawn()
{
    return !LS::BoardViewManager::getInstance()->isSynchronizing();
}

// The interface thread's longest stall, the time it waited for a processor on a loaded
// machine taken out: the tests' meter.
using LS::Test::StallMeter;

// Runs the GUI thread's event loop until `done` holds or `ms` pass.
bool runUntil(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done();
}

bool enterRoom(uint32_t room)
{
    Zontra::IZoneFrame *frame = LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    frame->leave_room();
    bool entered = false;
    QObject receiver;
    QObject::connect(LS::ZoneFrameWrapper::GetInstance(),
                     &LS::ZoneFrameWrapper::signal_on_graph_sync_data, &receiver,
                     [&] { entered = true; });
    Zontra::ConnectRoomInfo info;
    info.uid = kSelf;
    info.room_id = room;
    info.room_data = "{\"role\":9}";
    return frame->connect_room(info) == 0 && runUntil([&] { return entered; });
}

// The classroom's part: live events widened with the writer's uid, recorded ones applied.
class GraphRoute
{
public:
    GraphRoute()
    {
        LS::BoardViewManager *manager = LS::BoardViewManager::getInstance();
        QObject::connect(
            LS::ZoneFrameWrapper::GetInstance(), &LS::ZoneFrameWrapper::signal_on_graph_data,
            &m_receiver, [this, manager](uint uid, const QByteArray &data) {
                const QByteArray event = LS::toBoardGraphEvent(uid, data);
                if (event.isNull())
                    return;
                manager->dispatchGraphEvent(
                    reinterpret_cast<const LS::GraphEvent *>(event.constData()), event.size());
                if (afterLive)
                    afterLive(uid, event);
            });
        QObject::connect(LS::ZoneFrameWrapper::GetInstance(),
                         &LS::ZoneFrameWrapper::signal_on_graph_sync_data, &m_receiver,
                         [this, manager](const LS::GraphSnapshot &snapshot) {
                             if (beforeSnapshot)
                                 beforeSnapshot();
                             if (takeSnapshot)
                                 takeSnapshot(snapshot);
                             else
                                 manager->synchronizeGraphEvent(snapshot);
                         });
    }
    std::function<void(uint, const QByteArray &)> afterLive;
    std::function<void()> beforeSnapshot;
    // Takes the snapshot instead of the board manager.
    std::function<void(const LS::GraphSnapshot &)> takeSnapshot;

private:
    QObject m_receiver;
};

// The whiteboard, telling the end of each paint of its viewport.
class PaintedBoardView : public LS::PlainBoardView
{
public:
    using LS::PlainBoardView::PlainBoardView;
    std::function<void(const QRegion &)> painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        LS::PlainBoardView::paintEvent(event);
        if (painted)
            painted(event->region());
    }
};

std::unique_ptr<PaintedBoardView> whiteboard(int width, int height)
{
    LS::SetLocalViewSize(width, height);
    auto view = std::make_unique<PaintedBoardView>(nullptr);
    view->resize(width, height);
    view->show();
    view->setId(kBoard);
    QCoreApplication::processEvents();
    return view;
}

// A mouse segment, or with flags 0x01 a smart pen's of that pressure width.
QByteArray writeEvent(uint32_t unit,
                      int32_t x1,
                      int32_t y1,
                      int32_t x2,
                      int32_t y2,
                      quint16 page,
                      quint8 flags = 0x04,
                      qint8 width = 2)
{
    LS::GraphWritingWriteEvent event = {};
    event.type = LS::GraphEventWrite;
    event.version = 2;
    event.boardId = kBoard;
    event.flags = flags;
    event.page = page;
    event.color = 2;
    event.unitId = unit;
    event.x1 = x1;
    event.y1 = y1;
    event.x2 = x2;
    event.y2 = y2;
    event.width = width;
    return QByteArray(reinterpret_cast<const char *>(&event), LS::kGraphWriteEventSize);
}

struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

Percentiles percentiles(std::vector<int64_t> nanos)
{
    Percentiles result;
    if (nanos.empty())
        return result;
    std::sort(nanos.begin(), nanos.end());
    const auto at = [&](double q) {
        return double(nanos[std::min(nanos.size() - 1, size_t(q * double(nanos.size())))]) / 1000;
    };
    result.p50 = at(0.50);
    result.p99 = at(0.99);
    result.max = double(nanos.back()) / 1000;
    return result;
}

// 30 writers at 60 segments per second, each on its own thread, started together.
template<typename Send> void writeAtSixtyHertz(Clock::time_point start, Send send)
{
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w, start, send] {
            // Spread over one frame so that the writers do not all fire at once.
            auto next =
                start + std::chrono::microseconds(w * 1000000 / kSegmentsPerSecond / kWriters);
            for (int s = 0; s < kSegmentsPerWriter; ++s) {
                std::this_thread::sleep_until(next);
                send(w, s);
                next += std::chrono::microseconds(1000000 / kSegmentsPerSecond);
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();
}

// Where a segment's new piece ends on the viewport of a 1920 x 1080 board: halfway
// between its two points.
QPoint pieceEnd(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return QPoint(int((x1 + x2) / 20), int((y1 + y2) / 20));
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// With `pen`, every writer's width changes at every segment, as a smart pen's follows the
// pressure.
void StrokeLatency(benchmark::State &state, bool pen)
{
    std::vector<std::unique_ptr<Zontra::Test::Participant>> participants;
    for (int w = 0; w < kWriters; ++w)
        participants.push_back(std::make_unique<Zontra::Test::Participant>(
            kLatencyRoom, kFirstWriter + w, 6, "writer"));
    if (!enterRoom(kLatencyRoom)) {
        state.SkipWithError("cannot enter the room");
        return;
    }
    auto view = whiteboard(1920, 1080);
    GraphRoute route;
    const size_t total = size_t(kWriters * kSegmentsPerWriter);
    std::vector<std::atomic<int64_t>> sent(total);
    // Segments on the board that no paint has shown yet, with where their pieces end.
    std::vector<std::pair<size_t, QPoint>> waiting;
    std::vector<int64_t> latencies;
    for (auto _ : state) {
        latencies.clear();
        latencies.reserve(total);
        waiting.clear();
        const Clock::time_point start = Clock::now() + std::chrono::milliseconds(50);
        // The segment number travels as the first point's x.
        route.afterLive = [&](uint uid, const QByteArray &event) {
            const auto *write =
                reinterpret_cast<const LS::GraphWritingWriteEvent *>(event.constData());
            const size_t index = size_t(uid - kFirstWriter) * kSegmentsPerWriter + write->x1 / 20;
            waiting.emplace_back(index, pieceEnd(write->x1, write->y1, write->x2, write->y2));
        };
        // A paint shows every waiting segment whose piece lies in what it painted, unless the
        // board's helpers are still drawing its stroke.
        LS::BoardWritingLayer *layer = view->getScene()->getWritingLayer();
        view->painted = [&](const QRegion &region) {
            const int64_t now = nanosSince(start);
            auto shown = std::remove_if(waiting.begin(), waiting.end(), [&](const auto &piece) {
                const quint32 writer = kFirstWriter + quint32(piece.first / kSegmentsPerWriter);
                const LS::BoardAbstractWritingUnit *unit =
                    layer->getUnit(quint64(1) << 32 | writer);
                if (!region.contains(piece.second) || (unit && unit->isPictureDrawnAhead()))
                    return false;
                latencies.push_back(now - sent[piece.first].load());
                return true;
            });
            waiting.erase(shown, waiting.end());
        };
        std::thread feeder([&] {
            writeAtSixtyHertz(start, [&](int w, int s) {
                const QByteArray bytes =
                    pen ? writeEvent(1, s * 20, 1000 + w * 300, (s + 1) * 20, 1000 + w * 300, 0,
                                     0x01, qint8(20 + (s + w) % 30))
                        : writeEvent(1, s * 20, 1000 + w * 300, (s + 1) * 20, 1000 + w * 300, 0);
                sent[size_t(w * kSegmentsPerWriter + s)] = nanosSince(start);
                participants[size_t(w)]->sendGraph(true, bytes.toStdString());
            });
        });
        runUntil([&] { return latencies.size() == total; }, 20000);
        feeder.join();
        route.afterLive = nullptr;
        view->painted = nullptr;
    }
    const Percentiles p = percentiles(latencies);
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    state.counters["max_us"] = p.max;
    state.counters["unpainted"] = double(total - latencies.size());
    char line[200];
    std::snprintf(line, sizeof line, "p50 %.0f µs, p99 %.0f µs, max %.0f µs, %zu unpainted of %zu",
                  p.p50, p.p99, p.max, total - latencies.size(), total);
    g_summary[pen ? "stroke, pens of changing width" : "stroke"] = line;
    if (pen) {
        LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
        LS::BoardViewManager::getInstance()->reset();
        return;
    }

    // A local segment until one participant has recorded it, once the writers' own
    // segments have reached each other.
    Zontra::Test::Participant &listener = *participants.front();
    const size_t expected = size_t(kWriters - 1) * kSegmentsPerWriter;
    listener.waitForEventCount(expected, 5000);
    std::vector<int64_t> local;
    LS::BoardWritingData data;
    data.flags = LS::BoardWritingData::Smooth;
    data.width = 4;
    data.color = LS::castToColor(2);
    data.unitId = 9999;
    data.userId = kSelf;
    for (int s = 0; s < 300; ++s) {
        data.point1 = QPointF(s, 500);
        data.point2 = QPointF(s + 1, 500);
        const size_t before = listener.eventCount();
        const Clock::time_point t0 = Clock::now();
        emit view->getScene()->writingWrited(data);
        listener.waitForEventCount(before + 1, 1000);
        local.push_back(nanosSince(t0));
        std::this_thread::sleep_for(std::chrono::microseconds(1000000 / kSegmentsPerSecond));
    }
    const Percentiles l = percentiles(local);
    state.counters["local_p50_us"] = l.p50;
    state.counters["local_p99_us"] = l.p99;
    std::snprintf(line, sizeof line, "p50 %.0f µs, p99 %.0f µs", l.p50, l.p99);
    g_summary["local"] = line;
    LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
    LS::BoardViewManager::getInstance()->reset();
}

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void graphData(uint uid, QByteArray data);
};

void PlainQueuedSignalLatency(benchmark::State &state)
{
    Emitter emitter;
    QObject receiver;
    std::vector<std::atomic<int64_t>> sent(size_t(kWriters * kSegmentsPerWriter));
    std::vector<int64_t> latencies;
    Clock::time_point start;
    QObject::connect(
        &emitter, &Emitter::graphData, &receiver,
        [&](uint uid, const QByteArray &data) {
            const int64_t now = nanosSince(start);
            int32_t x1 = 0;
            std::memcpy(&x1, data.constData() + 12, sizeof x1);
            const int w = int(uid - kFirstWriter);
            latencies.push_back(now - sent[size_t(w * kSegmentsPerWriter + x1 / 20)].load());
        },
        Qt::QueuedConnection);
    for (auto _ : state) {
        latencies.clear();
        start = Clock::now() + std::chrono::milliseconds(50);
        std::thread feeder([&] {
            writeAtSixtyHertz(start, [&](int w, int s) {
                const QByteArray bytes =
                    writeEvent(1, s * 20, 1000 + w * 300, (s + 1) * 20, 1000 + w * 300, 0);
                sent[size_t(w * kSegmentsPerWriter + s)] = nanosSince(start);
                emit emitter.graphData(kFirstWriter + uint(w), bytes);
            });
        });
        runUntil([&] { return latencies.size() == sent.size(); });
        feeder.join();
    }
    const Percentiles p = percentiles(latencies);
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    state.counters["max_us"] = p.max;
    char line[200];
    std::snprintf(line, sizeof line, "p50 %.0f µs, p99 %.0f µs, max %.0f µs", p.p50, p.p99, p.max);
    g_summary["plain"] = line;
}

// 200 strokes per page, in a grid of 10 by 20 cells: handwriting-sized waves of 49
// segments, about 170 pixels wide on a 1920-wide board.
template<typename Segment> void forEachSegment(Segment segment)
{
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        const int page = stroke % kPages;
        const int cell = stroke / kPages;
        const int32_t x0 = (cell % 10) * 1920 + 100;
        const int32_t y0 = (cell / 10) * 540 + 270;
        const auto x = [&](int q) { return x0 + q * 35; };
        const auto y = [&](int q) {
            return int32_t(y0 + std::lround(std::sin(q * 0.4 + cell) * 150));
        };
        for (int p = 0; p + 1 < kPointsPerStroke; ++p)
            segment(uint32_t(stroke + 1), x(p), y(p), x(p + 1), y(p + 1), quint16(page));
    }
}

// The whiteboard with its strokes, scrolled to the fourth page; null, the run marked as
// failed, when strokes are missing. `settled`: the strokes have been left alone long enough
// to join the layer's ink, as every stroke written more than half a second ago has; otherwise
// they are all still being written, as only a burst of the last moment's strokes is.
std::unique_ptr<PaintedBoardView> fullWhiteboard(benchmark::State &state, bool settled = true)
{
    auto view = whiteboard(1920, 1080);
    forEachSegment(
        [&](uint32_t unit, int32_t x1, int32_t y1, int32_t x2, int32_t y2, quint16 page) {
            QByteArray event =
                LS::toBoardGraphEvent(kFirstWriter, writeEvent(unit, x1, y1, x2, y2, page));
            view->handleWritingWriteEvent(
                reinterpret_cast<const LS::GraphWritingWriteEvent *>(event.constData()));
        });
    if (view->getScene()->getWritingLayer()->getUnitCount() != kStrokes) {
        state.SkipWithError("strokes missing");
        return nullptr;
    }
    view->setBoardPosition(3 * view->getPageHeight());
    QCoreApplication::processEvents();
    LS::BoardWritingLayer *layer = view->getScene()->getWritingLayer();
    if (settled && !runUntil([layer] { return layer->getWritingCount() == 0; })) {
        state.SkipWithError("strokes never settled");
        return nullptr;
    }
    return view;
}

// A picture the size of the view's viewport to render it into.
QImage viewportImage(const QGraphicsView &view)
{
    return QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
}

// Renders the view's page into `image` once everything of it is drawn: what a paint leaves to
// the board's helpers is shown by the paints after it.
void renderDrawn(QGraphicsView &view, QImage &image)
{
    for (;;) {
        image.fill(Qt::white);
        view.viewport()->render(&image);
        if (LS::BoardDrawingPool::pending() == 0)
            return;
        while (LS::BoardDrawingPool::pending() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Redraws of the page in view, its strokes' pictures cached.
void FullRedraw(benchmark::State &state)
{
    auto view = fullWhiteboard(state);
    if (!view)
        return;
    QImage image = viewportImage(*view);
    for (auto _ : state)
        renderDrawn(*view, image);
}

// Turning to a page and drawing it whole; its time goes to `spent`.
void turnAndDraw(LS::PlainBoardView &view, int page, QImage &image, double &spent)
{
    const Clock::time_point start = Clock::now();
    view.setBoardPosition(page * view.getPageHeight());
    renderDrawn(view, image);
    spent += double(nanosSince(start)) / 1e6;
}

// Back and forth between two pages, each shown just before.
void PageReturn(benchmark::State &state)
{
    auto view = fullWhiteboard(state);
    if (!view)
        return;
    QImage image = viewportImage(*view);
    double spent = 0;
    turnAndDraw(*view, 4, image, spent);
    spent = 0;
    int page = 3;
    for (auto _ : state) {
        turnAndDraw(*view, page, image, spent);
        page = 7 - page;
    }
    g_pageMs["return"] = spent / double(state.iterations());
    g_pageMs["memory"] = double(LS::BoardStrokePicture::usedBytes()) / (1 << 20);
}

// Each turn to a page not shown before: its strokes draw afresh. `settled` as for
// fullWhiteboard.
void PageFirstVisit(benchmark::State &state, bool settled)
{
    auto view = fullWhiteboard(state, settled);
    if (!view)
        return;
    QImage image = viewportImage(*view);
    double spent = 0;
    int page = 4;
    for (auto _ : state)
        turnAndDraw(*view, page++, image, spent);
    g_pageMs[settled ? "first" : "first, being written"] = spent / double(state.iterations());
}

void PlainPainterRedraw(benchmark::State &state)
{
    // The fourth page's strokes as plain paths in the same picture size.
    std::vector<QPainterPath> paths;
    QPainterPath current;
    uint32_t currentUnit = 0;
    const double scale = 1920.0 / 19200.0;
    forEachSegment(
        [&](uint32_t unit, int32_t x1, int32_t y1, int32_t x2, int32_t y2, quint16 page) {
            if (page != 3)
                return;
            const QPointF first(x1 * scale, y1 * scale);
            const QPointF second(x2 * scale, y2 * scale);
            if (unit != currentUnit) {
                if (!current.isEmpty())
                    paths.push_back(current);
                current = QPainterPath(first);
                currentUnit = unit;
            }
            current.quadTo(first, (first + second) / 2);
        });
    paths.push_back(current);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QPen pen(QColor(0x33, 0x81, 0xFF), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    double spent = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        for (const QPainterPath &path : paths)
            painter.drawPath(path);
        painter.end();
        spent += double(nanosSince(start)) / 1e6;
    }
    state.counters["strokes"] = double(paths.size());
    g_pageMs["plain"] = spent / double(state.iterations());
}

void Reconnect(benchmark::State &state)
{
    {
        // One writer puts the 10,000 strokes into the room's record and leaves.
        Zontra::Test::Participant writer(kBigRoom, kFirstWriter, 6, "writer");
        forEachSegment(
            [&](uint32_t unit, int32_t x1, int32_t y1, int32_t x2, int32_t y2, quint16 page) {
                writer.sendGraph(true, writeEvent(unit, x1, y1, x2, y2, page).toStdString());
            });
    }
    auto view = whiteboard(1920, 1080);
    GraphRoute route;
    Clock::time_point start;
    int64_t handedOver = 0;
    route.beforeSnapshot = [&] { handedOver = nanosSince(start); };
    std::vector<int64_t> restored;
    std::vector<int64_t> snapshots;
    for (auto _ : state) {
        state.PauseTiming();
        LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
        LS::BoardViewManager::getInstance()->reset();
        view.reset();
        view = whiteboard(1920, 1080);
        state.ResumeTiming();
        start = Clock::now();
        if (!enterRoom(kBigRoom) || !runUntil(strokesDrawn)) {
            state.SkipWithError("cannot enter the room");
            return;
        }
        restored.push_back(nanosSince(start));
        snapshots.push_back(handedOver);
        LS::BoardWritingLayer *layer = view->getScene()->getWritingLayer();
        int complete = 0;
        for (uint32_t unit = 1; unit <= kStrokes; ++unit) {
            LS::BoardAbstractWritingUnit *stroke =
                layer->getUnit(quint64(unit) << 32 | kFirstWriter);
            complete +=
                stroke && stroke->outline().elementCount() == 1 + 3 * (kPointsPerStroke - 1);
        }
        if (complete != kStrokes) {
            state.SkipWithError("strokes missing after the reconnection");
            return;
        }
    }
    const Percentiles r = percentiles(restored);
    const Percentiles s = percentiles(snapshots);
    state.counters["restored_ms"] = r.p50 / 1000;
    state.counters["snapshot_ms"] = s.p50 / 1000;
    char line[200];
    std::snprintf(
        line, sizeof line,
        "%.0f ms until all %d strokes are back; the bridge hands the snapshot over after %.0f ms",
        r.p50 / 1000, kStrokes, s.p50 / 1000);
    g_summary["reconnect"] = line;
    LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
    LS::BoardViewManager::getInstance()->reset();
}

QByteArray eraseEvent(uint32_t unit, uint32_t writer)
{
    LS::GraphWritingEraseEvent event = {};
    event.type = LS::GraphEventErase;
    event.version = 1;
    event.boardId = kBoard;
    event.uniqueId = qint64(quint64(unit) << 32 | writer);
    return QByteArray(reinterpret_cast<const char *>(&event), LS::kGraphEraseEventSize);
}

bool survives(int stroke)
{
    return stroke % kSurvivorEvery == 0;
}

// One writer's strokes of 50 points over 50 pages, every one but each thirtieth erased a few
// strokes later, as a long class leaves them, put straight into the room's record (nobody
// in the room hears of them). The record only grows: each call adds the strokes up to
// `strokes`.
void fillMostlyErasedRoom(int strokes)
{
    static int drawn = 0;
    static int erasedUpTo = 0;
    if (strokes <= drawn)
        return;
    std::vector<std::pair<uint32_t, std::string>> log;
    const auto send = [&log](const QByteArray &event) {
        log.emplace_back(kFirstWriter, event.toStdString());
    };
    const auto eraseUpTo = [&](int limit) {
        for (; erasedUpTo < limit; ++erasedUpTo) {
            if (!survives(erasedUpTo))
                send(eraseEvent(uint32_t(erasedUpTo + 1), kFirstWriter));
        }
    };
    for (; drawn < strokes; ++drawn) {
        const int page = drawn % kPages;
        const int cell = (drawn / kPages) % 200;
        const int32_t x0 = (cell % 10) * 1920 + 100;
        const int32_t y0 = (cell / 10) * 540 + 270;
        for (int p = 0; p + 1 < kPointsPerStroke; ++p) {
            const auto y = [&](int q) {
                return int32_t(y0 + std::lround(std::sin(q * 0.4 + cell) * 150));
            };
            send(writeEvent(uint32_t(drawn + 1), x0 + p * 35, y(p), x0 + (p + 1) * 35, y(p + 1),
                            quint16(page)));
        }
        eraseUpTo(drawn + 1 - kEraseLag);
    }
    eraseUpTo(strokes);
    Zontra::Test::presetGraphLog(kErasedRoom, std::move(log));
}

// Every survivor of the first `strokes` whole on the board, and none of the erased ones.
bool survivorsBack(LS::BoardView &view, int strokes)
{
    LS::BoardWritingLayer *layer = view.getScene()->getWritingLayer();
    for (int stroke = 0; stroke < strokes; ++stroke) {
        LS::BoardAbstractWritingUnit *unit =
            layer->getUnit(quint64(stroke + 1) << 32 | kFirstWriter);
        if (!survives(stroke)) {
            if (unit)
                return false;
        } else if (!unit || unit->outline().elementCount() != 1 + 3 * (kPointsPerStroke - 1)) {
            return false;
        }
    }
    return true;
}

// Writers in the room who draw on the visible page at kLiveSegmentsPerSecond each until
// stopped, each on its own thread. They send unreliably: the room's record keeps its size
// from one rebuild to the next.
class LiveWriters
{
public:
    LiveWriters()
    {
        for (int w = 0; w < kLiveWriters; ++w)
            m_people.push_back(std::make_unique<Zontra::Test::Participant>(
                kErasedRoom, kFirstWriter + 1 + uint32_t(w), 6, "writer"));
    }
    ~LiveWriters() { stop(); }

    void start()
    {
        m_stop = false;
        const Clock::time_point begin = Clock::now();
        for (int w = 0; w < kLiveWriters; ++w) {
            m_threads.emplace_back([this, w, begin] {
                Zontra::Test::Participant &person = *m_people[size_t(w)];
                const auto period = std::chrono::microseconds(1000000 / kLiveSegmentsPerSecond);
                auto next = begin + period * w / kLiveWriters;
                // Strokes of 50 segments across the page, one row per writer.
                for (int s = 0; !m_stop; ++s) {
                    std::this_thread::sleep_until(next);
                    next += period;
                    const int k = s % 50;
                    const int32_t y = 600 + w * 330 + (s / 50 % 3) * 40;
                    person.sendGraph(false, writeEvent(uint32_t(1 + s / 50), 1000 + k * 340, y,
                                                       1000 + (k + 1) * 340, y, 0)
                                                .toStdString());
                    // A participant records what it receives; nobody reads it here.
                    if (k == 0)
                        person.clearEvents();
                }
            });
        }
    }

    void stop()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::vector<std::unique_ptr<Zontra::Test::Participant>> m_people;
    std::vector<std::thread> m_threads;
    std::atomic_bool m_stop{false};
};

std::unique_ptr<LiveWriters> g_writers;

struct RebuildFigures
{
    std::vector<int64_t> restored;
    std::vector<int64_t> handedOver;
    std::vector<int64_t> stalls;
};
// By way (ours, one piece), strokes in the room's record and whether writers drew
// meanwhile.
std::map<std::tuple<std::string, int, bool>, RebuildFigures> g_rebuilds;

// Enters the room anew for each iteration, on a fresh whiteboard; `take` gets the snapshot
// when it arrives and returns once it is shown. Figures go to `figures`.
using TakeSnapshot = std::function<void(const LS::GraphSnapshot &, LS::BoardView &)>;

void measureRebuilds(benchmark::State &state,
                     RebuildFigures &figures,
                     bool writing,
                     const TakeSnapshot &take)
{
    const int strokes = int(state.range(0));
    // In the room before its record: a member who joins later is sent all of it.
    if (!g_writers)
        g_writers = std::make_unique<LiveWriters>();
    LiveWriters *writers = writing ? g_writers.get() : nullptr;
    fillMostlyErasedRoom(strokes);
    GraphRoute route;
    Clock::time_point start;
    int64_t handedOver = 0;
    // The client's own part: from the snapshot's arrival on the interface thread.
    std::unique_ptr<StallMeter> meter;
    route.beforeSnapshot = [&] {
        handedOver = nanosSince(start);
        meter = std::make_unique<StallMeter>(1);
    };
    std::unique_ptr<PaintedBoardView> view;
    route.takeSnapshot = [&](const LS::GraphSnapshot &snapshot) { take(snapshot, *view); };
    for (auto _ : state) {
        state.PauseTiming();
        LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
        LS::BoardViewManager::getInstance()->reset();
        view.reset();
        view = whiteboard(1920, 1080);
        state.ResumeTiming();
        meter.reset();
        if (writers)
            writers->start();
        start = Clock::now();
        const bool entered = enterRoom(kErasedRoom) && runUntil(strokesDrawn, 300000) && meter;
        const int64_t restored = nanosSince(start);
        const qint64 stall = meter ? meter->longestStallMs() : 0;
        if (writers)
            writers->stop();
        if (!entered) {
            state.SkipWithError("cannot enter the room");
            return;
        }
        figures.restored.push_back(restored);
        figures.handedOver.push_back(handedOver);
        figures.stalls.push_back(stall * 1000000);
        if (!survivorsBack(*view, strokes)) {
            state.SkipWithError("strokes missing or erased strokes shown after the rebuild");
            return;
        }
    }
    const Percentiles r = percentiles(figures.restored);
    const Percentiles s = percentiles(figures.stalls);
    state.counters["restored_ms"] = r.p50 / 1000;
    state.counters["longest_stall_ms"] = s.max / 1000;
    LS::ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()->leave_room();
    LS::BoardViewManager::getInstance()->reset();
}

void RebuildMostlyErased(benchmark::State &state, bool writing)
{
    LS::BoardViewManager *manager = LS::BoardViewManager::getInstance();
    measureRebuilds(state, g_rebuilds[std::make_tuple("ours", int(state.range(0)), writing)],
                    writing, [manager](const LS::GraphSnapshot &snapshot, LS::BoardView &) {
                        manager->synchronizeGraphEvent(snapshot);
                    });
}

// The same snapshot read and drawn in one piece on the interface thread: every erasure
// gathered, then every write that survives handed to the board.
void RebuildInOnePiece(benchmark::State &state, bool writing)
{
    measureRebuilds(
        state, g_rebuilds[std::make_tuple("one piece", int(state.range(0)), writing)], writing,
        [](const LS::GraphSnapshot &snapshot, LS::BoardView &view) {
            LS::BoardGlobalData *global = LS::BoardGlobalData::getInstance();
            QSet<quint64> erased;
            QVector<LS::GraphWritingWriteEvent> writes;
            for (LS::GraphSnapshot::Reader event(snapshot); event.next();) {
                const char *data = event.data();
                const int length = event.length();
                if (length >= LS::kGraphEraseEventSize && data[0] == LS::GraphEventErase) {
                    LS::GraphWritingEraseEvent erase;
                    std::memcpy(&erase, data, sizeof(erase));
                    if (global->mayErase(event.uid(), quint64(erase.uniqueId)))
                        erased.insert(quint64(erase.uniqueId));
                } else if (length > 0 && data[0] == LS::GraphEventWrite) {
                    LS::GraphWritingWriteEvent write;
                    if (LS::readWriteEvent(quint32(event.uid()), data, length, write))
                        writes.append(write);
                }
            }
            for (const LS::GraphWritingWriteEvent &write : qAsConst(writes)) {
                if (!erased.contains(write.uniqueId()))
                    view.handleWritingWriteEvent(&write);
            }
        });
}

// Segments of one growing stroke: a spiral over most of the page.
constexpr int kGrowingSegments = LS::BoardAbstractWritingUnit::kMaxSentSegments;

QPointF spiralPoint(int s)
{
    const double a = s * 0.05;
    const double r = 20 + s * 0.22;
    return QPointF(960 + std::cos(a) * r, 540 + std::sin(a) * r);
}

// One stroke growing by a segment at a time, each painted before the next comes: a mouse
// stroke, or a pen stroke whose width changes at every segment.
void GrowingStroke(benchmark::State &state, bool pen)
{
    auto view = whiteboard(1920, 1080);
    LS::BoardWritingLayer *layer = view->getScene()->getWritingLayer();
    bool painted = false;
    LS::BoardWritingData data;
    // Painted once the board's helpers are not drawing the stroke.
    view->painted = [&](const QRegion &) {
        const LS::BoardAbstractWritingUnit *unit =
            layer->getUnit(quint64(data.unitId) << 32 | data.userId);
        painted = unit && !unit->isPictureDrawnAhead();
    };
    data.flags = pen ? LS::BoardWritingData::PenWidth : LS::BoardWritingData::Smooth;
    data.color = LS::castToColor(2);
    data.userId = kFirstWriter;
    data.width = 4;
    std::vector<int64_t> costs;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        ++data.unitId;
        for (int s = 0; s < kGrowingSegments; ++s) {
            data.point1 = spiralPoint(s);
            data.point2 = spiralPoint(s + 1);
            if (pen)
                data.width = LS::penDataWidthToReal(qint8(30 + s % 25));
            painted = false;
            const Clock::time_point start = Clock::now();
            layer->addData(data);
            for (int turn = 0; !painted && turn < 100000; ++turn)
                QCoreApplication::processEvents();
            costs.push_back(nanosSince(start));
        }
    }
    // Process time: on a machine shared with other work the wall clock mostly waits.
    const double cpu =
        double(std::clock() - cpuStart) * 1e6 / CLOCKS_PER_SEC / double(costs.size());
    view->painted = nullptr;
    const Percentiles p = percentiles(costs);
    double sum = 0;
    for (int64_t cost : costs)
        sum += double(cost);
    const double mean = sum / double(costs.size()) / 1000;
    state.counters["mean_us"] = mean;
    state.counters["cpu_us"] = cpu;
    state.counters["p99_us"] = p.p99;
    g_segmentUs[pen ? "pen" : "mouse"] = cpu;
    char line[200];
    std::snprintf(line, sizeof line,
                  "CPU %.0f µs a segment; wall mean %.0f µs, p50 %.0f µs, p99 %.0f µs, max %.0f µs",
                  cpu, mean, p.p50, p.p99, p.max);
    g_summary[pen ? "segment until painted, pen of changing width"
                  : "segment until painted, mouse"] = line;
}

// The heap a board of 100 strokes of 1,000 segments keeps once painted, pictures aside.
void SegmentMemory(benchmark::State &state, bool pen)
{
    const int strokes = 100;
    const int segments = 1000;
    double perSegment = 0;
    for (auto _ : state) {
        auto view = whiteboard(1920, 1080);
        view->viewport()->repaint();
        LS::BoardWritingLayer *layer = view->getScene()->getWritingLayer();
        const qint64 before = heapInUse() - LS::BoardStrokePicture::usedBytes();
        LS::BoardWritingData data;
        data.flags = pen ? LS::BoardWritingData::PenWidth : LS::BoardWritingData::Smooth;
        data.color = LS::castToColor(2);
        data.userId = kFirstWriter;
        data.width = 4;
        for (int stroke = 0; stroke < strokes; ++stroke) {
            data.unitId = uint32_t(stroke + 1);
            const double y0 = 60 + (stroke % 20) * 48;
            const double x0 = 40 + (stroke / 20) * 370;
            const auto at = [&](int k) {
                return QPointF(x0 + (k % 100) * 3.5, y0 + std::sin(k * 0.3) * 15 + (k / 100) * 2);
            };
            for (int s = 0; s < segments; ++s) {
                data.point1 = at(s);
                data.point2 = at(s + 1);
                if (pen)
                    data.width = LS::penDataWidthToReal(qint8(30 + s % 25));
                layer->addData(data);
            }
            view->viewport()->repaint();
        }
        view->viewport()->repaint();
        const qint64 kept = heapInUse() - LS::BoardStrokePicture::usedBytes() - before;
        perSegment = double(kept) / (strokes * segments);
        view.reset();
        LS::BoardViewManager::getInstance()->reset();
    }
    state.counters["bytes_per_segment"] = perSegment;
    char line[200];
    std::snprintf(line, sizeof line, "%.0f bytes a segment (it travels as 30 bytes)", perSegment);
    g_summary[pen ? "memory, pen strokes of changing width" : "memory, mouse strokes"] = line;
}

// A page of large waves across the board; at ratio 2 each picture takes 10 to 28 MB, so
// that the pictures of 40 or 120 need several times their budget.
std::unique_ptr<PaintedBoardView> largeStrokes(int count)
{
    auto view = whiteboard(1920, 1080);
    LS::BoardWritingLayer *layer = view->getScene()->getWritingLayer();
    LS::BoardWritingData data;
    data.flags = LS::BoardWritingData::Smooth;
    data.color = LS::castToColor(2);
    data.userId = kFirstWriter;
    data.width = 4;
    for (int stroke = 0; stroke < count; ++stroke) {
        data.unitId = uint32_t(stroke + 1);
        const double amplitude = 100 + (stroke % 10) * 30;
        const auto at = [&](int k) {
            return QPointF(20 + k * 31, 540 + std::sin(k * 0.35 + stroke) * amplitude);
        };
        for (int s = 0; s < 60; ++s) {
            data.point1 = at(s);
            data.point2 = at(s + 1);
            layer->addData(data);
        }
    }
    return view;
}

// Full repaints of the page; with `pictures` false every stroke is drawn as it is.
void OverBudgetRepaint(benchmark::State &state, bool pictures)
{
    const int count = int(state.range(0));
    auto view = largeStrokes(count);
    const qint64 budget = LS::BoardStrokePicture::budget();
    if (!pictures)
        LS::BoardStrokePicture::setBudget(0);
    view->viewport()->repaint();
    qint64 used = 0;
    double spent = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        view->viewport()->repaint();
        spent += double(nanosSince(start)) / 1e6;
        used = qMax(used, LS::BoardStrokePicture::usedBytes());
    }
    g_overBudgetCpuMs[std::make_pair(count, pictures ? "ours" : "no pictures")] =
        double(std::clock() - cpuStart) * 1e3 / CLOCKS_PER_SEC / double(state.iterations());
    LS::BoardStrokePicture::setBudget(budget);
    LS::BoardStrokePicture::releaseAll();
    const double ms = spent / double(state.iterations());
    state.counters["pictures_MiB"] = double(used) / (1 << 20);
    g_overBudgetMs[std::make_pair(count, pictures ? "ours" : "no pictures")] = ms;
    if (pictures)
        g_overBudgetMiB[count] = double(used) / (1 << 20);
    view.reset();
    LS::BoardViewManager::getInstance()->reset();
}

void OverBudgetPlain(benchmark::State &state)
{
    const int count = int(state.range(0));
    auto view = largeStrokes(count);
    LS::BoardWritingLayer *layer = view->getScene()->getWritingLayer();
    std::vector<QPainterPath> paths;
    QPen pen;
    for (int stroke = 0; stroke < count; ++stroke) {
        LS::BoardAbstractWritingUnit *unit =
            layer->getUnit(quint64(stroke + 1) << 32 | kFirstWriter);
        paths.push_back(unit->outline());
        pen = unit->getPen();
    }
    const QTransform toViewport = layer->sceneTransform() * view->viewportTransform();
    const qreal ratio = view->viewport()->devicePixelRatioF();
    QImage image(view->viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    double spent = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(toViewport);
        painter.setPen(pen);
        for (const QPainterPath &path : paths)
            painter.drawPath(path);
        painter.end();
        spent += double(nanosSince(start)) / 1e6;
    }
    g_overBudgetMs[std::make_pair(count, "plain")] = spent / double(state.iterations());
    g_overBudgetCpuMs[std::make_pair(count, "plain")] =
        double(std::clock() - cpuStart) * 1e3 / CLOCKS_PER_SEC / double(state.iterations());
    view.reset();
    LS::BoardViewManager::getInstance()->reset();
}

void registerBenchmarks(bool ratioTwo)
{
    if (ratioTwo) {
        for (int count : {40, 120}) {
            benchmark::RegisterBenchmark("OverBudgetRepaint/pictures", OverBudgetRepaint, true)
                ->Arg(count)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("OverBudgetRepaint/none", OverBudgetRepaint, false)
                ->Arg(count)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("OverBudgetPlain", OverBudgetPlain)
                ->Arg(count)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(2.0);
        }
        return;
    }
    benchmark::RegisterBenchmark("StrokeLatency/mouse", StrokeLatency, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("StrokeLatency/pen", StrokeLatency, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("PlainQueuedSignalLatency", PlainQueuedSignalLatency)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("FullRedraw", FullRedraw)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("PageReturn", PageReturn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    // Pages 4 to 48, each once.
    benchmark::RegisterBenchmark("PageFirstVisit", PageFirstVisit, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(45);
    benchmark::RegisterBenchmark("PageFirstVisit/beingWritten", PageFirstVisit, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(45);
    benchmark::RegisterBenchmark("PlainPainterRedraw", PlainPainterRedraw)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("Reconnect", Reconnect)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    // The room's record grows from one size to the next: keep them in ascending order.
    for (int strokes : {20000, 30000, 40000}) {
        for (bool writing : {false, true}) {
            if (!writing && strokes != kRecordedStrokes)
                continue;
            const std::string suffix = writing ? "/writing" : "";
            benchmark::RegisterBenchmark(("RebuildMostlyErased" + suffix).c_str(),
                                         RebuildMostlyErased, writing)
                ->Arg(strokes)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
            benchmark::RegisterBenchmark(("RebuildInOnePiece" + suffix).c_str(), RebuildInOnePiece,
                                         writing)
                ->Arg(strokes)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
        }
    }
    benchmark::RegisterBenchmark("GrowingStroke/mouse", GrowingStroke, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("GrowingStroke/pen", GrowingStroke, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("SegmentMemory/mouse", SegmentMemory, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("SegmentMemory/pen", SegmentMemory, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

// The client's log writes on its own thread; printing every line here would measure the
// console instead.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    // The run at device pixel ratio 2, which this program starts itself.
    const bool ratioTwo = qEnvironmentVariableIsSet("LS_BENCH_BOARD_RATIO2");
    if (ratioTwo)
        qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!LS::ZoneFrameWrapper::GetInstance()->Init()) {
        std::fprintf(stderr, "the zone frame is not available\n");
        return 1;
    }
    registerBenchmarks(ratioTwo);
    benchmark::RunSpecifiedBenchmarks();
    if (g_pageMs.count("first") && g_pageMs.count("plain") && g_pageMs.count("return")) {
        char line[300];
        std::snprintf(line, sizeof line,
                      "back to a recent page %.1f ms (goal: within 16 ms); a page not shown "
                      "before %.1f ms, plain QPainter %.1f ms: %.2f of its speed (goal: 0.90 at "
                      "least); %.1f MiB of stroke pictures",
                      g_pageMs["return"], g_pageMs["first"], g_pageMs["plain"],
                      g_pageMs["plain"] / g_pageMs["first"], g_pageMs["memory"]);
        g_summary["pages"] = line;
    }
    if (g_pageMs.count("first, being written") && g_pageMs.count("plain")) {
        char line[300];
        std::snprintf(line, sizeof line,
                      "a page not shown before whose 200 strokes are all still being written (a "
                      "burst of the last half second) %.1f ms: %.2f of plain QPainter's speed",
                      g_pageMs["first, being written"],
                      g_pageMs["plain"] / g_pageMs["first, being written"]);
        g_summary["pages, strokes being written"] = line;
    }
    for (const auto &entry : g_rebuilds) {
        const std::string &way = std::get<0>(entry.first);
        const int strokes = std::get<1>(entry.first);
        const bool writing = std::get<2>(entry.first);
        const RebuildFigures &figures = entry.second;
        if (figures.restored.empty())
            continue;
        std::vector<int64_t> own;
        for (size_t i = 0; i < figures.restored.size(); ++i)
            own.push_back(figures.restored[i] - figures.handedOver[i]);
        char key[160];
        std::snprintf(key, sizeof key, "rebuild of %d strokes%s, %s", strokes,
                      writing ? " with 30 writers drawing" : "", way.c_str());
        char line[400];
        std::snprintf(line, sizeof line,
                      "the %d survivors back %.0f ms after the snapshot arrives (%.0f ms after "
                      "entering), longest stall %.0f ms (stalls %.0f-%.0f ms); the bridge hands "
                      "the snapshot over after %.0f ms",
                      (strokes + kSurvivorEvery - 1) / kSurvivorEvery, percentiles(own).p50 / 1000,
                      percentiles(figures.restored).p50 / 1000,
                      percentiles(figures.stalls).max / 1000,
                      double(*std::min_element(figures.stalls.begin(), figures.stalls.end())) / 1e6,
                      double(*std::max_element(figures.stalls.begin(), figures.stalls.end())) / 1e6,
                      percentiles(figures.handedOver).p50 / 1000);
        g_summary[key] = line;
    }
    if (g_segmentUs.count("mouse") && g_segmentUs.count("pen")) {
        char line[200];
        std::snprintf(line, sizeof line, "a pen segment of changing width costs %.2f of a mouse's",
                      g_segmentUs["pen"] / g_segmentUs["mouse"]);
        g_summary["segment until painted, ratio"] = line;
    }
    for (const auto &entry : g_overBudgetMiB) {
        const int count = entry.first;
        const auto figures = [count](const std::map<std::pair<int, std::string>, double> &ms) {
            char line[200];
            const double ours = ms.at(std::make_pair(count, "ours"));
            const double plain = ms.at(std::make_pair(count, "plain"));
            std::snprintf(line, sizeof line,
                          "full repaint %.1f ms (%.2f of plain), without pictures %.1f ms, plain "
                          "QPainter %.1f ms",
                          ours, ours / plain, ms.at(std::make_pair(count, "no pictures")), plain);
            return std::string(line);
        };
        char key[100];
        char line[600];
        std::snprintf(key, sizeof key, "over the budget at ratio 2, %d large strokes", count);
        std::snprintf(line, sizeof line, "wall: %s; CPU: %s; pictures at most %.1f MiB of %lld",
                      figures(g_overBudgetMs).c_str(), figures(g_overBudgetCpuMs).c_str(),
                      entry.second, LS::BoardStrokePicture::budget() >> 20);
        g_summary[key] = line;
    }
    for (const auto &entry : g_summary)
        std::printf("%s: %s\n", entry.first.c_str(), entry.second.c_str());
    std::fflush(stdout);
    g_writers.reset();
    LS::ZoneFrameWrapper::GetInstance()->UnInit();
    LS::ZoneFrameWrapper::DestroyInstance();
    Zontra::Test::resetRooms();
    benchmark::Shutdown();
    // Only when the over-budget case was not filtered out.
    const bool filtered = std::any_of(arguments.begin(), arguments.end(), [](const QString &arg) {
        return arg.startsWith(QLatin1String("--benchmark_filter")) &&
               !arg.contains(QLatin1String("OverBudget"));
    });
    if (ratioTwo || filtered)
        return 0;
    // The over-budget case needs a screen of ratio 2, which is set before the application.
    QProcess again;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LS_BENCH_BOARD_RATIO2"), QStringLiteral("1"));
    again.setProcessEnvironment(environment);
    again.setProcessChannelMode(QProcess::ForwardedChannels);
    again.start(QCoreApplication::applicationFilePath(), arguments);
    if (!again.waitForFinished(-1) || again.exitCode() != 0)
        return 1;
    return 0;
}

#include "bench_board.moc"
