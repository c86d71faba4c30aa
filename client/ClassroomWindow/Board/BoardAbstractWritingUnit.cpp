#include "BoardAbstractWritingUnit.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"

#include <QDebug>
#include <QPainter>

namespace LS {
namespace {

// Layer units of room a growing stroke takes at least.
const qreal kMinGrowth = 16;

// A negative width, which a peer can send, draws as none: one device pixel.
double inkWidth(double width)
{
    return width > 0 ? width : 0;
}

QMarginsF halfOf(double width)
{
    return QMarginsF(width / 2, width / 2, width / 2, width / 2);
}

} // namespace

BoardAbstractWritingUnit::BoardAbstractWritingUnit(double width,
                                                   const QColor &color,
                                                   unsigned int unitId,
                                                   unsigned int userId,
                                                   BoardWritingLayer *layer)
    : BoardLayerObject(true, layer)
    , m_pen(QBrush(color), inkWidth(width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
    , m_margins(halfOf(inkWidth(width)))
    , m_writingLayer(layer)
    , m_unitId(unitId)
    , m_userId(userId)
{
    if (BoardGlobalData::getInstance()->isEditable(static_cast<int>(userId)))
        setFlag(ItemIsSelectable);
    // A picture the helpers drew shows at the next paint.
    m_picture.setOnReady([this] { update(); });
}

void BoardAbstractWritingUnit::setPenWidth(double width)
{
    width = inkWidth(width);
    if (m_pen.widthF() == width)
        return;
    changed();
    const int at = m_hasOutline ? outline().elementCount() : 0;
    if (at == 0) {
        m_pen.setWidthF(width);
        m_margins = halfOf(width);
        return;
    }
    // A smart pen's width follows the pressure: the stroke keeps the widths of its pieces,
    // and its picture goes on growing.
    if (m_widths.isEmpty())
        m_widths.append({0, m_pen.widthF()});
    if (m_widths.last().from == at)
        m_widths.removeLast();
    if (m_widths.last().width != width)
        m_widths.append({at, width});
    m_pen.setWidthF(width);
    if (width / 2 > m_margins.left()) {
        m_margins = halfOf(width);
        fitPaintBounds();
    }
}

bool BoardAbstractWritingUnit::acceptsSegment()
{
    if (m_segments < kMaxSegments)
        return true;
    if (!m_dropsSegments) {
        m_dropsSegments = true;
        qWarning() << "stroke" << m_unitId << "of" << m_userId << "reached" << kMaxSegments
                   << "segments: its further segments are dropped";
    }
    return false;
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

bool BoardAbstractWritingUnit::drawPictureOnto(QPainter &painter,
                                               const QTransform &key,
                                               const QPoint &origin) const
{
    return m_hasOutline && m_picture.drawOnto(painter, key, origin, outline().elementCount());
}

void BoardAbstractWritingUnit::setBaked(bool baked)
{
    if (m_baked == baked)
        return;
    m_baked = baked;
    if (baked)
        m_picture.reset();
    // A selected stroke still draws its frame.
    setFlag(ItemHasNoContents, baked && !isSelected());
    if (!baked)
        update();
}

void BoardAbstractWritingUnit::changed()
{
    if (m_writingLayer)
        m_writingLayer->strokeChanged(this);
}

QVariant BoardAbstractWritingUnit::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemSelectedHasChanged:
        // A selected stroke draws its frame itself: its shelf must not hide it from the scene.
        if (m_writingLayer)
            m_writingLayer->strokeSelected(this, value.toBool());
        if (m_baked) {
            setFlag(ItemHasNoContents, !value.toBool());
            update();
        }
        break;
    case ItemVisibleHasChanged:
    case ItemOpacityHasChanged:
        if (m_writingLayer)
            m_writingLayer->strokeShownAnew(this);
        break;
    default:
        break;
    }
    return BoardLayerObject::itemChange(change, value);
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

bool BoardAbstractWritingUnit::fitPaintBounds()
{
    const QRectF needed = rect();
    const bool fits =
        needed.left() >= m_paintBounds.left() && needed.top() >= m_paintBounds.top() &&
        needed.right() <= m_paintBounds.right() && needed.bottom() <= m_paintBounds.bottom();
    if (fits)
        return false;
    const qreal room = qMax(kMinGrowth, qMax(needed.width(), needed.height()) / 4);
    setPaintBounds(needed
                       .adjusted(needed.left() < m_paintBounds.left() ? -room : 0,
                                 needed.top() < m_paintBounds.top() ? -room : 0,
                                 needed.right() > m_paintBounds.right() ? room : 0,
                                 needed.bottom() > m_paintBounds.bottom() ? room : 0)
                       .united(m_paintBounds));
    return true;
}

void BoardAbstractWritingUnit::outlineGrew(const QRectF &pieceBounds)
{
    changed();
    ++m_segments;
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
    if (fitPaintBounds())
        return;
    // The selection frame follows the whole outline.
    if (isSelected())
        update();
    else
        update(pieceBounds.marginsAdded(m_margins));
}

void BoardAbstractWritingUnit::outlineReplaced()
{
    const QPainterPath path = outline();
    m_outlineBounds = path.boundingRect();
    m_hasOutline = path.elementCount() > 0;
    m_widths.clear();
    m_margins = halfOf(m_pen.widthF());
    m_segments = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::ElementType type = path.elementAt(i).type;
        m_segments += type == QPainterPath::LineToElement || type == QPainterPath::CurveToElement;
    }
    m_picture.reset();
    setPaintBounds(rect());
    changed();
}

QPainterPath BoardAbstractWritingUnit::shape() const
{
    return outline();
}

void BoardAbstractWritingUnit::draw(QPainter *painter)
{
    if (!painter)
        return;
    if (!m_baked)
        m_picture.paint(painter, outline(), m_pen, m_widths);
    if (!isSelected())
        return;
    QPen selection(QColor(QStringLiteral("#2A3554")), 0, Qt::SolidLine, Qt::SquareCap,
                   Qt::BevelJoin);
    painter->setPen(selection);
    painter->drawRect(rect());
}

} // namespace LS
