#pragma once

#include "ClassroomWindow/Board/RobotPen.h"

namespace LS {

// The smart-pen engine over the pen maker's device kit. Every instance drives the one
// process-wide bridge.
class RobotPenMac : public RobotPen
{
public:
    void SetEventCb(IRobotPenEngineListener *listener) override;
    void SearchDev() override;
    void StopSearch() override;
    void GetDevList(std::vector<std::string> &names) override;
    bool ConnectDev(int index) override;
    void Disconnect() override;
};

} // namespace LS
