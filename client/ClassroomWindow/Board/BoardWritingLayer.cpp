#include "BoardWritingLayer.h"

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "ClassroomWindow/Board/PenEvent.h"

#include <QGraphicsSceneMouseEvent>

namespace LS {

BoardWritingLayer::BoardWritingLayer(BoardScene *scene) : BoardLayer(true, scene) {}

void BoardWritingLayer::prepare()
{
    m_prepared = true;
}

void BoardWritingLayer::unprepare()
{
    m_prepared = false;
    m_penUnitId = 0;
    m_mouseUnitId = 0;
}

BoardWritingData BoardWritingLayer::segment(quint8 flags, double width, quint32 unitId) const
{
    BoardWritingData data;
    data.flags = flags;
    data.width = width;
    data.color = BoardGlobalData::getInstance()->getWritingColor();
    data.unitId = unitId;
    data.userId = static_cast<quint32>(BoardGlobalData::getInstance()->getUserId());
    return data;
}

void BoardWritingLayer::handlePenEvent(const PenEvent *event)
{
    if (!event)
        return;
    BoardGlobalData *global = BoardGlobalData::getInstance();
    const double width = event->getWidth() * castToStandard(global->getWritingWidth());
    switch (event->getAction()) {
    case PenEvent::Down:
        if (!m_penUnitId)
            m_penUnitId = global->newUnitId();
        return;
    case PenEvent::Writing: {
        if (!m_penUnitId)
            return;
        BoardWritingData data = segment(BoardWritingData::PenWidth, width, m_penUnitId);
        data.point1 = event->getPoint1();
        data.point2 = event->getPoint2();
        emit writed(data);
        return;
    }
    case PenEvent::Hovering: {
        BoardWritingData data =
            segment(BoardWritingData::PenWidth | BoardWritingData::Hover, width, 0);
        data.point1 = event->getPoint1();
        data.point2 = event->getPoint2();
        emit writed(data);
        return;
    }
    case PenEvent::Up:
        m_penUnitId = 0;
        return;
    }
}

void BoardWritingLayer::handleMousePressEvent(QGraphicsSceneMouseEvent *)
{
    // A pen stroke takes precedence over the mouse.
    if (m_penUnitId || m_mouseUnitId)
        return;
    m_mouseUnitId = BoardGlobalData::getInstance()->newUnitId();
}

void BoardWritingLayer::handleMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_penUnitId || !m_mouseUnitId || !event)
        return;
    BoardWritingData data = segment(
        BoardWritingData::Smooth, BoardGlobalData::getInstance()->getWritingWidth(), m_mouseUnitId);
    data.point1 = event->lastScenePos();
    data.point2 = event->scenePos();
    emit writed(data);
}

void BoardWritingLayer::handleMouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    if (m_penUnitId)
        return;
    m_mouseUnitId = 0;
}

} // namespace LS
