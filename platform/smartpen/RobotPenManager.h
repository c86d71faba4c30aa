#pragma once

#include "robotpen_export.h"

#include <memory>

class RobotPenDelegate;
class RobotPenDevice;
class RobotPenKit;

struct RobotPenSize
{
    double width = 0.0;
    double height = 0.0;
};

// The kit's one pen manager: set-up, scanning and the connection of one pen. Reports
// come to the delegate on the kit's thread; the calls below may come from any thread,
// the delegate's callbacks included.
class ROBOTPEN_API RobotPenManager
{
public:
    static RobotPenManager *sharePenManager();

    void setMACSDKModel(bool on);
    // Once this returns, no report reaches the previous delegate (unless it is called
    // from within one of that delegate's callbacks).
    void setPenDelegate(RobotPenDelegate *delegate);
    void setOrigina(bool origina, bool optimize, bool transform);
    RobotPenSize getDeviceSizeWithDeviceType(int type);
    void setSceneSizeWithWidth(double width, double height, bool isHorizontal);
    void setStrokeWidth(double width);
    void setSendOriginalPointWhenIsOptimize(bool send);

    void scanDeviceWithALL(bool all);
    void stopScanDevice();
    // Answers with device state 2 then 7, or with 3.
    void connectDevice(const std::shared_ptr<RobotPenDevice> &device);
    // A connected pen answers with device state 4.
    void disconnectDevice();
    std::shared_ptr<RobotPenDevice> getConnectDevice();
    bool getIsNeedUpdate();

private:
    friend class RobotPenKit;

    RobotPenManager();
    ~RobotPenManager();
    RobotPenManager(const RobotPenManager &) = delete;
    RobotPenManager &operator=(const RobotPenManager &) = delete;

    std::unique_ptr<RobotPenKit> m_kit;
};
