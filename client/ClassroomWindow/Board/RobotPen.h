#pragma once

#include <string>
#include <vector>

namespace LS {

class IRobotPenEngineListener;

// A smart-pen engine: finds pens, connects one and reports to its listener.
class RobotPen
{
public:
    virtual ~RobotPen() = default;
    // The listener (or null) must stay valid until it is replaced.
    virtual void SetEventCb(IRobotPenEngineListener *listener) = 0;
    virtual void SearchDev() = 0;
    virtual void StopSearch() = 0;
    // Appends the names of the pens found by the current search, in the order found.
    virtual void GetDevList(std::vector<std::string> &names) = 0;
    // Whether a connection attempt was started.
    virtual bool ConnectDev(int index) = 0;
    virtual void Disconnect() = 0;
};

} // namespace LS
