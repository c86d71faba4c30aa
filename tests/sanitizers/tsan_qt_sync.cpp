// Linked first into every program and library of a ThreadSanitizer build (LS_SANITIZE=thread).
//
// Debian's Qt is not built for ThreadSanitizer. Its locks, its queued calls and its thread
// pool hand over with atomics and futexes inside libQt5Core, which the sanitizer never sees,
// so every value our code hands over through them would be reported as a race. Our calls into
// Qt reach it through the dynamic linker; the definitions here come first in the lookup
// order, tell the sanitizer what the call does (lock, unlock, hand over, wait) and then call
// Qt's own. Calls Qt makes to itself stay unseen, as do Qt's own memory accesses.
//
// No Qt header is included: these functions carry the linker names of Qt's members, which a
// declaration of the class in the same file would clash with. Each takes the object as its
// first argument, as a member function does; a member that returns a class object takes the
// address to build it at before that. What needs Qt's classes is in tsan_qt_handoffs.cpp.
#include "tsan_qt.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Qt's own definition of `name`, the next one after ours.
void *next(const char *name)
{
    void *function = dlsym(RTLD_NEXT, name);
    if (!function) {
        std::fprintf(stderr, "tsan_qt: %s not found\n", name);
        std::abort();
    }
    return function;
}

template<typename Function> Function qt(const char *name)
{
    return reinterpret_cast<Function>(next(name));
}

// Whether the code at `address` was built here (a program or library of ours) rather than
// being part of a system library such as Qt's own modules. Qt's use of its own locks is left
// to Qt, as its memory accesses are: only our locks are of interest, and Qt's modules take
// theirs in orders that are theirs to keep. The answer per call site is kept in a table of
// relaxed atomics, which hand nothing over between threads.
bool ours(const void *address)
{
    static constexpr unsigned kSlots = 1u << 13;
    static std::atomic<uintptr_t> sites[kSlots];
    static std::atomic<unsigned char> answers[kSlots]; // 0 unknown, 1 system, 2 ours
    const auto site = reinterpret_cast<uintptr_t>(address);
    unsigned slot = unsigned((site * 0x9E3779B97F4A7C15ull) >> 51) & (kSlots - 1);
    for (int probe = 0; probe < 32; ++probe, slot = (slot + 1) & (kSlots - 1)) {
        const uintptr_t known = sites[slot].load(std::memory_order_relaxed);
        if (known == site) {
            const unsigned char answer = answers[slot].load(std::memory_order_relaxed);
            if (answer)
                return answer == 2;
            break;
        }
        if (known == 0)
            break;
    }
    Dl_info info;
    const bool system = dladdr(address, &info) && info.dli_fname &&
                        (std::strncmp(info.dli_fname, "/usr/", 5) == 0 ||
                         std::strncmp(info.dli_fname, "/lib", 4) == 0);
    for (int probe = 0; probe < 32; ++probe, slot = (slot + 1) & (kSlots - 1)) {
        uintptr_t expected = 0;
        if (sites[slot].compare_exchange_strong(expected, site, std::memory_order_relaxed) ||
            expected == site) {
            answers[slot].store(system ? 1 : 2, std::memory_order_relaxed);
            break;
        }
    }
    return !system;
}

// A lock taken from Qt's own modules is left to Qt.
#define LS_FROM_QT (!ours(__builtin_return_address(0)))

// QDeadlineTimer by value: two 64-bit words, passed in registers like the real class.
struct DeadlineTimer
{
    long long t1;
    unsigned t2;
    unsigned type;
};

// The locks this thread took through our code and still holds, with the kind of each, so that
// an unlock or a wait is told to the sanitizer exactly when the lock was. A lock that Qt took
// itself is not among them, even when Qt gives it up by a jump that returns into our code.
struct HeldLocks
{
    static constexpr int kSlots = 32;
    const void *lock[kSlots] = {};
    int count[kSlots] = {};
    unsigned kind[kSlots] = {}; // 0, or __tsan_mutex_read_lock

