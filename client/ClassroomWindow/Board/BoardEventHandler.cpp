#include "BoardEventHandler.h"

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "ClassroomWindow/Board/GraphEvent.h"

#include <QDebug>

namespace LS {
namespace {

const qint32 kPointerShown = -1;
const qint32 kPointerHidden = -2;

} // namespace

bool BoardEventHandler::m_synchronizationFinished = false;

BoardEventHandler::BoardEventHandler(BoardScene *scene, BoardView *view)
    : BoardEventSender(view), m_view(view), m_scene(scene)
{
    if (!m_scene)
        return;
    connect(m_scene, &BoardScene::pointerShow, this, &BoardEventHandler::sendPointerShow);
    connect(m_scene, &BoardScene::pointerHide, this, &BoardEventHandler::sendPointerHide);
    connect(m_scene, &BoardScene::pointerMove, this, &BoardEventHandler::sendPointerMove);
    connect(m_scene, &BoardScene::writingWrited, this, &BoardEventHandler::sendWritingWrite);
    connect(m_scene, &BoardScene::writingErased, this, &BoardEventHandler::sendWritingErase);
}

void BoardEventHandler::setSynchronizationFinished(bool finished)
{
    m_synchronizationFinished = finished;
}

bool BoardEventHandler::isSynchronizationFinished()
{
    return m_synchronizationFinished;
}

void BoardEventHandler::handleBoardSyncEvent(BoardSyncType, unsigned int, const BoardSyncEvent *) {}

void BoardEventHandler::handleGraphEvent(const GraphEvent *event, int length)
{
    if (!event || !m_scene || length < int(sizeof(GraphEvent)))
        return;
    if (length < graphEventLength(event->type)) {
        qWarning() << "graph event of type" << int(event->type) << "with" << length
                   << "bytes dropped";
        return;
    }
    switch (event->type) {
    case GraphEventErase:
        handleWritingEraseEvent(static_cast<const GraphWritingEraseEvent *>(event));
        break;
    case GraphEventWrite:
        m_scene->handleWritingWriteEvent(static_cast<const GraphWritingWriteEvent *>(event), true);
        break;
    case GraphEventPointer:
        handlePointerEvent(static_cast<const GraphPointerEvent *>(event));
        break;
    default:
        break;
    }
}

void BoardEventHandler::handleWritingWriteEvent(const GraphWritingWriteEvent *event)
{
    if (m_scene && event)
        m_scene->handleWritingWriteEvent(event, false);
}

void BoardEventHandler::handleWritingEraseEvent(const GraphWritingEraseEvent *event)
{
    if (m_scene && event)
        m_scene->handleWritingEraseEvent(event, false);
}

void BoardEventHandler::handlePointerEvent(const GraphPointerEvent *event)
{
    if (!m_scene || !event)
        return;
    const qint32 x = event->x;
    const qint32 y = event->y;
    if (x == kPointerHidden && y == kPointerHidden) {
        m_scene->hidePointer();
        return;
    }
    if (x == kPointerShown && y == kPointerShown) {
        m_scene->showPointer();
        return;
    }
    if (!m_view)
        return;
    const QPointF decoded = decodeStandardPoint(x, y);
    BoardOffset offset;
    offset.page = static_cast<short>(event->page);
    offset.x = decoded.x();
    offset.y = decoded.y();
    m_scene->showPointer();
    m_scene->movePointer(m_view->convertOffsetToPosition(offset));
}

void BoardEventHandler::sendPointer(quint16 page, qint32 x, qint32 y)
{
    GraphPointerEvent event = {};
    event.type = GraphEventPointer;
    event.version = 1;
    event.page = page;
    event.x = x;
    event.y = y;
    sendGraphEvent(&event, kGraphPointerEventSize, false);
}

void BoardEventHandler::sendPointerShow()
{
    sendPointer(0, kPointerShown, kPointerShown);
}

void BoardEventHandler::sendPointerHide()
{
    sendPointer(0, kPointerHidden, kPointerHidden);
}

void BoardEventHandler::sendPointerMove(const QPointF &position)
{
    if (!m_view)
        return;
    const BoardOffset offset = m_view->convertPositionToOffset(position, -1);
    qint32 x = 0;
    qint32 y = 0;
    encodeStandardPoint(QPointF(offset.x, offset.y), x, y);
    sendPointer(static_cast<quint16>(offset.page), x, y);
}

void BoardEventHandler::sendWritingWrite(const BoardWritingData &data)
{
    if (!m_view)
        return;
    const BoardOffset first = m_view->convertPositionToOffset(data.point1, -1);
    const BoardOffset second = m_view->convertPositionToOffset(data.point2, first.page);
    GraphWritingWriteEvent event = {};
    event.type = GraphEventWrite;
    event.version = kGraphWriteEventVersion;
    event.flags = data.flags;
    event.page = static_cast<quint16>(first.page);
    event.color = static_cast<quint8>(castFromColor(data.color));
    event.unitId = data.unitId;
    qint32 x = 0;
    qint32 y = 0;
    encodeStandardPoint(QPointF(first.x, first.y), x, y);
    event.x1 = x;
    event.y1 = y;
    encodeStandardPoint(QPointF(second.x, second.y), x, y);
    event.x2 = x;
    event.y2 = y;
    if (data.flags & BoardWritingData::PenWidth)
        event.width = penWidthToSend(data.width);
    else
        event.width = static_cast<qint8>(castToStandard(static_cast<int>(data.width)));
    // The writer's uid travels beside the event, not in it.
    sendGraphEvent(&event, kGraphWriteEventSize, true);
}

void BoardEventHandler::sendWritingErase(qlonglong uniqueId)
{
    GraphWritingEraseEvent event = {};
    event.type = GraphEventErase;
    event.version = 1;
    event.uniqueId = uniqueId;
    sendGraphEvent(&event, kGraphEraseEventSize, true);
}

} // namespace LS
