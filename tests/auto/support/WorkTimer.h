#pragma once
// How long work spread over several threads took, without what a loaded machine adds.

#include <QDir>
#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace LS {
namespace Test {

// How long a thread has run, and waited ready to run for a processor, as the kernel counts it.
struct ThreadTimes
{
    qint64 ranNs = 0;
    qint64 waitedNs = 0;
    bool known = false; // false where the kernel does not say, or the thread has ended

    // What the thread ran and waited since `earlier`.
    ThreadTimes operator-(const ThreadTimes &earlier) const
    {
        ThreadTimes since;
        since.ranNs = ranNs - earlier.ranNs;
        since.waitedNs = waitedNs - earlier.waitedNs;
        since.known = known && earlier.known;
        return since;
    }
};

// From an open "schedstat" file of a thread (or a process).
inline ThreadTimes timesFromSchedstat(int schedstat)
{
    ThreadTimes result;
    char text[96] = {};
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (schedstat >= 0 && ::pread(schedstat, text, sizeof text - 1, 0) > 0 &&
        std::sscanf(text, "%llu %llu", &running, &waiting) == 2) {
        result.ranNs = qint64(running);
        result.waitedNs = qint64(waiting);
        result.known = true;
    }
    return result;
}

inline ThreadTimes threadTimes(pid_t tid)
{
    const QByteArray path = "/proc/self/task/" + QByteArray::number(tid) + "/schedstat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const ThreadTimes result = timesFromSchedstat(fd);
    if (fd >= 0)
        ::close(fd);
    return result;
}

// Of `elapsedNs` on the wall clock, what a thread that waited for others spent on the work: its
// own waits for a processor are left out whole, the others' as far as it slept meanwhile; the
// time it ran is always counted. `self` is how long it ran and waited in that time.
inline qint64 workNs(qint64 elapsedNs, const ThreadTimes &self, qint64 othersWaitedNs)
{
    const qint64 sleptNs = qMax<qint64>(0, elapsedNs - self.ranNs - self.waitedNs);
    return elapsedNs - self.waitedNs - qMin(sleptNs, othersWaitedNs);
}

inline std::vector<pid_t> threadsOfThisProcess()
{
    std::vector<pid_t> tids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        tids.push_back(pid_t(task.toInt()));
    return tids;
}

// The wall-clock time since the start, less the time the threads doing the work waited for a
// processor: the machine's delay, not the work's. The thread that measures waits for the others,
// so their waits are left out as far as it slept meanwhile; its own waits are left out whole,
// and time any of them ran is always counted. The threads are those of the process when the
// timer is made (the measuring one apart): one that competes with the work rather than doing it
// is left out by being started after.
class WorkTimer
{
public:
    WorkTimer() : m_self(pid_t(::syscall(SYS_gettid)))
    {
        for (const pid_t tid : threadsOfThisProcess()) {
            if (tid != m_self)
                m_others[tid] = ThreadTimes();
        }
        restart();
    }

    void restart()
    {
        m_clock.start();
        m_selfAtStart = threadTimes(m_self);
        for (auto &other : m_others)
            other.second = threadTimes(other.first);
    }

    qint64 elapsedMs() const
    {
        const qint64 elapsedNs = m_clock.nsecsElapsed();
        qint64 othersWaitedNs = 0;
        for (const auto &other : m_others) {
            const ThreadTimes since = threadTimes(other.first) - other.second;
            if (since.known)
                othersWaitedNs += qMax<qint64>(0, since.waitedNs);
        }
        return workNs(elapsedNs, threadTimes(m_self) - m_selfAtStart, othersWaitedNs) / 1000000;
    }

private:
    const pid_t m_self;
    QElapsedTimer m_clock;
    ThreadTimes m_selfAtStart;
    std::map<pid_t, ThreadTimes> m_others; // each with its times at the start
};

} // namespace Test
} // namespace LS
