/*
 * Passes each engine call straight to the shared bridge and keeps no state of its own.
 */
#include "RobotPenMac.h"

#include "RobotPenMacObjc.h"

namespace LS {

void RobotPenMac::SetEventCb(IRobotPenEngineListener *listener)
{
    RobotPenMacObjc::sharedInstance()->setEventCb(listener);
}

void RobotPenMac::SearchDev()
{
    RobotPenMacObjc::sharedInstance()->searchDev();
}

void RobotPenMac::StopSearch()
{
    RobotPenMacObjc::sharedInstance()->stopSearch();
}

void RobotPenMac::GetDevList(std::vector<std::string> &names)
{
    const std::vector<std::string> found = RobotPenMacObjc::sharedInstance()->getDevList();
    // Names already in the caller's vector stay in front, so positions match the indices of
    // ConnectDev only if it came in empty.
    names.insert(names.end(), found.begin(), found.end());
}

bool RobotPenMac::ConnectDev(int index)
{
    return RobotPenMacObjc::sharedInstance()->connectDev(index);
}

void RobotPenMac::Disconnect()
{
    RobotPenMacObjc::sharedInstance()->disconnectDev();
}

} // namespace LS
