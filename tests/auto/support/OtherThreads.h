#pragma once
// A test program's end: what it waits for before main returns.

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace LS {
namespace Test {

// How long a program waits at its end for its ended threads to be gone.
constexpr int kExitSettleMs = 5000;

// Returns once this process runs on its own thread alone (or after timeoutMs). A thread that
// was waited for and deleted has not quite ended: its last step releases Qt's data for it, and
// once the program is past main Qt no longer can (it drops the means when it is unloaded), so
// the leak check at exit would report what is left. A thread leaves the list below only when
// it has ended completely. The application must be gone first: the pool's threads end with it.
inline void waitUntilOtherThreadsEnd(int timeoutMs = kExitSettleMs)
{
    QElapsedTimer waited;
    waited.start();
    const QDir tasks(QStringLiteral("/proc/self/task"));
    while (tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 1 &&
           waited.elapsed() < timeoutMs)
        QThread::msleep(1);
}

} // namespace Test
} // namespace LS
