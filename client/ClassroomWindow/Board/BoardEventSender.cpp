/*
 * Carries a board's changes out by two routes: object records through the bridge's key-value
 * calls, under a key built from the object id, and graph events as raw bytes through the zone
 * frame. Both records and events take m_targetId at the moment they are sent, so it has to be set
 * before the first send.
 */
#include "BoardEventSender.h"

#include "ClassroomWindow/Board/GraphEvent.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"

#include <QDebug>

#include <cstring>

namespace LS {

BoardEventSender::BoardEventSender(QObject *parent)
    : QObject(parent), m_zoneFrame(ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
{
}

quint32 BoardEventSender::makeObjectKey(quint16 objectId)
{
    // The cast keeps all 16 bits, though ids above 32767 go in negative: 40000 becomes -25536.
    return SyncKeySpace::BoardObjectKey(static_cast<qint16>(objectId));
}

void BoardEventSender::updateKeyValue(quint16 objectId, BoardSyncEvent *event)
{
    if (!event)
        return;
    event->cw_id = m_targetId;
    ZoneFrameWrapper::GetInstance()->KVSet(makeObjectKey(objectId), event);
}

void BoardEventSender::deleteKeyValue(quint16 objectId)
{
    ZoneFrameWrapper::GetInstance()->KVDelete(makeObjectKey(objectId));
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
    // Bytes 2 and 3 of the event hold the board id, in host byte order.
    std::memcpy(bytes.data() + 2, &boardId, sizeof(boardId));
    m_zoneFrame->send_graph_data(reliable ? 1 : 0, bytes.constData(), uint32_t(bytes.size()));
}

} // namespace LS
