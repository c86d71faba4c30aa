#include "BoardWritingShelf.h"

namespace LS {

namespace {

// Far outside any board: the pages lie at positive coordinates, a few screens wide.
const QRectF kNowhere(-1.0e6, -1.0e6, 1, 1);

} // namespace

BoardWritingShelf::BoardWritingShelf(QGraphicsItem *layer) : QGraphicsItem(layer)
{
    setFlag(ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
}

void BoardWritingShelf::settle(const QRectF &strokesArea)
{
    m_strokesArea = strokesArea;
    if (m_settled)
        return;
    prepareGeometryChange();
    m_settled = true;
    // The scene skips what an item holds only when the item itself has contents and lies
    // outside what is painted or looked for.
    setFlag(ItemHasNoContents, false);
    setFlag(ItemContainsChildrenInShape, true);
}

void BoardWritingShelf::unsettle()
{
    if (!m_settled)
        return;
    prepareGeometryChange();
    m_settled = false;
    m_strokesArea = QRectF();
    setFlag(ItemContainsChildrenInShape, false);
    setFlag(ItemHasNoContents, true);
}

QRectF BoardWritingShelf::boundingRect() const
{
    return m_settled ? kNowhere : QRectF();
}

void BoardWritingShelf::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

} // namespace LS
