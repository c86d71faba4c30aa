#include "BoardTextObject.h"

#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardStaticBoundingBox.h"
#include "ClassroomWindow/Board/BoardTextItem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QScopedValueRollback>

namespace LS {

BoardTextObject::BoardTextObject(BoardObjectLayer *layer)
    : BoardStandardObject(false, layer), m_textItem(new BoardTextItem(this))
{
    init();
}

void BoardTextObject::init()
{
    setFlag(ItemHasNoContents);
    connect(m_textItem, &BoardTextItem::canceled, this, &BoardTextObject::onTextItemCanceled);
    connect(m_textItem, &BoardTextItem::confirmed, this, &BoardTextObject::onTextItemConfirmed);
    connect(m_textItem, &BoardTextItem::textChanged, this, &BoardTextObject::onTextItemTextChanged);
}

QString BoardTextObject::getText() const
{
    return m_textItem ? m_textItem->getText() : QString();
}

void BoardTextObject::setText(const QString &text)
{
    if (text.isEmpty()) {
        remove();
        return;
    }
    m_text = text;
    if (!m_textItem || isEditing())
        return;
    m_textItem->setText(text);
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
    else
        buildBoundingBox();
}

QColor BoardTextObject::getColor() const
{
    return m_textItem ? m_textItem->getColor() : QColor();
}

void BoardTextObject::setColor(const QColor &color)
{
    if (m_textItem)
        m_textItem->setColor(color);
}

int BoardTextObject::getFontSize() const
{
    return m_textItem ? m_textItem->getFontSize() : 0;
}

void BoardTextObject::setFontSize(int pixelSize)
{
    if (m_textItem)
        m_textItem->setFontSize(pixelSize);
}

void BoardTextObject::setEditing(bool editing)
{
    if (!m_textItem)
        return;
    m_textItem->setEditing(editing);
    BoardBoundingBox *box = getBoundingBox();
    if (!box)
        return;
    if (editing)
        box->setCursor(Qt::IBeamCursor);
    else
        box->unsetCursor();
}

QRectF BoardTextObject::rect() const
{
    return m_textItem ? m_textItem->boundingRect() : QRectF();
}

void BoardTextObject::draw(QPainter *) {}

bool BoardTextObject::isRemovable() const
{
    return isEditable();
}

bool BoardTextObject::isEditing() const
{
    return m_textItem && m_textItem->isEditing();
}

QPointF BoardTextObject::getPosition() const
{
    const qreal padding = m_textItem ? m_textItem->getPadding() : 0;
    return BoardStandardObject::getPosition() + QPointF(padding, padding);
}

void BoardTextObject::setPosition(const QPointF &position)
{
    if (!m_textItem)
        return;
    const qreal padding = m_textItem->getPadding();
    BoardStandardObject::setPosition(position - QPointF(padding, padding));
}

BoardBoundingBox *BoardTextObject::createBoundingBox()
{
    if (BoardBoundingBox *box = getBoundingBox())
        return box;
    return new BoardStaticBoundingBox(this);
}

void BoardTextObject::handleMouseMoveEvent(QGraphicsSceneMouseEvent *) {}

void BoardTextObject::handleMouseReleaseEvent(QGraphicsSceneMouseEvent *) {}

void BoardTextObject::handleMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_textItem && event) {
        const QSizeF size = transformFromScaled(m_textItem->getSize());
        const QPointF click = event->scenePos();
        setPos(transformToScaled(
            QPointF(click.x() - size.width() / 2 + 1, click.y() - size.height() / 2)));
    }
    buildBoundingBox();
    setEditing(true);
    setSelected(true);
}

void BoardTextObject::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *)
{
    setEditing(true);
}

void BoardTextObject::handleRemovedFromSceneEvent(QGraphicsScene *)
{
    // Whatever takes the text away (the room, a clear, an emptied edit) takes its focus
    // too; that is no confirmation.
    if (isEditing())
        endEditingUnconfirmed();
}

void BoardTextObject::abandonEditing()
{
    if (isEditing())
        onTextItemCanceled();
}

void BoardTextObject::endEditing()
{
    m_textItem->setEditing(false);
    if (BoardBoundingBox *box = getBoundingBox())
        box->unsetCursor();
}

void BoardTextObject::endEditingUnconfirmed()
{
    const QScopedValueRollback<bool> unconfirmed(m_unconfirmed, true);
    endEditing();
}

void BoardTextObject::onTextItemConfirmed()
{
    if (m_textItem && !m_unconfirmed) {
        const QString text = m_textItem->getText();
        if (!text.isEmpty()) {
            // Confirmed before it is announced: the record carries the confirmed text.
            const QString previous = m_text;
            m_text = text;
            if (previous.isEmpty())
                emit created();
            else if (previous != text)
                emit modified();
            endEditing();
            m_textItem->setText(text);
        } else {
            remove();
            if (!m_text.isEmpty())
                emit modified();
        }
    }
    QGuiApplication::inputMethod()->reset();
}

void BoardTextObject::onTextItemCanceled()
{
    if (m_textItem) {
        const QScopedValueRollback<bool> unconfirmed(m_unconfirmed, true);
        if (!m_text.isEmpty())
            m_textItem->setText(m_text);
        else
            remove();
        endEditing();
    }
    QGuiApplication::inputMethod()->reset();
}

void BoardTextObject::onTextItemTextChanged()
{
    // The frame follows the text as it grows or shrinks.
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
}

} // namespace LS
