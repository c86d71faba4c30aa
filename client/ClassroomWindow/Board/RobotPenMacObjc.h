#pragma once

#include "RobotPenDelegate.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LS {

class IRobotPenEngineListener;

// The one bridge between the pen maker's device kit and a pen engine's listener: it
// sets the kit up for the boards' standard space, keeps the pens of the current
// search, mirrors and thins out the point stream and reports to the listener. The kit
// calls it on the kit's thread, the engine on the GUI thread.
class RobotPenMacObjc final : public RobotPenDelegate
{
public:
    static RobotPenMacObjc *sharedInstance();

    // Once this returns, the previous listener is not called any more (unless it is
    // called from within that listener). A listener must not wait for the GUI thread.
    void setEventCb(IRobotPenEngineListener *listener);
    void searchDev();
    void stopSearch();
    std::vector<std::string> getDevList() const;
    bool connectDev(int index);
    void disconnectDev();

    void getBufferDevice(const std::shared_ptr<RobotPenDevice> &device) override;
    void getDeviceState(int state) override;
    void getOptimizesPointInfo(RobotPenPoint *point) override;
    void getDeviceEvent(int type) override;
    void SyncState(int state) override;

private:
    RobotPenMacObjc();
    ~RobotPenMacObjc() override;
    RobotPenMacObjc(const RobotPenMacObjc &) = delete;
    RobotPenMacObjc &operator=(const RobotPenMacObjc &) = delete;

    template<typename Call> void notify(Call call);
    void reportSample(int touchState, double x, double y);

    // Held while the listener runs, so that a listener being replaced is never in use.
    std::recursive_mutex m_listenerMutex;
    IRobotPenEngineListener *_cb = nullptr;

    // Guards the found pens, the connected pen and the previous position: the kit's
    // thread and the GUI thread both use them.
    mutable std::mutex m_mutex;
    int _min_down_point_space = 1;
    int _min_hover_point_space = 1;
    double _last_point_x = -1;
    double _last_point_y = -1;
    std::vector<std::shared_ptr<RobotPenDevice>> _dataSource;
    std::shared_ptr<RobotPenDevice> _connectDevice;
};

} // namespace LS
