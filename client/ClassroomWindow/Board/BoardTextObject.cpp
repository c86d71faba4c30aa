#include "BoardTextObject.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardStaticBoundingBox.h"
#include "ClassroomWindow/Board/BoardTextItem.h"

#include <QCache>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QInputMethod>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextLayout>
#include <QtMath>

#include <cmath>
#include <limits>
#include <memory>

namespace LS {
namespace {

// A font of the board's texts with its line height, looked up once for each size.
struct SizedFont
{
    QFont font;
    qreal lineHeight = 0;
};

SizedFont sizedFont(int pixelSize)
{
    static QHash<int, SizedFont> fonts;
    const auto known = fonts.constFind(pixelSize);
    if (known != fonts.constEnd())
        return *known;
    // Sizes come from the room: only a few are kept.
    if (fonts.size() >= 32)
        fonts.clear();
    SizedFont sized;
    sized.font = BoardTextItem::boardFont(pixelSize);
    sized.lineHeight = QFontMetricsF(sized.font).height();
    fonts.insert(pixelSize, sized);
    return sized;
}

// The width of a line as QStaticText lays it out for drawing, measured without a painter.
qreal lineWidth(const QString &line, const QFont &font)
{
    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine laidOut = layout.createLine();
    if (laidOut.isValid()) {
        laidOut.setLeadingIncluded(true);
        // Unbounded: the line is never wrapped.
        laidOut.setLineWidth(std::numeric_limits<int>::max() / 256);
    }
    layout.endLayout();
    return layout.boundingRect().width();
}

// A text's lines drawn at the scale and the place within a device pixel of the paint that
// made it.
struct TextPicture
{
    // Of the part the lines' ink covers, which lies at `at` on the device from the pixel the
    // text's origin falls in.
    QImage image;
    QPoint at;
    QTransform paint;
};

// The part of a picture that its ink covers.
QRect inkOf(const QImage &image)
{
    int left = image.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// What the pictures of all texts may hold together; the least recently shown go first.
const int kPictureBudgetBytes = 16 << 20;
// A text larger than this on its device is drawn each time.
const int kLargestPictureBytes = 2 << 20;

QCache<const BoardTextObject *, TextPicture> &pictures()
{
    static QCache<const BoardTextObject *, TextPicture> cache(kPictureBudgetBytes);
    return cache;
}

} // namespace

BoardTextObject::BoardTextObject(BoardObjectLayer *layer) : BoardStandardObject(false, layer)
{
    const BoardGlobalData *global = BoardGlobalData::getInstance();
    m_color = global->getTextColor();
    m_fontSize = global->getTextSize();
}

BoardTextObject::~BoardTextObject()
{
    pictures().remove(this);
}

qint64 BoardTextObject::picturesBytes()
{
    return pictures().totalCost();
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
    changePicture();
    connect(m_textItem, &BoardTextItem::canceled, this, &BoardTextObject::onTextItemCanceled);
    connect(m_textItem, &BoardTextItem::confirmed, this, &BoardTextObject::onTextItemConfirmed);
    connect(m_textItem, &BoardTextItem::textChanged, this, &BoardTextObject::onTextItemTextChanged);
    return m_textItem;
}

void BoardTextObject::changeShown()
{
    prepareGeometryChange();
    m_laidOut = false;
    m_lines.clear();
    changePicture();
    update();
    placeAnew();
}

void BoardTextObject::placeAnew()
{
    auto *layer = qobject_cast<BoardObjectLayer *>(getLayer());
    if (!layer)
        return;
    if (m_outsideShownArea) {
        followShownArea(layer->shownArea(), false);
        return;
    }
    if (m_drawn || m_followPending)
        return;
    m_followPending = true;
    layer->followLater(this);
}

void BoardTextObject::followShownArea(const QRectF &area, bool mayLeave)
{
    m_followPending = false;
    if (area.isNull())
        return;
    // With a margin for what antialiasing adds around the box.
    const bool outside = !mapRectToParent(rect()).intersects(area.adjusted(-4, -4, 4, 4));
    if (outside == m_outsideShownArea || (outside && m_drawn && !mayLeave))
        return;
    m_outsideShownArea = outside;
    if (outside)
        m_drawn = false;
    setFlag(ItemHasNoContents, m_textItem || outside);
    if (!outside)
        update();
}

void BoardTextObject::changePicture()
{
    m_changedSincePaint = true;
    pictures().remove(this);
}

void BoardTextObject::layOut() const
{
    if (m_laidOut)
        return;
    m_laidOut = true;
    // As the text item's document lays it out: lines one font height apart inside the padding.
    const SizedFont sized = sizedFont(m_fontSize);
    m_font = sized.font;
    m_lineHeight = sized.lineHeight;
    qreal width = 0;
    int lines = 0;
    for (const QString &line : m_shown.split(QLatin1Char('\n'))) {
        width = qMax(width, lineWidth(line, m_font));
        ++lines;
    }
    const qreal padding = BoardTextItem::kPadding;
    m_size = QSizeF(width + 2 * padding, lines * m_lineHeight + 2 * padding);
}

void BoardTextObject::layOutLines()
{
    if (!m_lines.isEmpty())
        return;
    // Each line is laid out for the painter's scale when it is first drawn.
    for (const QString &line : m_shown.split(QLatin1Char('\n'))) {
        QStaticText laidOut(line);
        laidOut.setTextFormat(Qt::PlainText);
        m_lines.append(laidOut);
    }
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
        changePicture();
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
    m_drawn = true;
    layOut();
    if (!drawPicture(painter))
        drawLines(painter);
}

void BoardTextObject::drawLines(QPainter *painter)
{
    layOutLines();
    painter->setFont(m_font);
    painter->setPen(m_color);
    QPointF at(BoardTextItem::kPadding, BoardTextItem::kPadding);
    for (const QStaticText &line : qAsConst(m_lines)) {
        painter->drawStaticText(at, line);
        at.ry() += m_lineHeight;
    }
}

bool BoardTextObject::drawPicture(QPainter *painter)
{
    const QTransform device = painter->deviceTransform();
    // Pictures stand for upright texts only.
    if (device.type() > QTransform::TxScale || device.m11() <= 0 ||
        !qFuzzyCompare(device.m11(), device.m22())) {
        changePicture();
        return false;
    }
    // The glyphs fall on the device's pixels as the origin's place within a pixel has them:
    // a picture drawn at that place and shown on whole pixels shows them the same.
    const QPointF origin = device.map(QPointF());
    const QPointF pixel(std::floor(origin.x()), std::floor(origin.y()));
    const QTransform paint(device.m11(), 0, 0, device.m22(), origin.x() - pixel.x(),
                           origin.y() - pixel.y());
    const bool again = !m_changedSincePaint && paint == m_lastPaint;
    m_lastPaint = paint;
    m_changedSincePaint = false;
    TextPicture *picture = pictures().object(this);
    if (picture && picture->paint != paint) {
        pictures().remove(this);
        picture = nullptr;
    }
    // A text drawn once as it is gets its picture when it is painted again unchanged: one that
    // changes at every paint would only pay for pictures never shown twice.
    if (!picture && !again)
        return false;
    if (!picture) {
        const QSize pixels(qCeil(paint.dx() + m_size.width() * paint.m11()),
                           qCeil(paint.dy() + m_size.height() * paint.m22()));
        if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() * 4 > kLargestPictureBytes)
            return false;
        QImage whole(pixels, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QPainter onto(&whole);
            onto.setRenderHints(painter->renderHints());
            onto.setTransform(paint);
            drawLines(&onto);
        }
        // Only what has ink is shown again: the padding would cost as much to blend.
        const QRect ink = inkOf(whole);
        auto made = std::make_unique<TextPicture>();
        made->paint = paint;
        made->at = ink.topLeft();
        made->image = whole.copy(ink);
        picture = made.get();
        const int bytes = int(qMax(qsizetype(1), made->image.sizeInBytes()));
        if (!pictures().insert(this, made.release(), bytes))
            return false;
    }
    if (picture->image.isNull())
        return true;
    // In the device's pixels, from the pixel the text's origin falls in.
    painter->save();
    painter->setWorldTransform(QTransform::fromTranslate(pixel.x(), pixel.y()) * device.inverted() *
                               painter->worldTransform());
    painter->drawImage(picture->at, picture->image);
    painter->restore();
    return true;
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
    placeAnew();
}

void BoardTextObject::objectPositionChanged(const QPointF &position)
{
    BoardStandardObject::objectPositionChanged(position);
    placeAnew();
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
