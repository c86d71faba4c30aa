#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Zontra {
namespace Internal {

// A thread that runs posted tasks one after the other. A batch posted in one call
// runs without anything else in between.
class Dispatcher
{
public:
    using Task = std::function<void()>;

    Dispatcher();
    ~Dispatcher();
    Dispatcher(const Dispatcher &) = delete;
    Dispatcher &operator=(const Dispatcher &) = delete;

    void post(Task task);
    void post(std::vector<Task> batch);
    // Lets the running task finish, drops the rest and joins the thread.
    void stop();
    bool isOwnThread() const;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Internal
} // namespace Zontra
