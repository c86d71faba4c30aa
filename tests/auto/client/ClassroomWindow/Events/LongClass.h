#pragma once

// A long class as a rebuild meets it: the room's record of thousands of strokes, most of them
// erased, thirty members writing throughout, and a watch on one rebuild after a lost
// connection. Shared by the rebuild tests and the benchmark of a rebuild.

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "RoomFixture.h"
#include "StallMeter.h"

#include "IWBZoneEvent.h"
#include "ZontraTestControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace LS {
namespace Test {

// The main whiteboard's board id.
const short kBoard = 1;
const uint32_t kRecorder = 5001;
const uint32_t kFirstLiveWriter = 5101;
// The room's record: strokes of 50 points, every one but each thirtieth erased a few
// strokes later, as a long class leaves it (some 300,000 events); sized for the instrumented
// build. A longer class's record holds five times as many.
const int kRecordedStrokes = 6000;
const int kLongerClassStrokes = 30000;
const int kPointsPerStroke = 50;
const int kSurvivorEvery = 30;
const int kEraseLag = 10;
// Drawing on the board throughout the rebuild: 720 segments a second in all.
const int kLiveWriters = 30;
const int kLiveSegmentsPerSecond = 24;

inline QByteArray
writeEvent(uint32_t unit, int32_t x1, int32_t y1, int32_t x2, int32_t y2, quint16 page)
{
    GraphWritingWriteEvent event = {};
    event.type = GraphEventWrite;
    event.version = kGraphWriteEventVersion;
    event.boardId = kBoard;
    event.flags = 0x04;
    event.page = page;
    event.color = BoardColorBlue;
    event.unitId = unit;
    event.x1 = x1;
    event.y1 = y1;
    event.x2 = x2;
    event.y2 = y2;
    event.width = 2;
    return QByteArray(reinterpret_cast<const char *>(&event), kGraphWriteEventSize);
}

inline QByteArray eraseEvent(uint32_t unit, uint32_t writer)
{
    GraphWritingEraseEvent event = {};
    event.type = GraphEventErase;
    event.version = 1;
    event.boardId = kBoard;
    event.uniqueId = qint64(quint64(unit) << 32 | writer);
    return QByteArray(reinterpret_cast<const char *>(&event), kGraphEraseEventSize);
}

inline bool survives(int stroke)
{
    return stroke % kSurvivorEvery == 0;
}

inline void recordLongClass(uint32_t room, int strokes)
{
    std::vector<std::pair<uint32_t, std::string>> log;
    const auto send = [&log](const QByteArray &event) {
        log.emplace_back(kRecorder, event.toStdString());
    };
    int erasedUpTo = 0;
    const auto eraseUpTo = [&](int limit) {
        for (; erasedUpTo < limit; ++erasedUpTo) {
            if (!survives(erasedUpTo))
                send(eraseEvent(uint32_t(erasedUpTo + 1), kRecorder));
        }
    };
    for (int stroke = 0; stroke < strokes; ++stroke) {
        const int cell = stroke % 200;
        const int32_t x0 = (cell % 10) * 1900 + 100;
        const int32_t y0 = (cell / 10) * 500 + 300;
        const auto y = [&](int q) { return int32_t(y0 + std::lround(std::sin(q * 0.4) * 150)); };
        for (int p = 0; p + 1 < kPointsPerStroke; ++p)
            send(writeEvent(uint32_t(stroke + 1), x0 + p * 35, y(p), x0 + (p + 1) * 35, y(p + 1),
                            quint16(stroke % 5)));
        eraseUpTo(stroke + 1 - kEraseLag);
    }
    eraseUpTo(strokes);
    Zontra::Test::presetGraphLog(room, std::move(log));
}

inline BoardView *mainBoard(ClassroomWindow *window)
{
    CoursewareBaseWidget *widget = window->GetCanvasView()->GetCWWidget(1);
    return widget ? widget->GetBoardView() : nullptr;
}

// Every survivor whole on the board, and none of the erased strokes: empty, or what is
// wrong.
inline QString recordShown(BoardView *view, int strokes)
{
    if (!view)
        return QStringLiteral("no board");
    BoardWritingLayer *layer = view->getScene()->getWritingLayer();
    for (int stroke = 0; stroke < strokes; ++stroke) {
        BoardAbstractWritingUnit *unit = layer->getUnit(quint64(stroke + 1) << 32 | kRecorder);
        if (!survives(stroke) && unit)
            return QStringLiteral("erased stroke %1 shown").arg(stroke + 1);
        if (survives(stroke) && !unit)
            return QStringLiteral("stroke %1 missing").arg(stroke + 1);
        const int elements = unit ? unit->outline().elementCount() : 0;
        if (survives(stroke) && elements != 1 + 3 * (kPointsPerStroke - 1))
            return QStringLiteral("stroke %1 cut: %2 elements").arg(stroke + 1).arg(elements);
    }
    return QString();
}

// Participants drawing on the main whiteboard from a thread of their own until they go:
// strokes across the page, one row each. Unless `recorded`, they send unreliably and the
// room's record stays as it was; recorded, their strokes are long waves down the page, each
// as tall as a quarter of it, which the room keeps.
class LiveWriters
{
public:
    explicit LiveWriters(uint32_t room, bool recorded = false) : m_recorded(recorded)
    {
        for (int w = 0; w < kLiveWriters; ++w)
            m_people.push_back(std::make_unique<Zontra::Test::Participant>(
                room, kFirstLiveWriter + uint32_t(w), 6, "writer"));
        m_thread = std::thread([this] { run(); });
    }
    ~LiveWriters()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::microseconds(1000000 / kLiveSegmentsPerSecond);
        auto next = Clock::now();
        for (int s = 0; !m_stop; ++s) {
            std::this_thread::sleep_until(next);
            next += period;
            const int k = s % 50;
            for (int w = 0; w < kLiveWriters; ++w) {
                const int32_t y = 700 + w * 320 + (s / 50 % 3) * 40;
                const auto wave = [&](int i) {
                    return m_recorded ? int32_t(std::lround(std::sin(i * 0.3 + w) * 1300)) : 0;
                };
                m_people[size_t(w)]->sendGraph(
                    m_recorded, writeEvent(uint32_t(1 + s / 50), 1000 + k * 340, y + wave(k),
                                           1000 + (k + 1) * 340, y + wave(k + 1), 0)
                                    .toStdString());
                // A participant keeps what it receives; nobody reads it here.
                if (k == 0)
                    m_people[size_t(w)]->clearEvents();
            }
        }
    }

