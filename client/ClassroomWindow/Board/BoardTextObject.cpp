#include "BoardTextObject.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardStaticBoundingBox.h"
#include "ClassroomWindow/Board/BoardTextItem.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QScopedValueRollback>

namespace LS {

BoardTextObject::BoardTextObject(BoardObjectLayer *layer) : BoardStandardObject(false, layer)
{
    const BoardGlobalData *global = BoardGlobalData::getInstance();
    m_color = global->getTextColor();
    m_fontSize = global->getTextSize();
}

BoardTextItem *BoardTextObject::getTextItem()
{
    return textItem();
}

BoardTextItem *BoardTextObject::textItem()
{
    if (m_textItem)
        return m_textItem;
    prepareGeometryChange();
    m_textItem = new BoardTextItem(this);
    m_textItem->setColor(m_color);
    m_textItem->setFontSize(m_fontSize);
    if (!m_shown.isEmpty())
        m_textItem->setText(m_shown);
    // The item draws the text from now on.
    setFlag(ItemHasNoContents);
    m_lines.clear();
    connect(m_textItem, &BoardTextItem::canceled, this, &BoardTextObject::onTextItemCanceled);
    connect(m_textItem, &BoardTextItem::confirmed, this, &BoardTextObject::onTextItemConfirmed);
    connect(m_textItem, &BoardTextItem::textChanged, this, &BoardTextObject::onTextItemTextChanged);
    return m_textItem;
}

void BoardTextObject::changeShown()
{
    prepareGeometryChange();
    m_laidOut = false;
    update();
}

void BoardTextObject::layOut() const
{
    if (m_laidOut)
        return;
    m_laidOut = true;
    // As the text item's document lays it out: lines one font height apart inside the padding.
    m_font = BoardTextItem::boardFont(m_fontSize);
    m_lineHeight = QFontMetricsF(m_font).height();
    m_lines.clear();
    qreal width = 0;
    for (const QString &line : m_shown.split(QLatin1Char('\n'))) {
        QStaticText laidOut(line);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), m_font);
        width = qMax(width, laidOut.size().width());
        m_lines.append(laidOut);
    }
    const qreal padding = BoardTextItem::kPadding;
    m_size = QSizeF(width + 2 * padding, m_lines.size() * m_lineHeight + 2 * padding);
}

QString BoardTextObject::getText() const
{
    return m_textItem ? m_textItem->getText() : m_shown;
}

void BoardTextObject::setText(const QString &text)
{
    if (text.isEmpty()) {
        remove();
        return;
    }
    m_text = text;
    if (isEditing())
        return;
    if (m_textItem) {
        m_textItem->setText(text);
    } else if (m_shown != text.trimmed()) {
        m_shown = text.trimmed();
        changeShown();
    }
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
    else
        buildBoundingBox();
}

QColor BoardTextObject::getColor() const
{
    return m_textItem ? m_textItem->getColor() : m_color;
}

void BoardTextObject::setColor(const QColor &color)
{
    if (m_textItem) {
        m_textItem->setColor(color);
    } else if (m_color != color) {
        m_color = color;
        update();
    }
}

int BoardTextObject::getFontSize() const
{
    return m_textItem ? m_textItem->getFontSize() : m_fontSize;
}

void BoardTextObject::setFontSize(int pixelSize)
{
    if (m_textItem) {
        m_textItem->setFontSize(pixelSize);
    } else if (m_fontSize != pixelSize) {
        m_fontSize = pixelSize;
        changeShown();
    }
}

void BoardTextObject::setEditing(bool editing)
{
    if (!editing && !m_textItem)
        return;
    textItem()->setEditing(editing);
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
    if (m_textItem)
        return m_textItem->boundingRect();
    layOut();
    return QRectF(QPointF(), m_size);
}

void BoardTextObject::draw(QPainter *painter)
{
    if (m_textItem)
        return;
    layOut();
    painter->setFont(m_font);
    painter->setPen(m_color);
    QPointF at(BoardTextItem::kPadding, BoardTextItem::kPadding);
    for (const QStaticText &line : qAsConst(m_lines)) {
        painter->drawStaticText(at, line);
        at.ry() += m_lineHeight;
    }
}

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
    const qreal padding = m_textItem ? m_textItem->getPadding() : BoardTextItem::kPadding;
    return BoardStandardObject::getPosition() + QPointF(padding, padding);
}

void BoardTextObject::setPosition(const QPointF &position)
{
    const qreal padding = m_textItem ? m_textItem->getPadding() : BoardTextItem::kPadding;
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
    if (event) {
        const QSizeF size = transformFromScaled(textItem()->getSize());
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
    if (!m_textItem)
        return;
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
