/*
 * Translates colours and widths between their local values and the small codes that travel, and
 * keeps drag positions within the visible part of a view. The lookups do not fail: a value without
 * an entry falls back to black or 0.
 */
#include "BoardGlobal.h"

#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHash>
#include <QScrollBar>

#include <cmath>
#include <utility>

namespace LS {
namespace {

const std::pair<BoardColor, QRgb> kColorTable[] = {
    {BoardColorBlack, 0xFF000000}, {BoardColorRed, 0xFFEC3450},   {BoardColorBlue, 0xFF3381FF},
    {BoardColorDark, 0xFF1D1E20},  {BoardColorGreen, 0xFF48BD32}, {BoardColorPurple, 0xFFA429CA},
};

const QHash<int, QRgb> &colorByCode()
{
    // Built on the first call and kept; both hashes come from kColorTable, so the two directions
    // cannot disagree.
    static const QHash<int, QRgb> table = [] {
        QHash<int, QRgb> hash;
        for (const auto &entry : kColorTable)
            hash.insert(entry.first, entry.second);
        return hash;
    }();
    return table;
}

const QHash<QRgb, BoardColor> &codeByColor()
{
    static const QHash<QRgb, BoardColor> table = [] {
        QHash<QRgb, BoardColor> hash;
        for (const auto &entry : kColorTable)
            hash.insert(entry.second, entry.first);
        return hash;
    }();
    return table;
}

const std::pair<int, int> kWidthTable[] = {{2, 1}, {4, 2}, {8, 3}, {14, 4}};

} // namespace

QColor castToColor(int code)
{
    return QColor::fromRgba(colorByCode().value(code, colorByCode().value(BoardColorBlack)));
}

BoardColor castFromColor(const QColor &color)
{
    return codeByColor().value(color.rgba(), BoardColorBlack);
}

int castToStandard(int width)
{
    for (const auto &entry : kWidthTable) {
        if (entry.first == width)
            return entry.second;
    }
    return 0;
}

int castFromStandard(int code)
{
    for (const auto &entry : kWidthTable) {
        if (entry.second == code)
            return entry.first;
    }
    return 0;
}

qint8 penWidthToSend(double width)
{
    const double steps = std::trunc(width * 12.5);
    // NaN and infinity stop here, since converting them to an integer is undefined.
    if (!std::isfinite(steps))
        return 0;
    // Only the low byte travels; fmod keeps the value in range before the conversion.
    const auto low = static_cast<qint64>(std::fmod(steps, 256.0));
    // Width 4 gives 50 and reads back as 4.0. From 128 steps on the sign flips: width 12 gives
    // 150, travels as -106 and reads back as -8.48.
    return static_cast<qint8>(static_cast<quint8>(low & 0xFF));
}

double penDataWidthToReal(qint8 value)
{
    return value * 2.0 / 25.0;
}

QPointF trimScenePosition(const QWidget *widget, const QPointF &position)
{
    // Mouse events name the viewport as their widget, so the view is its parent.
    const auto *view =
        widget ? qobject_cast<const QGraphicsView *>(widget->parentWidget()) : nullptr;
    if (!view)
        return position;
    const QScrollBar *vertical = view->verticalScrollBar();
    const QScrollBar *horizontal = view->horizontalScrollBar();
    // Scroll values serve directly as scene coordinates, which presumes an unscaled view whose
    // scene starts at 0,0. Scrolled down by 300 with a height of 600, y is kept between 310 and
    // 890.
    const qreal top = 10 + (vertical ? vertical->value() : 0);
    const qreal left = 10 + (horizontal ? horizontal->value() : 0);
    const qreal right = left + view->geometry().width() - 20;
    const qreal bottom = top + view->geometry().height() - 20;
    QPointF point = position;
    if (point.y() < top)
        point.setY(top);
    if (point.x() < left)
        point.setX(left);
    if (point.x() > right)
        point.setX(right);
    if (point.y() > bottom)
        point.setY(bottom);
    return point;
}

QGraphicsSceneMouseEvent *trimMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return event;
    // Both positions are trimmed, so a move worked out from their difference stays consistent at
    // the edge.
    event->setScenePos(trimScenePosition(event->widget(), event->scenePos()));
    event->setLastScenePos(trimScenePosition(event->widget(), event->lastScenePos()));
    return event;
}

} // namespace LS
