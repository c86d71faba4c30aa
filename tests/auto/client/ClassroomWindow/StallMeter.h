#pragma once

// What a user of a flooded class would notice: how long the interface thread stops
// answering, and how much heap the flood leaves behind.
//
//     StallMeter meter;              // starts ticking on the GUI thread
//     ... flood the room, wait for the client to apply it ...
//     QVERIFY2(meter.longestStallMs() < 100, ...);
//
//     const qint64 before = heapInUse();
//     ... flood, then let the client settle ...
//     QVERIFY(heapInUse() - before < 8 << 20);

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstddef>
// The sanitizers' allocator counts what is in use; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace LS {
namespace Test {

// A timer that fires every few milliseconds on the thread that made it; the longest gap
// between two of its ticks is the longest the thread was busy with something else. A loaded
// machine also keeps a thread that is ready to run waiting for a processor; the kernel counts
// that wait (its scheduler statistics), and it is left out: it is the machine's stall, not the
// client's.
class StallMeter : public QObject
{
public:
    explicit StallMeter(int periodMs = 5)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(periodMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        restart();
    }

    ~StallMeter() override
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }

    void restart()
    {
        m_longest = 0;
        m_waited = runQueueWaitNs();
        m_clock.start();
        m_timer.start();
    }

    // The longest gap so far, counting the one still open.
    qint64 longestStallMs() const { return qMax(m_longest, openGapMs()); }

private:
    void tick()
    {
        m_longest = qMax(m_longest, openGapMs());
        m_clock.restart();
        m_waited = runQueueWaitNs();
    }

    qint64 openGapMs() const { return m_clock.elapsed() - (runQueueWaitNs() - m_waited) / 1000000; }

    // How long this thread has waited, ready to run, for a processor; 0 where the kernel
    // does not say.
    qint64 runQueueWaitNs() const
    {
        char text[96] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
            return 0;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return 0;
        return qint64(waiting);
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_waited = 0;
    int m_schedstat = -1;
};

// How many times slower an instrumented build runs the same code. Waits that end at their event
// grow by it, as the tests' time limits do, and so do bounds on how long CPU-bound work takes.
// A duration that timers set (a blink, a delay, a retry) keeps the same bound in every build:
// the sanitizers do not slow a timer. A test whose bounds grow here carries the CTest label
// "timing", so that the plain build checks them at their own values too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kInstrumentedSlowdown = 3;
#else
constexpr int kInstrumentedSlowdown = 1;
#endif

// The longest stall a check allows for work a plain build does within `plainMs`: instrumented
// builds run the same code several times slower, and more so beside the other tests that run
// at once (a test that uses it carries the label "timing", and the plain build checks it at its
// own value, one test at a time).
inline qint64 stallBudgetMs(qint64 plainMs = 100)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return plainMs * 6;
#else
    return plainMs;
#endif
}

// Bytes of heap the process holds in live allocations.
inline qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

} // namespace Test
} // namespace LS
