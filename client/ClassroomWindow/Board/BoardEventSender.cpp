#include "BoardEventSender.h"

#include "Common/Zone/ZoneFrameWrapper.h"

namespace LS {

BoardEventSender::BoardEventSender(QObject *parent)
    : QObject(parent), m_zoneFrame(ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
{
}

} // namespace LS