    const bool m_recorded;
    std::vector<std::unique_ptr<Zontra::Test::Participant>> m_people;
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};

// Watches one rebuild: when the boards showed the record, when the mask began to lift and
// what the board showed then, and the longest the interface thread stalled from the
// snapshot's arrival until the mask began to lift.
class RebuildWatch : public QObject
{
public:
    RebuildWatch(ClassroomWindow *window, RebuildMask *mask, int strokes = kRecordedStrokes)
        : m_window(window), m_strokes(strokes)
    {
        m_clock.start();
        connect(BoardViewManager::getInstance(), &BoardViewManager::synchronized, this,
                [this] { synchronizedMs = m_clock.elapsed(); });
        // Behind the window's own receiver.
        connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_on_graph_sync_data, this,
                [this] {
                    if (m_meter)
                        return;
                    m_meter = std::make_unique<StallMeter>();
                    arrivedMs = m_clock.elapsed();
                });
        connect(mask, &RebuildMask::lifting, this, [this] {
            liftingMs = m_clock.elapsed();
            stillSynchronizing = BoardViewManager::getInstance()->isSynchronizing();
            shownWhenLifting = recordShown(mainBoard(m_window), m_strokes);
            if (m_meter)
                longestStallMs = m_meter->longestStallMs();
        });
    }

    qint64 arrivedMs = -1;
    qint64 synchronizedMs = -1;
    qint64 liftingMs = -1;
    bool stillSynchronizing = true;
    QString shownWhenLifting = QStringLiteral("not lifted");
    qint64 longestStallMs = -1;

private:
    ClassroomWindow *m_window;
    const int m_strokes;
    QElapsedTimer m_clock;
    std::unique_ptr<StallMeter> m_meter;
};

// Loses the connection and waits until the mask is up.
inline bool loseConnection(RoomFixture &room, ClassroomWindow *window)
{
    if (!Zontra::Test::fireRoomEvent(
            [](Zontra::IWBZoneEvent &sink) { sink.on_disconnect_notify(); }))
        return false;
    QPointer<ClassroomWindow> alive(window);
    return room.waitFor([alive] { return alive && alive->rebuildMask(); }, 5000);
}

} // namespace Test
} // namespace LS
