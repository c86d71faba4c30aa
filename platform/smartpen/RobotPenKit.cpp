/*
 * Simulates a pen kit: pens are injected by name, and scans, connections and points turn into
 * delegate reports. Public calls change the state under m_stateMutex and queue their reports
 * before releasing it, so reports come in the order of the changes. One worker thread takes them
 * off the queue and delivers them without holding that mutex, which lets a delegate call back into
 * the kit. The state is therefore often ahead of what the delegate has heard; flush waits for it
 * to catch up.
 */
#include "RobotPenKit.h"

#include "RobotPenDelegate.h"
#include "RobotPenDevice.h"
#include "RobotPenPoint.h"

#include <algorithm>
#include <future>

// The worker starts at once, so the queue, its mutex, its condition and the stop flag have to be
// declared before m_thread.
RobotPenKit::RobotPenKit() : m_thread([this] { run(); }) {}

RobotPenKit::~RobotPenKit()
{
    {
        // Setting the flag under the queue mutex keeps the worker from missing the wake-up between
        // its check and its wait.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueCondition.notify_all();
    // Exit from within a report cannot wait for its own thread.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void RobotPenKit::record(std::string call)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_calls.push_back(std::move(call));
}

// Returns a copy, which the caller can read while other threads go on recording.
std::vector<std::string> RobotPenKit::calls() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_calls;
}

void RobotPenKit::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_calls.clear();
}

// Waits for a report in progress, so once this returns on another thread the former delegate gets
// no more calls. The mutex is recursive so that a delegate can replace or remove itself from
// within a report.
void RobotPenKit::setDelegate(RobotPenDelegate *delegate)
{
    std::lock_guard<std::recursive_mutex> lock(m_deliveryMutex);
    m_delegate = delegate;
}

// Pens already known are reported on every call, also when a scan is running. The task shares
// ownership of the pen, so removing it meanwhile does no harm.
void RobotPenKit::startScan()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_scanning = true;
    for (const auto &pen : m_pens)
        post([pen](RobotPenDelegate *d) { d->getBufferDevice(pen); });
}

void RobotPenKit::stopScan()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_scanning = false;
}

bool RobotPenKit::isScanning() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_scanning;
}

void RobotPenKit::connect(const std::shared_ptr<RobotPenDevice> &device)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // The preset outcome counts for one attempt and is used up even if the device is null or out
    // of reach. After setNextConnectOutcome(Fail), the first connect fails and the second can
    // succeed.
    const ConnectOutcome outcome = m_nextOutcome;
    m_nextOutcome = ConnectOutcome::Succeed;
    // Compares pointers, not names: a device made elsewhere under the same name is not in reach.
    const bool inReach = device && std::find(m_pens.begin(), m_pens.end(), device) != m_pens.end();
    if (!inReach || outcome == ConnectOutcome::Fail) {
        post([](RobotPenDelegate *d) { d->getDeviceState(RobotPenStateConnectFailed); });
        return;
    }
    m_connected = device;
    // Connected is queued first, so the delegate hears of the connection before the pen's
    // information.
    post([](RobotPenDelegate *d) { d->getDeviceState(RobotPenStateConnected); });
    post([](RobotPenDelegate *d) { d->getDeviceState(RobotPenStateDeviceInfo); });
}

bool RobotPenKit::disconnect()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_connected)
        return false;
    dropConnectionLocked();
    return true;
}

std::shared_ptr<RobotPenDevice> RobotPenKit::connected() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_connected;
}

// A known name reuses its object, which keeps one object per pen. Outside a scan the pen is only
// stored, and the next startScan reports it.
void RobotPenKit::injectPen(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    auto it = std::find_if(m_pens.begin(), m_pens.end(),
                           [&](const auto &pen) { return pen->getName() == name; });
    if (it == m_pens.end())
        it = m_pens.insert(m_pens.end(), std::make_shared<RobotPenDevice>(name));
    if (!m_scanning)
        return;
    std::shared_ptr<RobotPenDevice> pen = *it;
    post([pen](RobotPenDelegate *d) { d->getBufferDevice(pen); });
}

void RobotPenKit::removePen(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    auto it = std::find_if(m_pens.begin(), m_pens.end(),
                           [&](const auto &pen) { return pen->getName() == name; });
    if (it == m_pens.end())
        return;
    // A connected pen that goes away also ends the connection, so the delegate gets a disconnect
    // report.
    if (*it == m_connected)
        dropConnectionLocked();
    m_pens.erase(it);
}

void RobotPenKit::setNextConnectOutcome(ConnectOutcome outcome)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_nextOutcome = outcome;
}

// True means the point was queued for a connected pen, not that it has been delivered.
bool RobotPenKit::sendPoint(const RobotPenPoint &point)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_connected)
        return false;
    post([point](RobotPenDelegate *d) {
        // The delegate may change the point, while the captured one is const inside the lambda, so
        // it gets a copy of its own.
        RobotPenPoint copy = point;
        d->getOptimizesPointInfo(&copy);
    });
    return true;
}

// Sends the report alone: after state 4, connected() still returns the pen.
void RobotPenKit::sendDeviceState(int state)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    post([state](RobotPenDelegate *d) { d->getDeviceState(state); });
}

void RobotPenKit::sendDeviceEvent(int type)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    post([type](RobotPenDelegate *d) { d->getDeviceEvent(type); });
}

void RobotPenKit::sendSyncState(int state)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    post([state](RobotPenDelegate *d) { d->SyncState(state); });
}

// Queues a marker behind all earlier tasks and waits until the worker reaches it. On the worker
// itself it returns at once, since waiting there would never end.
void RobotPenKit::flush()
{
    if (m_thread.get_id() == std::this_thread::get_id())
        return;
    // std::function needs a copyable callable and a promise is not copyable, hence the shared
    // pointer.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Bypasses post, which would skip the marker when no delegate is set. The state mutex is
        // released before the wait, so pending reports can still call into the kit.
        postTask([done] { done->set_value(); });
    }
    finished.wait();
}

// Drops a connection without reporting it. The delegate, the recorded calls and reports already
// queued are left as they are.
void RobotPenKit::reset()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_pens.clear();
    m_connected.reset();
    m_scanning = false;
    m_nextOutcome = ConnectOutcome::Succeed;
}

// The delegate is looked up at delivery, not here: a report queued before setDelegate goes to the
// new delegate, or nowhere if that is null.
void RobotPenKit::post(Report report)
{
    postTask([this, report = std::move(report)] {
        std::lock_guard<std::recursive_mutex> lock(m_deliveryMutex);
        if (m_delegate)
            report(m_delegate);
    });
}

void RobotPenKit::postTask(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(task));
    }
    m_queueCondition.notify_one();
}

// The caller must hold m_stateMutex, which is not recursive and so is not taken again here.
void RobotPenKit::dropConnectionLocked()
{
    m_connected.reset();
    post([](RobotPenDelegate *d) { d->getDeviceState(RobotPenStateDisconnected); });
}

void RobotPenKit::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueCondition.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping comes before the queue, so tasks still waiting at destruction are
            // discarded.
            if (m_stopping)
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs with the queue unlocked, so a task can queue further ones.
        task();
    }
}
