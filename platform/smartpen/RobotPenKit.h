#pragma once

#include "RobotPenManager.h"
#include "RobotPenTestControl.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RobotPenPoint;

// The inside of the stand-in kit: the pens in reach, the scan and the connection, and
// the thread that delivers reports to the delegate in order.
class RobotPenKit
{
public:
    using ConnectOutcome = RobotPenTest::ConnectOutcome;

    RobotPenKit();
    ~RobotPenKit();

    static RobotPenKit *shared() { return RobotPenManager::sharePenManager()->m_kit.get(); }

    void record(std::string call);
    std::vector<std::string> calls() const;
    void clearCalls();

    void setDelegate(RobotPenDelegate *delegate);

    void startScan();
    void stopScan();
    bool isScanning() const;
    void connect(const std::shared_ptr<RobotPenDevice> &device);
    bool disconnect();
    std::shared_ptr<RobotPenDevice> connected() const;

    void injectPen(const std::string &name);
    void removePen(const std::string &name);
    void setNextConnectOutcome(ConnectOutcome outcome);
    bool sendPoint(const RobotPenPoint &point);
    void sendDeviceState(int state);
    void sendDeviceEvent(int type);
    void sendSyncState(int state);
    void flush();
    void reset();

private:
    using Report = std::function<void(RobotPenDelegate *)>;

    // Callers hold m_stateMutex, so reports keep the order of the state changes.
    void post(Report report);
    void postTask(std::function<void()> task);
    void dropConnectionLocked();
    void run();

    mutable std::mutex m_stateMutex;
    std::vector<std::string> m_calls;
    std::vector<std::shared_ptr<RobotPenDevice>> m_pens;
    std::shared_ptr<RobotPenDevice> m_connected;
    bool m_scanning = false;
    ConnectOutcome m_nextOutcome = ConnectOutcome::Succeed;

    // Held while a report runs, so that a delegate being replaced is never in use.
    std::recursive_mutex m_deliveryMutex;
    RobotPenDelegate *m_delegate = nullptr;

    std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
