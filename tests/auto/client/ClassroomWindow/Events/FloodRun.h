#pragma once

// A flood of room records from a member while the class goes on, as the teacher's window
// meets it: shared by the flood tests and the crowd benchmark.

#include "../Board/GraphEventBytes.h"
#include "ClassroomEventsSupport.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "StallMeter.h"

#include "ZontraTestControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace LS {
namespace Test {

using Zontra::Test::Participant;

inline std::string bytesOf(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A member's burst, as a network stall hands over what it wrote meanwhile: strokes of
// kBurstStrokeSegments segments across the board's first page.
constexpr int kBurstStrokeSegments = 100;

// Segment k of member `member`'s burst on `board`: its strokes lie one row each down the page,
// across it in small waves, each member's rows a little below another's.
inline QByteArray burstSegment(int board, int member, long k)
{
    const int stroke = int(k / kBurstStrokeSegments);
    const int piece = int(k % kBurstStrokeSegments);
    const int row = 300 + (stroke % 50) * 200 + member * 60;
    GraphBytes::Write segment;
    segment.board = qint16(board);
    segment.unit = quint32(stroke + 1);
    segment.x1 = 300 + piece * 185;
    segment.y1 = row + (piece % 2) * 40;
    segment.x2 = segment.x1 + 185;
    segment.y2 = row + (piece + 1) % 2 * 40;
    return segment.bytes();
}

// A flood of records from its own thread, as fast as `perSecond` says (0: as fast as the room
// takes them), and the class going on beside it. Each probe's latency runs from its sending to
// the moment the bridge tells it to the window, which applies it then.
class FloodRun : public QObject
{
public:
    using Send = std::function<void(long n)>;

    FloodRun(ZoneFrameWrapper *bridge, Participant &coTeacher, Participant &pupil)
        : m_coTeacher(coTeacher), m_pupil(pupil)
    {
        m_clock.start();
        // Told on the GUI thread, to the window first: connected after it.
        connect(bridge, &ZoneFrameWrapper::signal_on_graph_data, this, [this](uint uid) {
            if (uid == m_coTeacher.uid())
                m_strokesTold.push_back(m_clock.elapsed());
        });
        connect(bridge, &ZoneFrameWrapper::signal_on_kv_op_notify, this, [this](uint, uint key) {
            if (key == SyncKeySpace::CoursewareStateKey(kBoard))
                m_pagesTold.push_back(m_clock.elapsed());
            else if (key == kEndKey)
                m_endTold = m_clock.elapsed();
        });
        connect(bridge, &ZoneFrameWrapper::signal_on_ctrl_message, this, [this](uint uid) {
            if (uid == m_pupil.uid())
                m_handsTold.push_back(m_clock.elapsed());
        });
    }

    // Floods for `ms` with what `send` writes for record n, then writes the end mark; returns
    // whether the window took it within two minutes.
    bool run(Participant &flooder, int perSecond, int ms, const Send &send)
    {
        listen(false);
        // The probes' pause ends when the run does: the window's thread joins their thread
        // and would otherwise sleep out the rest of it, a stall of the test's own.
        std::mutex stopMutex;
        std::condition_variable stopped;
        bool stop = false;
        std::thread probes([&] {
            std::unique_lock<std::mutex> lock(stopMutex);
            for (long k = 0; !stop; ++k) {
                lock.unlock();
                sendProbes(k);
                lock.lock();
                stopped.wait_for(lock, std::chrono::milliseconds(kProbeEveryMs),
                                 [&] { return stop; });
            }
        });
        std::thread flood([&] {
            const auto start = std::chrono::steady_clock::now();
            long n = 0;
            for (int tick = 0;; ++tick) {
                const auto due = start + std::chrono::milliseconds(10 * tick);
                if (due - start >= std::chrono::milliseconds(ms))
                    break;
                std::this_thread::sleep_until(due);
                const long until = perSecond > 0 ? long(perSecond) * (tick + 1) / 100 : n + 400;
                for (; n < until; ++n)
                    send(n);
            }
            m_floodEnd = m_clock.elapsed();
            m_records = n;
            flooder.kvDelete(kEndKey);
        });
        m_meter.reset(new StallMeter);
        const bool ended = QTest::qWaitFor([&] { return m_endTold >= 0; }, ms + 120000);
        m_longestStall = m_meter->longestStallMs();
        {
            const std::lock_guard<std::mutex> lock(stopMutex);
            stop = true;
        }
        stopped.notify_one();
        flood.join();
        probes.join();
        listen(true);
        return ended;
    }

    void addListener(Participant *p) { m_listeners.push_back(p); }

    // The longest the co-teacher's strokes, its page turns and the pupil's hands waited, and
    // the longest of the three; a probe that was never told waited until now.
    qint64 slowestStroke() const { return slowest(m_strokesSent, m_strokesTold); }
    qint64 slowestPage() const { return slowest(m_pagesSent, m_pagesTold); }
    qint64 slowestHand() const { return slowest(m_handsSent, m_handsTold); }
    qint64 slowestProbe() const
    {
        return qMax(slowestStroke(), qMax(slowestPage(), slowestHand()));
    }
    qint64 catchUpMs() const { return m_endTold - m_floodEnd; }
    qint64 longestStallMs() const { return m_longestStall; }
    long records() const { return m_records; }

    static constexpr quint32 kEndKey = SyncKeySpace::PPTH5Trigger | 0x77;
    // The board the co-teacher draws on and turns, and how often each probe goes.
    static constexpr int kBoard = 1;
    static constexpr int kProbeEveryMs = 100;

private:
    qint64 slowest(const std::vector<qint64> &sent, const std::vector<qint64> &told) const
    {
        std::lock_guard<std::mutex> lock(m_sentMutex);
        qint64 longest = 0;
        for (size_t k = 0; k < sent.size(); ++k)
            longest = qMax(longest, (k < told.size() ? told[k] : m_clock.elapsed()) - sent[k]);
        return longest;
    }

    void sendProbes(long k)
    {
        {
            std::lock_guard<std::mutex> lock(m_sentMutex);
            const qint64 now = m_clock.elapsed();
            m_strokesSent.push_back(now);
            m_pagesSent.push_back(now);
            m_handsSent.push_back(now);
        }
        GraphBytes::Write segment;
        segment.board = kBoard;
        segment.unit = quint32(k / 20 + 1);
        segment.x1 = 1000 + int(k % 20) * 400;
        segment.y1 = 2000;
        segment.x2 = segment.x1 + 400;
        segment.y2 = segment.y1;
        m_coTeacher.sendGraph(true, bytesOf(segment.bytes()));
        MainViewSyncCommand page;
        page.cw_id = kBoard;
        page.cw_zorder = 2;
        page.pos = int(k % 10) * 1000;
        m_coTeacher.kvSet(SyncKeySpace::CoursewareStateKey(kBoard), wire(page));
        HandupCmd hand;
        hand.uid = qint32(m_pupil.uid());
        m_pupil.sendCtrl(0, wire(hand));
    }

    // What the participants hear during a flood is not looked at: they do not write it down,
    // which would be the test's work beside the client's.
    void listen(bool on)
    {
        for (Participant *p : m_listeners) {
            p->setListening(on);
            p->clearEvents();
        }
    }

    Participant &m_coTeacher;
    Participant &m_pupil;
    std::vector<Participant *> m_listeners;
    QElapsedTimer m_clock;
    mutable std::mutex m_sentMutex;
    std::vector<qint64> m_strokesSent, m_pagesSent, m_handsSent;
    std::vector<qint64> m_strokesTold, m_pagesTold, m_handsTold;
    qint64 m_endTold = -1;
    std::atomic<qint64> m_floodEnd{0};
    std::atomic<long> m_records{0};
    std::unique_ptr<StallMeter> m_meter;
    qint64 m_longestStall = 0;
};

// Segment n of a crowd's writing on `board`: writer n modulo the crowd has a cell of the page
// and writes waves across it, strokes of `strokeSegments` one over the other.
inline void
writeCrowdSegment(const std::vector<Participant *> &crowd, int board, int strokeSegments, long n)
{
    const int writers = int(crowd.size());
    const int w = int(n % writers);
    const long k = n / writers;
    const int stroke = int(k / strokeSegments);
    const int piece = int(k % strokeSegments);
    const int cellX = 400 + (w % 8) * 2300;
    const int cellY = 400 + (w / 8 % 5) * 2000;
    const auto at = [&](int i) {
        const double phase = i * 0.5 + stroke;
        return QPoint(cellX + i * 40, cellY + 800 + int(std::sin(phase) * 700));
    };
    GraphBytes::Write segment;
    segment.board = qint16(board);
    segment.unit = quint32(stroke + 1);
    segment.x1 = at(piece).x();
    segment.y1 = at(piece).y();
    segment.x2 = at(piece + 1).x();
    segment.y2 = at(piece + 1).y();
    crowd[size_t(w)]->sendGraph(true, bytesOf(segment.bytes()));
}

} // namespace Test
} // namespace LS
