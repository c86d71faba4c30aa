#pragma once

#include <memory>

class RobotPenDevice;
class RobotPenPoint;

// Device states the kit reports through getDeviceState.
enum RobotPenDeviceState {
    RobotPenStateConnected = 2,
    RobotPenStateConnectFailed = 3,
    RobotPenStateDisconnected = 4,
    RobotPenStateDeviceInfo = 7, // the connected pen's information has arrived
    RobotPenStateUpdateQuery = 8,
};

// Receives the kit's reports. Every call comes on the kit's own thread, one after the
// other in the order the kit produced them; a delegate that does not care about a
// report leaves its default, which does nothing.
class RobotPenDelegate
{
public:
    virtual ~RobotPenDelegate() = default;

    // A scan saw this pen; a pen seen again is reported again.
    virtual void getBufferDevice(const std::shared_ptr<RobotPenDevice> &device) { (void)device; }
    virtual void getDeviceState(int state) { (void)state; }
    // The point may be changed in place; the kit does not read it afterwards.
    virtual void getOptimizesPointInfo(RobotPenPoint *point) { (void)point; }
    virtual void getDeviceEvent(int type) { (void)type; }
    virtual void SyncState(int state) { (void)state; }
};
