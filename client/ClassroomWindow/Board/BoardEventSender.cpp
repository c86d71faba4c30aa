#include "BoardEventSender.h"

#include "ClassroomWindow/Board/GraphEvent.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"

#include <QDebug>

#include <cstring>

namespace LS {

BoardEventSender::BoardEventSender(QObject *parent)
    : QObject(parent), m_zoneFrame(ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
{
}

void BoardEventSender::sendGraphEvent(const GraphEvent *event, int length, bool reliable)
{
    if (!event || !m_zoneFrame)
        return;
    if (length < int(sizeof(GraphEvent))) {
        qWarning() << "graph event of" << length << "bytes not sent";
        return;
    }
    // The caller's event stays as it is; the copy carries the board id.
    QByteArray bytes(reinterpret_cast<const char *>(event), length);
    const qint16 boardId = m_targetId;
    std::memcpy(bytes.data() + 2, &boardId, sizeof(boardId));
    m_zoneFrame->send_graph_data(reliable ? 1 : 0, bytes.constData(), uint32_t(bytes.size()));
}

} // namespace LS
