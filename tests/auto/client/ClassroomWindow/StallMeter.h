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

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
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
// client's. So is the display's: a widget that asks the X server something (where the pointer
// is, a sync before painting) sleeps until the server answers, and a server kept off a
// processor answers late. The time the thread slept in a gap is left out as far as the display
// server and Qt's thread that reads its answers waited for a processor in the same gap; time
// the thread ran is always counted.
class StallMeter : public QObject
{
public:
    explicit StallMeter(int periodMs = 5)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(periodMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_self = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        openDisplayThreads();
        restart();
    }

    ~StallMeter() override
    {
        for (int fd : {m_self, m_displayServer, m_displayReader})
            if (fd >= 0)
                ::close(fd);
    }

    void restart()
    {
        m_longest = 0;
        mark();
        m_timer.start();
    }

    // The longest gap so far, counting the one still open.
    qint64 longestStallMs() const { return qMax(m_longest, openGapMs()); }

    // Whether the display server's waits are known (an X display whose server this user may
    // read the scheduler statistics of).
    bool seesDisplayServer() const { return m_displayServer >= 0; }

private:
    struct Times
    {
        qint64 ranNs = 0;
        qint64 waitedNs = 0;
    };

    void tick()
    {
        m_longest = qMax(m_longest, openGapMs());
        mark();
    }

    void mark()
    {
        m_clock.start();
        m_selfAtMark = times(m_self);
        m_displayWaitAtMark = displayWaitNs();
    }

    qint64 openGapMs() const
    {
        const qint64 elapsedNs = m_clock.nsecsElapsed();
        const Times self = times(m_self);
        const qint64 waitedNs = self.waitedNs - m_selfAtMark.waitedNs;
        const qint64 ranNs = self.ranNs - m_selfAtMark.ranNs;
        const qint64 sleptNs = qMax<qint64>(0, elapsedNs - ranNs - waitedNs);
        const qint64 displayNs = qMin(sleptNs, displayWaitNs() - m_displayWaitAtMark);
        return (elapsedNs - waitedNs - displayNs) / 1000000;
    }

    qint64 displayWaitNs() const
    {
        return times(m_displayServer).waitedNs + times(m_displayReader).waitedNs;
    }

    // How long a thread has run and waited, ready to run, for a processor; 0 where the kernel
    // does not say.
    static Times times(int schedstat)
    {
        Times result;
        char text[96] = {};
        if (schedstat < 0 || ::pread(schedstat, text, sizeof text - 1, 0) <= 0)
            return result;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) == 2) {
            result.ranNs = qint64(running);
            result.waitedNs = qint64(waiting);
        }
        return result;
    }

    // The X server is the peer of a connection to the display's socket; Qt reads its answers
    // on a thread of its own.
    void openDisplayThreads()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        const QByteArray display = qgetenv("DISPLAY");
        const int colon = display.lastIndexOf(':');
        if (colon < 0)
            return;
        const QByteArray number = display.mid(colon + 1).split('.').value(0);
        const QByteArray path = "/tmp/.X11-unix/X" + number;
        // The abstract name first, as the X library tries it.
        for (const bool abstract : {true, false}) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return;
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const int offset = abstract ? 1 : 0;
            std::memcpy(address.sun_path + offset, path.constData(),
                        size_t(qMin<int>(path.size(), int(sizeof address.sun_path) - 1 - offset)));
            const socklen_t length =
                socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()));
            ucred peer = {};
            socklen_t peerLength = sizeof peer;
            const bool found =
                ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0 &&
                ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0 && peer.pid > 0;
            ::close(fd);
            if (found) {
                m_displayServer = ::open(
                    QByteArray("/proc/" + QByteArray::number(peer.pid) + "/schedstat").constData(),
                    O_RDONLY | O_CLOEXEC);
                break;
            }
        }
        QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "QXcbEventQueue") {
                m_displayReader =
                    ::open(QFile::encodeName(tasks.filePath(task + QStringLiteral("/schedstat")))
                               .constData(),
                           O_RDONLY | O_CLOEXEC);
                break;
            }
        }
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    Times m_selfAtMark;
    qint64 m_displayWaitAtMark = 0;
    int m_self = -1;
    int m_displayServer = -1;
    int m_displayReader = -1;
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
