#include "BoardWritingShelf.h"

namespace LS {

BoardWritingShelf::BoardWritingShelf(QGraphicsItem *layer) : QGraphicsItem(layer)
{
    setFlag(ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
}

QRectF BoardWritingShelf::boundingRect() const
{
    return QRectF();
}

void BoardWritingShelf::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

} // namespace LS