    int find(const void *held) const
    {
        for (int i = 0; i < kSlots; ++i) {
            if (count[i] > 0 && lock[i] == held)
                return i;
        }
        return -1;
    }
    void add(const void *held, unsigned how)
    {
        const int known = find(held);
        if (known >= 0) {
            ++count[known];
            return;
        }
        for (int i = 0; i < kSlots; ++i) {
            if (count[i] == 0) {
                lock[i] = held;
                count[i] = 1;
                kind[i] = how;
                return;
            }
        }
        std::fprintf(stderr, "tsan_qt: more than %d locks held on one thread\n", kSlots);
        std::abort();
    }
};

thread_local HeldLocks t_held;

void beforeLock(void *lock, unsigned how)
{
    __tsan_mutex_pre_lock(lock, how);
}

// After a lock, or a try that succeeded (`taken`) or not.
void afterLock(void *lock, unsigned how, bool taken = true)
{
    __tsan_mutex_post_lock(lock, taken ? how : how | __tsan_mutex_try_lock_failed, 0);
    if (taken)
        t_held.add(lock, how & __tsan_mutex_read_lock);
}

// Unlocks `lock` through `unlock`, told to the sanitizer when our code took it.
template<typename Unlock> void unlockHeld(void *lock, Unlock unlock)
{
    const int held = t_held.find(lock);
    if (held < 0)
        return unlock();
    const unsigned how = t_held.kind[held];
    --t_held.count[held];
    __tsan_mutex_pre_unlock(lock, how);
    unlock();
    __tsan_mutex_post_unlock(lock, how);
}

// Waits through `wait`, which gives `lock` up and takes it back inside Qt.
template<typename Wait> bool waitHeld(void *lock, Wait wait)
{
    const int held = t_held.find(lock);
    if (held < 0)
        return wait();
    const unsigned how = t_held.kind[held];
    __tsan_mutex_pre_unlock(lock, how);
    __tsan_mutex_post_unlock(lock, how);
    const bool woken = wait();
    __tsan_mutex_pre_lock(lock, how);
    __tsan_mutex_post_lock(lock, how, 0);
    return woken;
}

// The senders whose signals this thread is emitting, innermost last.
struct Emissions
{
    static constexpr int kDepth = 64;
    const void *sender[kDepth] = {};
    int depth = 0;
};

thread_local Emissions t_emissions;

class Emitting
{
public:
    explicit Emitting(const void *sender)
    {
        if (t_emissions.depth < Emissions::kDepth)
            t_emissions.sender[t_emissions.depth] = sender;
        ++t_emissions.depth;
    }
    ~Emitting() { --t_emissions.depth; }
};

// A function for a thread pool that takes over, when it runs, what was done before it was
// made. A std::function keeps a functor that is not trivially copied on the heap, so moving the
// std::function that holds it (as Qt does) leaves it where it is, and its address is its key.
struct SyncedFunction
{
    std::function<void()> function;

    void operator()()
    {
        __tsan_acquire(this);
        function();
    }
};

std::function<void()> synced(std::function<void()> &&function)
{
    std::function<void()> wrapped = SyncedFunction{std::move(function)};
    __tsan_release(wrapped.target<SyncedFunction>());
    return wrapped;
}

// Stand-ins for the copy and destroy functions of the types our code registers with Qt's
// meta-type system: a queued signal copies its arguments with them on the emitting thread, and
// the receiving thread reads and destroys the copies, also when it drops the event unread. A
// made copy is released to its own address, and taken over before it is destroyed.
using Destructor = void (*)(void *);
using Constructor = void *(*)(void *, const void *);
constexpr int kTypeSlots = 512;
std::atomic<Destructor> g_destructors[kTypeSlots];
std::atomic<Constructor> g_constructors[kTypeSlots];
std::atomic<int> g_typeCount{0};

