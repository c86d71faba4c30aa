/*
 * Runs posted tasks on one thread in posting order. Both post overloads append under m_mutex and
 * wake run(), which takes one task at a time. Once stop() has set m_stopping, later posts are
 * dropped silently.
 */
#include "Dispatcher.h"

namespace Zontra {
namespace Internal {

// m_thread is declared last, so the mutex, queue and flag exist before run() uses them.
Dispatcher::Dispatcher() : m_thread([this] { run(); }) {}

Dispatcher::~Dispatcher()
{
    stop();
}

void Dispatcher::post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void Dispatcher::post(std::vector<Task> batch)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        // One lock covers the whole batch, so no other post can slip a task in between.
        for (Task &task : batch)
            m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void Dispatcher::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_one();
    // A task that ends the zone frame cannot wait for its own thread.
    if (m_thread.joinable()) {
        if (isOwnThread())
            m_thread.detach();
        else
            m_thread.join();
    }
}

bool Dispatcher::isOwnThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void Dispatcher::run()
{
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_stopping)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs with the mutex released, so a task may itself post.
        task();
    }
}

} // namespace Internal
} // namespace Zontra
