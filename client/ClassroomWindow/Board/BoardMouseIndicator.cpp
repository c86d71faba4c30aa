/*
 * Paints the pointer picture from the board's global resources at the item's origin, within bounds
 * that reach 50 pixels past the picture on each side; a null painter draws nothing.
 */
#include "BoardMouseIndicator.h"

#include "ClassroomWindow/Board/BoardGlobalResource.h"

#include <QPainter>

namespace LS {
namespace {

const qreal kMargin = 50;

} // namespace

BoardMouseIndicator::BoardMouseIndicator(BoardLayer *layer)
    : BoardLayerObject(false, layer)
    , m_pixmap(BoardGlobalResource::getInstance()->getPixmapResource(BoardGlobalResource::Pointer))
{
}

QRectF BoardMouseIndicator::rect() const
{
    return QRectF(m_pixmap.rect()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void BoardMouseIndicator::draw(QPainter *painter)
{
    if (painter)
        painter->drawPixmap(0, 0, m_pixmap);
}

} // namespace LS
