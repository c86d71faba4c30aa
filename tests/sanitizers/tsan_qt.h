#pragma once

// Between the two files of the ThreadSanitizer build's Qt library: tsan_qt_sync.cpp stands in
// for Qt's members and knows no Qt header; tsan_qt_handoffs.cpp builds what needs Qt's classes.
// Objects pass as void pointers.

#include <sanitizer/tsan_interface.h>

namespace LsTsan {

// Whether this thread is inside an emission of a signal of `sender`: a slot called then is a
// direct call, and nothing is handed over.
bool isEmitting(const void *sender);

// The sync object of the slots of `sender` that block their emitter; distinct from `sender`.
inline void *blockingKey(const void *sender)
{
    return static_cast<char *>(const_cast<void *>(sender)) + 1;
}

// A slot object connected to the signal `signal` (a pointer to member of `metaObject`'s class
// or a base) of `sender` with `type`, wrapped so that a call from another thread sees what the
// emitter did before the emission, and the copies of the arguments Qt made for it.
void *
wrapConnectedSlot(void *slot, const void *sender, int type, void **signal, const void *metaObject);

// A slot object invoked once: its call sees what was done before the invocation, and
// `finished`, when given, records what the call did for a caller that waits for it.
void *wrapInvokedSlot(void *slot, void *finished);

// A runnable for a thread pool, wrapped so that its run sees what was done before the start;
// discardRunnable deletes a wrapper the pool did not take, and leaves the runnable it wraps.
void *wrapRunnable(void *runnable);
void discardRunnable(void *runnable);

// Takes over what every poster to this thread's event queue did before it posted: Qt delivers
// or drops those events under the queue's lock.
void acquirePosted();

// Makes the end of `thread` (its finished signal) visible to wait() and isFinished().
void watchThread(void *thread);

} // namespace LsTsan
