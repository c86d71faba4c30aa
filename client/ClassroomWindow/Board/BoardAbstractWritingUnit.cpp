#include "BoardAbstractWritingUnit.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"

#include <QPainter>

namespace LS {

BoardAbstractWritingUnit::BoardAbstractWritingUnit(double width,
                                                   const QColor &color,
                                                   unsigned int unitId,
                                                   unsigned int userId,
                                                   BoardWritingLayer *layer)
    : BoardLayerObject(true, layer)
    , m_pen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
    , m_margins(width / 2, width / 2, width / 2, width / 2)
    , m_unitId(unitId)
    , m_userId(userId)
{
    if (BoardGlobalData::getInstance()->isEditable(static_cast<int>(userId)))
        setFlag(ItemIsSelectable);
}

BoardAbstractWritingUnit::~BoardAbstractWritingUnit()
{
    setCacheMode(NoCache);
}

void BoardAbstractWritingUnit::setPenWidth(double width)
{
    if (m_pen.widthF() == width)
        return;
    prepareGeometryChange();
    m_pen.setWidthF(width);
    m_margins = QMarginsF(width / 2, width / 2, width / 2, width / 2);
    update();
}

bool BoardAbstractWritingUnit::isEditable() const
{
    return flags() & ItemIsSelectable;
}

bool BoardAbstractWritingUnit::isRemovable() const
{
    return isEditable();
}

void BoardAbstractWritingUnit::squeeze()
{
    setCacheMode(NoCache);
}

void BoardAbstractWritingUnit::unsqueeze()
{
    setCacheMode(DeviceCoordinateCache);
}

void BoardAbstractWritingUnit::processRemoving()
{
    // The layer removes the stroke and tells the others.
    if (auto *layer = qobject_cast<BoardWritingLayer *>(getLayer()))
        layer->erase(getUniqueId());
}

QRectF BoardAbstractWritingUnit::rect() const
{
    return outline().boundingRect().marginsAdded(m_margins);
}

QPainterPath BoardAbstractWritingUnit::shape() const
{
    return outline();
}

void BoardAbstractWritingUnit::draw(QPainter *painter)
{
    if (!painter)
        return;
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline());
    if (!isSelected())
        return;
    QPen selection(QColor(QStringLiteral("#2A3554")), 0, Qt::SolidLine, Qt::SquareCap,
                   Qt::BevelJoin);
    painter->setPen(selection);
    painter->drawRect(rect());
}

} // namespace LS
