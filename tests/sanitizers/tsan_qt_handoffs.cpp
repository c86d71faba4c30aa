// The parts of the ThreadSanitizer build's Qt library that need Qt's classes: wrappers around
// slot objects and runnables, and the hooks at a thread's end and at an event's delivery.
#include "tsan_qt.h"

#include <dlfcn.h>

#include <QEvent>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThread>
#include <QThreadStorage>

namespace LsTsan {
namespace {

// A slot object around another: before the call it takes over what was done before the wrapper
// was made and what `m_from` was given, after it gives what the call did to `m_finished`.
class SyncedSlot : public QtPrivate::QSlotObjectBase
{
public:
    SyncedSlot(QtPrivate::QSlotObjectBase *inner,
               void *from,
               const void *sender,
               void *finished,
               int arguments = 0)
        : QSlotObjectBase(&impl)
        , m_inner(inner)
        , m_from(from)
        , m_sender(sender)
        , m_finished(finished)
        , m_arguments(arguments)
    {
        // Qt hands the wrapper itself to other threads without a sign.
        __tsan_release(this);
    }

private:
    static void impl(int which, QSlotObjectBase *base, QObject *receiver, void **args, bool *ret)
    {
        auto *self = static_cast<SyncedSlot *>(base);
        __tsan_acquire(self);
        switch (which) {
        case Destroy:
            self->m_inner->destroyIfLastRef();
            delete self;
            break;
        case Call:
            // A direct call from the emission itself is on the emitter's own thread.
            if (self->m_from && !isEmitting(self->m_sender)) {
                __tsan_acquire(self->m_from);
                // Queued: the copies Qt made of the arguments (see constructType).
                for (int i = 1; i <= self->m_arguments; ++i) {
                    if (args && args[i])
                        __tsan_acquire(args[i]);
                }
            }
            self->m_inner->call(receiver, args);
            if (self->m_finished)
                __tsan_release(self->m_finished);
            break;
        case Compare:
            *ret = self->m_inner->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase *const m_inner;
    void *const m_from;
    const void *const m_sender;
    void *const m_finished;
    const int m_arguments;
};

// A runnable around another that a pool starts: its run takes over what was done before the
// start. It deletes the other after the run when the pool would have.
class SyncedRunnable : public QRunnable
{
public:
    explicit SyncedRunnable(QRunnable *inner) : m_inner(inner), m_ownsInner(inner->autoDelete())
    {
        setAutoDelete(true);
        __tsan_release(this);
    }
    ~SyncedRunnable() override
    {
        if (m_ownsInner)
            delete m_inner;
    }
    void run() override
    {
        __tsan_acquire(this);
        m_inner->run();
    }
    void disown() { m_ownsInner = false; }

private:
    QRunnable *const m_inner;
    bool m_ownsInner;
};

// Released when a thread's storage is cleared: after its finished signal, its slots and the
// deferred deletions that follow, right before wait() returns.
class ThreadEnd
{
public:
    explicit ThreadEnd(QThread *thread) : m_thread(thread) {}
    ~ThreadEnd() { __tsan_release(m_thread); }

private:
    QThread *const m_thread;
};

// Receives the finished signal of every thread our code starts, on that thread.
class ThreadEnds : public QObject
{
public:
    void finished()
    {
        // Kept as long as the threads it serves.
        static auto *const ends = new QThreadStorage<ThreadEnd *>;
        if (!ends->hasLocalData())
            ends->setLocalData(new ThreadEnd(QThread::currentThread()));
    }
};

// Whether Qt posted the event (a QEvent's private flag, in Qt 5.15's layout).
bool isPosted(const QEvent *event)
{
    struct Layout
    {
        void *vtable;
        void *d;
        ushort t;
        ushort posted : 1;
        ushort spont : 1;
        ushort accept : 1;
        ushort reserved : 13;
    };
    static_assert(sizeof(Layout) == sizeof(QEvent), "QEvent is laid out as in Qt 5.15");
    return reinterpret_cast<const Layout *>(event)->posted;
}

// The GLib main context that Qt's event dispatcher of this thread pushed as the thread's own
// (the one it wakes for posted events); null on a thread without one.
void *threadContext()
{
    using Get = void *(*)();
    static const auto get =
        reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "g_main_context_get_thread_default"));
    return get ? get() : nullptr;
}

bool onEvent(void **data)
{
    auto *receiver = static_cast<QObject *>(data[0]);
    auto *event = static_cast<QEvent *>(data[1]);
    __tsan_acquire(event);
    if (isPosted(event)) {
        // Qt queued it under the lock of this thread's list, then woke this thread's loop:
        // what the poster did before is visible now (see g_main_context_wakeup).
        acquirePosted();
        if (event->type() == QEvent::DeferredDelete)
            __tsan_acquire(receiver);
    }
    return false; // the event goes on as usual
}

// Before main, while there is one thread: Qt's table of callbacks has no lock.
[[maybe_unused]] const bool g_eventsWatched =
    QInternal::registerCallback(QInternal::EventNotifyCallback, onEvent);

} // namespace

void acquirePosted()
{
    if (void *context = threadContext())
        __tsan_acquire(context);
}

// The number of arguments of the signal a pointer to member names, as Qt finds the signal when
// it connects; 0 when it is not found.
int argumentsOf(void **signal, const QMetaObject *metaObject)
{
    int index = -1;
    void *query[] = {&index, signal};
    for (; metaObject; metaObject = metaObject->superClass()) {
        metaObject->static_metacall(QMetaObject::IndexOfMethod, 0, query);
        if (index >= 0)
            break;
    }
    if (!metaObject)
        return 0;
    return metaObject->method(metaObject->methodOffset() + index).parameterCount();
}

void *
wrapConnectedSlot(void *slot, const void *sender, int type, void **signal, const void *metaObject)
{
    const bool blocking = (type & 0xf) == Qt::BlockingQueuedConnection;
    return new SyncedSlot(static_cast<QtPrivate::QSlotObjectBase *>(slot),
                          const_cast<void *>(sender), sender,
                          blocking ? blockingKey(sender) : nullptr,
                          argumentsOf(signal, static_cast<const QMetaObject *>(metaObject)));
}

void *wrapInvokedSlot(void *slot, void *finished)
{
    // Made for this one invocation: what was done before it is released to the wrapper itself.
    auto *synced =
        new SyncedSlot(static_cast<QtPrivate::QSlotObjectBase *>(slot), nullptr, nullptr, finished);
    return static_cast<QtPrivate::QSlotObjectBase *>(synced);
}

void *wrapRunnable(void *runnable)
{
    return static_cast<QRunnable *>(new SyncedRunnable(static_cast<QRunnable *>(runnable)));
}

void discardRunnable(void *runnable)
{
    auto *synced = static_cast<SyncedRunnable *>(static_cast<QRunnable *>(runnable));
    synced->disown();
    delete synced;
}

void watchThread(void *thread)
{
    static ThreadEnds *const ends = new ThreadEnds; // lives as long as the threads it watches
    QObject::connect(static_cast<QThread *>(thread), &QThread::finished, ends,
                     &ThreadEnds::finished,
                     Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
}

} // namespace LsTsan
