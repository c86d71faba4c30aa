/*
 * Keeps a shape's border pen and translates between it and the width, style number and colour that
 * callers use. Each change ends in prepareBorderPen, which hands the finished pen to the subclass.
 */
#include "BoardShapeObject.h"

#include "ClassroomWindow/Board/BoardObjectLayer.h"

#include <QHash>

namespace LS {
namespace {

// Dash patterns in units of the pen width, by border width.
const QHash<int, QVector<qreal>> &dashPatterns()
{
    // Width 2 with {5, 5} gives dashes and gaps of 10 pixels; width 14 with {2, 2} gives 28.
    static const QHash<int, QVector<qreal>> patterns = {
        {2, {5, 5}}, {4, {3, 3}}, {8, {2, 2}}, {14, {2, 2}}};
    return patterns;
}

} // namespace

BoardShapeObject::BoardShapeObject(BoardObjectLayer *layer)
    : BoardStandardObject(false, layer)
    , m_borderPen(Qt::NoBrush, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
{
}

void BoardShapeObject::setBorderProperties(int width, int style, const QColor &color)
{
    m_borderPen.setWidth(width);
    m_borderPen.setColor(color);
    if (style == 1) {
        m_borderPen.setStyle(Qt::SolidLine);
    } else {
        // A width without an entry, such as 6, gets Qt's own dash line. setDashPattern makes the
        // style CustomDashLine, so getBorderStyle reports 2 either way.
        const auto pattern = dashPatterns().constFind(width);
        if (pattern != dashPatterns().constEnd())
            m_borderPen.setDashPattern(*pattern);
        else
            m_borderPen.setStyle(Qt::DashLine);
    }
    prepareBorderPen(m_borderPen);
}

bool BoardShapeObject::isRemovable() const
{
    return isEditable();
}

int BoardShapeObject::getBorderWidth() const
{
    return m_borderPen.width();
}

int BoardShapeObject::getBorderStyle() const
{
    return m_borderPen.style() == Qt::SolidLine ? 1 : 2;
}

QColor BoardShapeObject::getBorderColor() const
{
    return m_borderPen.color();
}

} // namespace LS