template<int Slot> void *constructType(void *where, const void *copy)
{
    void *made = g_constructors[Slot].load(std::memory_order_relaxed)(where, copy);
    __tsan_release(made);
    return made;
}

template<int Slot> void destructType(void *object)
{
    __tsan_acquire(object);
    g_destructors[Slot].load(std::memory_order_relaxed)(object);
}

template<std::size_t... Slots>
constexpr std::array<Constructor, sizeof...(Slots)> constructors(std::index_sequence<Slots...>)
{
    return {&constructType<int(Slots)>...};
}

template<std::size_t... Slots>
constexpr std::array<Destructor, sizeof...(Slots)> destructors(std::index_sequence<Slots...>)
{
    return {&destructType<int(Slots)>...};
}

constexpr auto kConstructors = constructors(std::make_index_sequence<kTypeSlots>());
constexpr auto kDestructors = destructors(std::make_index_sequence<kTypeSlots>());

// Qt's Qt::BlockingQueuedConnection.
constexpr int kBlockingQueued = 3;

} // namespace

bool LsTsan::isEmitting(const void *sender)
{
    const int depth = t_emissions.depth < Emissions::kDepth ? t_emissions.depth : Emissions::kDepth;
    for (int i = 0; i < depth; ++i) {
        if (t_emissions.sender[i] == sender)
            return true;
    }
    return false;
}

