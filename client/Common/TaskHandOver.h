#pragma once

#include <functional>

class QEvent;
class QObject;

namespace LS {

// The end of a pool task that is also a QObject: its result signal is emitted on the thread
// the task lives on, never on the pool's.
//
// A queued connection from a sender on another thread is not safe against its receiver going:
// when the receiver is destroyed while the signal is being queued to it, Qt keeps one reference
// to the connection's slot object that is never dropped. Emitted on the task's own thread, the
// signal is queued on the thread that also destroys the receivers, so the two never overlap.
//
// Run on its own thread (a test calling run() directly), the task emits at once and the caller
// keeps it. Run on another thread, the task must not be deleted by the pool (autoDelete off):
// the signal is queued to the task's thread, and the task is deleted there once it has emitted,
// or with the queued event when that thread drops its queue first (the application ending).
class TaskHandOver
{
public:
    // Called from the task's run(); `emitResult` emits the task's signal.
    static void finish(QObject *task, std::function<void()> emitResult);

    // Called from the task's event(): true when `event` was the task's hand-over, which has run.
    static bool deliver(QEvent *event);
};

} // namespace LS
