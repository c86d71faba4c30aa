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

#include "../../support/MemoryInUse.h"
#include "../../support/WorkTimer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace LS {
namespace Test {

// This process's threads by id, with the names the kernel knows them by.
template<typename Visit> void forEachThreadOfThisProcess(Visit visit)
{
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            visit(pid_t(task.toInt()), comm.readAll().trimmed());
    }
}

// The X server of this process's display (the peer of a connection to the display's socket),
// or 0 when the platform is not X or the server is not found.
inline pid_t displayServerProcess()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    if (colon < 0)
        return 0;
    const QByteArray path = "/tmp/.X11-unix/X" + display.mid(colon + 1).split('.').value(0);
    if (path.size() >= int(sizeof(sockaddr_un::sun_path)) - 1)
        return 0;
    // The abstract name first, as the X library tries it.
    for (const int offset : {1, 0}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 0;
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        const socklen_t length =
            socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset) + size_t(path.size()));
        ucred peer = {};
        socklen_t peerLength = sizeof peer;
        const bool found =
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0 &&
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0 && peer.pid > 0;
        ::close(fd);
        if (found)
            return peer.pid;
    }
    return 0;
}

// A timer that fires every few milliseconds on the thread that made it; the longest gap
// between two of its ticks is the longest the thread was busy with something else. A loaded
// machine also keeps a thread that is ready to run waiting for a processor; the kernel counts
// that wait (its scheduler statistics), and it is left out: it is the machine's stall, not the
// client's. So is the wait for Qt's helpers that the interface thread blocks on by design: the
// X server (a widget asks it where the pointer is, or syncs before painting), Qt's thread that
// reads the server's answers, QML's loader thread (a component is loaded on it while the
// interface thread waits), and the pooled threads that draw a board's tiles and pictures while
// the interface thread waits for the last of them. Helpers kept off a processor answer late.
// The time the thread slept in a gap is left out as far as those helpers waited for a processor
// in the same gap; time the thread ran is always counted.
class StallMeter : public QObject
{
public:
    explicit StallMeter(int periodMs = 5)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(periodMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_self.fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        openDisplayServer();
        findHelpers();
        restart();
    }

    ~StallMeter() override
    {
        for (const Tracked &thread : m_helpers)
            ::close(thread.fd);
        if (m_self.fd >= 0)
            ::close(m_self.fd);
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
    bool seesDisplayServer() const { return m_displayServer; }

private:
    using Times = ThreadTimes;
    struct Tracked
    {
        int fd = -1;
        pid_t tid = 0;
        Times atMark;
    };

    void tick()
    {
        m_longest = qMax(m_longest, openGapMs());
        // Threads come and go (each QML engine has a loader of its own): look again now and
        // then, between gaps.
        if (m_lastScan.elapsed() >= 100)
            findHelpers();
        mark();
    }

    void mark()
    {
        m_clock.start();
        m_self.atMark = times(m_self.fd);
        for (Tracked &thread : m_helpers)
            thread.atMark = times(thread.fd);
    }

    qint64 openGapMs() const
    {
        const qint64 elapsedNs = m_clock.nsecsElapsed();
        const Times self = times(m_self.fd);
        qint64 helpersNs = 0;
        for (const Tracked &thread : m_helpers) {
            const Times now = times(thread.fd);
            if (now.known && thread.atMark.known)
                helpersNs += qMax<qint64>(0, now.waitedNs - thread.atMark.waitedNs);
        }
        return workNs(elapsedNs, self - m_self.atMark, helpersNs) / 1000000;
    }

    // How long a thread has run and waited, ready to run, for a processor; unknown where the
    // kernel does not say (or the thread has ended).
    static Times times(int schedstat) { return timesFromSchedstat(schedstat); }

    void track(const QByteArray &schedstat, pid_t tid)
    {
        const int fd = ::open(schedstat.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        Tracked thread;
        thread.fd = fd;
        thread.tid = tid;
        thread.atMark = times(fd);
        m_helpers.push_back(thread);
    }

    void openDisplayServer()
    {
        const pid_t server = displayServerProcess();
        if (server <= 0)
            return;
        const size_t before = m_helpers.size();
        track("/proc/" + QByteArray::number(server) + "/schedstat", 0);
        m_displayServer = m_helpers.size() > before;
    }

    // Qt's threads of this process that the interface thread waits on.
    void findHelpers()
    {
        m_lastScan.start();
        forEachThreadOfThisProcess([this](pid_t tid, const QByteArray &name) {
            if (m_seen.contains(tid))
                return;
            m_seen.insert(tid);
            if (name == "QXcbEventQueue" || name.startsWith("QQmlThread") ||
                name == "Thread (pooled)")
                track("/proc/self/task/" + QByteArray::number(tid) + "/schedstat", tid);
        });
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastScan;
    qint64 m_longest = 0;
    Tracked m_self;
    std::vector<Tracked> m_helpers;
    QSet<pid_t> m_seen;
    bool m_displayServer = false;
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
} // namespace Test
} // namespace LS
