#include "BoardAbstractWritingUnit.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"

#include <QPainter>

namespace LS {
namespace {

// Layer units of room a growing stroke takes at least.
const qreal kMinGrowth = 16;

} // namespace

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

void BoardAbstractWritingUnit::setPenWidth(double width)
{
    if (m_pen.widthF() == width)
        return;
    m_pen.setWidthF(width);
    m_margins = QMarginsF(width / 2, width / 2, width / 2, width / 2);
    m_picture.reset();
    if (m_hasOutline)
        setPaintBounds(rect());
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
    // Out of view the room to grow costs no repaint to give up; the picture stays, within
    // the pictures' budget, for when the stroke is back in view.
    if (m_hasOutline && m_paintBounds != rect())
        setPaintBounds(rect());
}

void BoardAbstractWritingUnit::unsqueeze() {}

void BoardAbstractWritingUnit::processRemoving()
{
    // The layer removes the stroke and tells the others.
    if (auto *layer = qobject_cast<BoardWritingLayer *>(getLayer()))
        layer->erase(getUniqueId());
}

bool BoardAbstractWritingUnit::pictureRequest(const QTransform &device,
                                              BoardStrokePicture::Request &request)
{
    if (m_picture.suits(device))
        return false;
    request = {&m_picture, outline(), m_pen, device};
    return true;
}

QRectF BoardAbstractWritingUnit::rect() const
{
    return m_outlineBounds.marginsAdded(m_margins);
}

QRectF BoardAbstractWritingUnit::boundingRect() const
{
    return m_paintBounds;
}

void BoardAbstractWritingUnit::setPaintBounds(const QRectF &bounds)
{
    // Repaints the old area and the new one.
    prepareGeometryChange();
    m_paintBounds = bounds;
}

void BoardAbstractWritingUnit::outlineGrew(const QRectF &pieceBounds)
{
    if (!m_hasOutline) {
        m_outlineBounds = pieceBounds;
        m_hasOutline = true;
        setPaintBounds(rect());
        return;
    }
    // Unlike united(), a piece of no extent still counts.
    m_outlineBounds = QRectF(QPointF(qMin(m_outlineBounds.left(), pieceBounds.left()),
                                     qMin(m_outlineBounds.top(), pieceBounds.top())),
                             QPointF(qMax(m_outlineBounds.right(), pieceBounds.right()),
                                     qMax(m_outlineBounds.bottom(), pieceBounds.bottom())));
    const QRectF needed = rect();
    const bool fits =
        needed.left() >= m_paintBounds.left() && needed.top() >= m_paintBounds.top() &&
        needed.right() <= m_paintBounds.right() && needed.bottom() <= m_paintBounds.bottom();
    if (fits) {
        // The selection frame follows the whole outline.
        if (isSelected())
            update();
        else
            update(pieceBounds.marginsAdded(m_margins));
        return;
    }
    const qreal room = qMax(kMinGrowth, qMax(needed.width(), needed.height()) / 4);
    setPaintBounds(needed
                       .adjusted(needed.left() < m_paintBounds.left() ? -room : 0,
                                 needed.top() < m_paintBounds.top() ? -room : 0,
                                 needed.right() > m_paintBounds.right() ? room : 0,
                                 needed.bottom() > m_paintBounds.bottom() ? room : 0)
                       .united(m_paintBounds));
}

void BoardAbstractWritingUnit::outlineReplaced()
{
    const QPainterPath path = outline();
    m_outlineBounds = path.boundingRect();
    m_hasOutline = path.elementCount() > 0;
    m_picture.reset();
    setPaintBounds(rect());
}

QPainterPath BoardAbstractWritingUnit::shape() const
{
    return outline();
}

void BoardAbstractWritingUnit::draw(QPainter *painter)
{
    if (!painter)
        return;
    m_picture.paint(painter, outline(), m_pen);
    if (!isSelected())
        return;
    QPen selection(QColor(QStringLiteral("#2A3554")), 0, Qt::SolidLine, Qt::SquareCap,
                   Qt::BevelJoin);
    painter->setPen(selection);
    painter->drawRect(rect());
}

} // namespace LS