extern "C" {

// QMutex (QRecursiveMutex locks through the same members)

void _ZN6QMutex4lockEv(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN6QMutex4lockEv");
    if (LS_FROM_QT)
        return real(self);
    beforeLock(self, 0);
    real(self);
    afterLock(self, 0);
}

bool _ZN6QMutex7tryLockEi(void *self, int timeout)
{
    static const auto real = qt<bool (*)(void *, int)>("_ZN6QMutex7tryLockEi");
    if (LS_FROM_QT)
        return real(self, timeout);
    beforeLock(self, __tsan_mutex_try_lock);
    const bool locked = real(self, timeout);
    afterLock(self, __tsan_mutex_try_lock, locked);
    return locked;
}

void _ZN6QMutex6unlockEv(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN6QMutex6unlockEv");
    unlockHeld(self, [self] { real(self); });
}

void _ZN6QMutexD1Ev(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN6QMutexD1Ev");
    __tsan_mutex_destroy(self, 0);
    real(self);
}

void _ZN6QMutexD2Ev(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN6QMutexD2Ev");
    __tsan_mutex_destroy(self, 0);
    real(self);
}

void _ZN15QRecursiveMutexD1Ev(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN15QRecursiveMutexD1Ev");
    __tsan_mutex_destroy(self, 0);
    real(self);
}

void _ZN15QRecursiveMutexD2Ev(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN15QRecursiveMutexD2Ev");
    __tsan_mutex_destroy(self, 0);
    real(self);
}

// QReadWriteLock

void _ZN14QReadWriteLock11lockForReadEv(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN14QReadWriteLock11lockForReadEv");
    if (LS_FROM_QT)
        return real(self);
    beforeLock(self, __tsan_mutex_read_lock);
    real(self);
    afterLock(self, __tsan_mutex_read_lock);
}

bool _ZN14QReadWriteLock14tryLockForReadEv(void *self)
{
    static const auto real = qt<bool (*)(void *)>("_ZN14QReadWriteLock14tryLockForReadEv");
    if (LS_FROM_QT)
        return real(self);
    beforeLock(self, __tsan_mutex_try_read_lock);
    const bool locked = real(self);
    afterLock(self, __tsan_mutex_try_read_lock, locked);
    return locked;
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void *self, int timeout)
{
    static const auto real = qt<bool (*)(void *, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    if (LS_FROM_QT)
        return real(self, timeout);
    beforeLock(self, __tsan_mutex_try_read_lock);
    const bool locked = real(self, timeout);
    afterLock(self, __tsan_mutex_try_read_lock, locked);
    return locked;
}

void _ZN14QReadWriteLock12lockForWriteEv(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN14QReadWriteLock12lockForWriteEv");
    if (LS_FROM_QT)
        return real(self);
    beforeLock(self, 0);
    real(self);
    afterLock(self, 0);
}

bool _ZN14QReadWriteLock15tryLockForWriteEv(void *self)
{
    static const auto real = qt<bool (*)(void *)>("_ZN14QReadWriteLock15tryLockForWriteEv");
    if (LS_FROM_QT)
        return real(self);
    beforeLock(self, __tsan_mutex_try_lock);
    const bool locked = real(self);
    afterLock(self, __tsan_mutex_try_lock, locked);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void *self, int timeout)
{
    static const auto real = qt<bool (*)(void *, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    if (LS_FROM_QT)
        return real(self, timeout);
    beforeLock(self, __tsan_mutex_try_lock);
    const bool locked = real(self, timeout);
    afterLock(self, __tsan_mutex_try_lock, locked);
    return locked;
}

void _ZN14QReadWriteLock6unlockEv(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN14QReadWriteLock6unlockEv");
    unlockHeld(self, [self] { real(self); });
}

void _ZN14QReadWriteLockD1Ev(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN14QReadWriteLockD1Ev");
    __tsan_mutex_destroy(self, 0);
    real(self);
}

void _ZN14QReadWriteLockD2Ev(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN14QReadWriteLockD2Ev");
    __tsan_mutex_destroy(self, 0);
    real(self);
}

// QWaitCondition: the wait gives the lock up and takes it back inside Qt. The wake-up itself
// goes through POSIX calls the sanitizer sees.

bool _ZN14QWaitCondition4waitEP6QMutexm(void *self, void *mutex, unsigned long time)
{
    static const auto real =
        qt<bool (*)(void *, void *, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    return waitHeld(mutex, [=] { return real(self, mutex, time); });
}

bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void *self,
                                                       void *mutex,
                                                       DeadlineTimer deadline)
{
    static const auto real = qt<bool (*)(void *, void *, DeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    return waitHeld(mutex, [=] { return real(self, mutex, deadline); });
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLockm(void *self, void *lock, unsigned long time)
{
    static const auto real =
        qt<bool (*)(void *, void *, unsigned long)>("_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    return waitHeld(lock, [=] { return real(self, lock, time); });
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer(void *self,
                                                                void *lock,
                                                                DeadlineTimer deadline)
{
    static const auto real = qt<bool (*)(void *, void *, DeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    return waitHeld(lock, [=] { return real(self, lock, deadline); });
}

// QSemaphore: what a thread did before release() happens before what another does after
// the matching acquire().

void _ZN10QSemaphore7releaseEi(void *self, int n)
{
    static const auto real = qt<void (*)(void *, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(self);
    real(self, n);
}

void _ZN10QSemaphore7acquireEi(void *self, int n)
{
    static const auto real = qt<void (*)(void *, int)>("_ZN10QSemaphore7acquireEi");
    real(self, n);
    __tsan_acquire(self);
}

bool _ZN10QSemaphore10tryAcquireEi(void *self, int n)
{
    static const auto real = qt<bool (*)(void *, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool acquired = real(self, n);
    if (acquired)
        __tsan_acquire(self);
    return acquired;
}

bool _ZN10QSemaphore10tryAcquireEii(void *self, int n, int timeout)
{
    static const auto real = qt<bool (*)(void *, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool acquired = real(self, n, timeout);
    if (acquired)
        __tsan_acquire(self);
    return acquired;
}

// Signals and slots: a slot connected with a function or functor runs wrapped, and takes over
// what its sender's thread did before the emission. A slot of a blocking connection hands what
// it did back to the emitter.

void *
_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject(
    void *connection,
    const void *sender,
    void **signal,
    const void *receiver,
    void **slotPointer,
    void *slot,
    int type,
    const int *types,
    const void *senderMetaObject)
{
    using Real = void *(*)(void *, const void *, void **, const void *, void **, void *, int,
                           const int *, const void *);
    static const auto real =
        qt<Real>("_ZN7QObject11connectImplEPKS_PPvS1_S3_"
                 "PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
    if (slot && sender)
        slot = LsTsan::wrapConnectedSlot(slot, sender, type, signal, senderMetaObject);
    return real(connection, sender, signal, receiver, slotPointer, slot, type, types,
                senderMetaObject);
}

void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(void *sender,
                                                 const void *metaObject,
                                                 int index,
                                                 void **arguments)
{
    static const auto real = qt<void (*)(void *, const void *, int, void **)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(sender);
    {
        Emitting emitting(sender);
        real(sender, metaObject, index, arguments);
    }
    __tsan_acquire(LsTsan::blockingKey(sender));
}

void _ZN11QMetaObject8activateEP7QObjectiPPv(void *sender, int index, void **arguments)
{
    static const auto real =
        qt<void (*)(void *, int, void **)>("_ZN11QMetaObject8activateEP7QObjectiPPv");
    __tsan_release(sender);
    {
        Emitting emitting(sender);
        real(sender, index, arguments);
    }
    __tsan_acquire(LsTsan::blockingKey(sender));
}

void _ZN11QMetaObject8activateEP7QObjectiiPPv(void *sender, int offset, int index, void **arguments)
{
    static const auto real =
        qt<void (*)(void *, int, int, void **)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_release(sender);
    {
        Emitting emitting(sender);
        real(sender, offset, index, arguments);
    }
    __tsan_acquire(LsTsan::blockingKey(sender));
}

// QMetaObject::invokeMethod and QTimer::singleShot with a function or functor: the call takes
// over what was done before the invocation; a blocking one hands back what it did.

bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    void *object, void *slot, int type, void *result)
{
    static const auto real = qt<bool (*)(void *, void *, int, void *)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14Connection"
        "TypeEPv");
    char finished;
    const bool blocking = type == kBlockingQueued;
    if (slot)
        slot = LsTsan::wrapInvokedSlot(slot, blocking ? &finished : nullptr);
    const bool invoked = real(object, slot, type, result);
    if (blocking)
        __tsan_acquire(&finished);
    return invoked;
}

void _ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE(
    int msec, int timerType, const void *receiver, void *slot)
{
    static const auto real = qt<void (*)(int, int, const void *, void *)>(
        "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
    if (slot)
        slot = LsTsan::wrapInvokedSlot(slot, nullptr);
    real(msec, timerType, receiver, slot);
}

// Posted events and deferred deletion: the delivery (seen through Qt's event hook) takes over
// what was done before the post. Qt's own posts, queued signals among them, copy their
// arguments, queue the event under the lock of the receiving thread's list and then wake that
// thread's GLib loop: the wake-up stands for the lock.

void g_main_context_wakeup(void *context)
{
    static const auto real = qt<void (*)(void *)>("g_main_context_wakeup");
    __tsan_release(context);
    real(context);
}

void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(void *receiver, void *event, int priority)
{
    static const auto real =
        qt<void (*)(void *, void *, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(event);
    real(receiver, event, priority);
}

// An object's destructor drops the events still posted to it, which may hold what other
// threads made for it (the arguments of queued signals).
void _ZN7QObjectD1Ev(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN7QObjectD1Ev");
    LsTsan::acquirePosted();
    real(self);
}

void _ZN7QObjectD2Ev(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN7QObjectD2Ev");
    LsTsan::acquirePosted();
    real(self);
}

void _ZN7QObject11deleteLaterEv(void *self)
{
    static const auto real = qt<void (*)(void *)>("_ZN7QObject11deleteLaterEv");
    __tsan_release(self);
    real(self);
}

// The meta-type registration (qRegisterMetaType) of a type: its functions are replaced by
// stand-ins that tell the sanitizer about the copies (see constructType).

int _ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject(
    const void *name,
    Destructor destructor,
    Constructor constructor,
    int size,
    int flags,
    const void *metaObject)
{
    static const auto real =
        qt<int (*)(const void *, Destructor, Constructor, int, int, const void *)>(
            "_ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_"
            "8TypeFlagEEPK11QMetaObject");
    if (destructor && constructor) {
        const int slot = g_typeCount.fetch_add(1, std::memory_order_relaxed);
        if (slot < kTypeSlots) {
            g_destructors[slot].store(destructor, std::memory_order_relaxed);
            g_constructors[slot].store(constructor, std::memory_order_relaxed);
            destructor = kDestructors[slot];
            constructor = kConstructors[slot];
        }
    }
    return real(name, destructor, constructor, size, flags, metaObject);
}

// QThread: its end (the finished signal, on the thread) happens before a wait() that returns
// true and before isFinished() or !isRunning() is seen.

void _ZN7QThread5startENS_8PriorityE(void *self, int priority)
{
    static const auto real = qt<void (*)(void *, int)>("_ZN7QThread5startENS_8PriorityE");
    LsTsan::watchThread(self);
    real(self, priority);
}

bool _ZN7QThread4waitE14QDeadlineTimer(void *self, DeadlineTimer deadline)
{
    static const auto real =
        qt<bool (*)(void *, DeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(self, deadline);
    if (ended)
        __tsan_acquire(self);
    return ended;
}

bool _ZN7QThread4waitEm(void *self, unsigned long time)
{
    static const auto real = qt<bool (*)(void *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = real(self, time);
    if (ended)
        __tsan_acquire(self);
    return ended;
}

bool _ZNK7QThread10isFinishedEv(void *self)
{
    static const auto real = qt<bool (*)(void *)>("_ZNK7QThread10isFinishedEv");
    const bool finished = real(self);
    if (finished)
        __tsan_acquire(self);
    return finished;
}

bool _ZNK7QThread9isRunningEv(void *self)
{
    static const auto real = qt<bool (*)(void *)>("_ZNK7QThread9isRunningEv");
    const bool running = real(self);
    if (!running)
        __tsan_acquire(self);
    return running;
}

// QThreadPool: a runnable or function runs wrapped, and takes over what was done before it
// was started. A function parameter of a class type arrives as the address of the caller's
// copy, which the caller destroys; the copy passed on here is this function's own.

void _ZN11QThreadPool5startEP9QRunnablei(void *self, void *runnable, int priority)
{
    static const auto real =
        qt<void (*)(void *, void *, int)>("_ZN11QThreadPool5startEP9QRunnablei");
    real(self, runnable ? LsTsan::wrapRunnable(runnable) : nullptr, priority);
}

bool _ZN11QThreadPool8tryStartEP9QRunnable(void *self, void *runnable)
{
    static const auto real = qt<bool (*)(void *, void *)>("_ZN11QThreadPool8tryStartEP9QRunnable");
    if (!runnable)
        return real(self, runnable);
    void *synced = LsTsan::wrapRunnable(runnable);
    const bool started = real(self, synced);
    if (!started)
        LsTsan::discardRunnable(synced);
    return started;
}

void _ZN11QThreadPool5startESt8functionIFvvEEi(void *self,
                                               std::function<void()> *function,
                                               int priority)
{
    static const auto real = qt<void (*)(void *, std::function<void()> *, int)>(
        "_ZN11QThreadPool5startESt8functionIFvvEEi");
    std::function<void()> passed = synced(std::move(*function));
    real(self, &passed, priority);
}

bool _ZN11QThreadPool8tryStartESt8functionIFvvEE(void *self, std::function<void()> *function)
{
    static const auto real = qt<bool (*)(void *, std::function<void()> *)>(
        "_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    std::function<void()> passed = synced(std::move(*function));
    return real(self, &passed);
}

} // extern "C"
