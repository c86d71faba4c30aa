#pragma once

#include <string>

namespace LS {

struct PenData;

// What a smart-pen engine reports. The engine calls it on its device kit's thread: an
// implementation hands over to the GUI thread before it touches a widget.
class IRobotPenEngineListener
{
public:
    enum DeviceStatus {
        DeviceDisconnected = 0,
        DeviceConnecting = 1,
        DeviceConnected = 2,
    };

    virtual ~IRobotPenEngineListener() = default;
    virtual void OnRobotPenFound(const std::string &name) = 0;
    virtual void OnRobotPenConnected(const std::string &name) = 0;
    virtual void OnRobotPenConnectFailed() = 0;
    virtual void OnRobotPenDisConnected() = 0;
    virtual void OnRobotPenUpdateProgress(int progress) = 0;
    virtual void OnRobotPenDown(int x, int y) = 0;
    virtual void OnRobotPenUp(int x, int y) = 0;
    virtual void OnRobotPenData(const PenData &data) = 0;
    virtual void OnRobotPenChanged(DeviceStatus status) = 0;
};

} // namespace LS
