/*
 * Implements the C calls for threads, mutexes, time and sleep with the C++ standard library. A
 * thread the system refuses to start, or a mutex that cannot be allocated, comes back as null. The
 * only shared state is an atomic init counter, which the other calls do not consult.
 */
#include "su_platform.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

std::atomic<int> g_initCount{0};

} // namespace

extern "C" {

int su_platform_init(void)
{
    ++g_initCount;
    return 0;
}

void su_platform_uninit(void)
{
    int count = g_initCount.load();
    // A failed exchange reloads count, so the loop retries with the fresh value and stops at 0;
    // the counter cannot go negative.
    while (count > 0 && !g_initCount.compare_exchange_weak(count, count - 1)) {
    }
}

su_thread_t su_create_thread(void * /*attributes*/, su_thread_entry_t entry, void *argument)
{
    if (!entry)
        return nullptr;
    try {
        // The id's hash may be 0, so its low bit is set below to keep the token non-null.
        std::thread thread([entry, argument] { entry(argument); });
        // The token only tells the caller that a thread started; it is never dereferenced.
        const auto token = reinterpret_cast<su_thread_t>(
            static_cast<uintptr_t>(std::hash<std::thread::id>()(thread.get_id()) | 1u));
        // Destroying a std::thread that is still joinable would terminate the process.
        thread.detach();
        return token;
    } catch (const std::system_error &) {
        return nullptr;
    }
}

su_mutex_t su_create_mutex(void)
{
    return new (std::nothrow) std::mutex;
}

void su_destroy_mutex(su_mutex_t mutex)
{
    delete static_cast<std::mutex *>(mutex);
}

void su_mutex_lock(su_mutex_t mutex)
{
    if (mutex)
        static_cast<std::mutex *>(mutex)->lock();
}

void su_mutex_unlock(su_mutex_t mutex)
{
    if (mutex)
        static_cast<std::mutex *>(mutex)->unlock();
}

int64_t su_get_sys_time(void)
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void su_sleep(int seconds, int microseconds)
{
    if (seconds <= 0 && microseconds <= 0)
        return;
    std::this_thread::sleep_for(std::chrono::seconds(seconds) +
                                std::chrono::microseconds(microseconds));
}

} // extern "C"
