/*
 * Shows a sticker by colouring an SVG resource once and rendering it at the current size. setStyle
 * must succeed before setSize has an effect, and the first effective setSize also builds the
 * bounding box. After that the size flows both ways: setSize updates the box, and dragging the box
 * updates the sticker.
 */
#include "BoardStickerObject.h"

#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardRectangularBoundingBox.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QSvgRenderer>

namespace LS {
namespace {

struct StickerPicture
{
    QString path;
    // The attribute of the "main" group that takes the sticker's colour.
    QString attribute;
};

StickerPicture pictureOf(int type)
{
    static const QHash<int, StickerPicture> pictures = {
        {BoardStickerObject::Star, {QStringLiteral(":/Sticker/Star.svg"), QStringLiteral("fill")}},
        {BoardStickerObject::Heart,
         {QStringLiteral(":/Sticker/Heart.svg"), QStringLiteral("fill")}},
        {BoardStickerObject::Cloud,
         {QStringLiteral(":/Sticker/Cloud.svg"), QStringLiteral("stroke")}},
    };
    // An unknown type yields an empty path, which setStyle takes as no picture.
    return pictures.value(type);
}

} // namespace

BoardStickerObject::BoardStickerObject(BoardObjectLayer *layer) : BoardStandardObject(false, layer)
{
}

BoardStickerObject::BoardStickerObject(StickerType type,
                                       const QColor &color,
                                       BoardObjectLayer *layer)
    : BoardStandardObject(false, layer)
{
    setStyle(type, color);
}

void BoardStickerObject::setStyle(int type, const QColor &color)
{
    if (m_renderer || type == m_type || color == m_color)
        return;
    // Type and colour are kept even if the picture cannot be built below; hasPicture() tells the
    // difference. Since m_renderer then stays null, a later call may try again.
    m_type = type;
    m_color = color;
    const StickerPicture picture = pictureOf(type);
    QFile file(picture.path);
    if (picture.path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QDomDocument document;
    if (!document.setContent(&file))
        return;
    const QDomNodeList groups = document.elementsByTagName(QStringLiteral("g"));
    if (groups.isEmpty())
        return;
    // The picture must have the "main" element as the first child of its first group. A missing
    // child gives a null element, whose id is empty, and fails the test below.
    QDomElement main = groups.at(0).firstChildElement();
    if (main.attribute(QStringLiteral("id")) != QLatin1String("main"))
        return;
    // QDomElement refers to the document's own node, so this changes what toByteArray writes.
    // name() gives #rrggbb, which drops the colour's alpha.
    main.setAttribute(picture.attribute, color.name());
    m_renderer = new QSvgRenderer(document.toByteArray(1), this);
}

void BoardStickerObject::setSize(const QSizeF &size)
{
    // Qt must hear of the change before m_size, and with it rect(), takes a new value.
    prepareGeometryChange();
    if (!m_renderer)
        return;
    // Expanding means that neither side falls short of the request: a 40 by 30 picture asked to
    // fill 100 by 90 in layer units becomes 120 by 90.
    m_size = QSizeF(m_renderer->defaultSize())
                 .scaled(transformToScaled(size), Qt::KeepAspectRatioByExpanding);
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
    else
        buildBoundingBox();
}

QSizeF BoardStickerObject::getSize() const
{
    return transformFromScaled(m_size);
}

bool BoardStickerObject::isRemovable() const
{
    return isEditable();
}

QRectF BoardStickerObject::rect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void BoardStickerObject::draw(QPainter *painter)
{
    if (painter && m_renderer)
        m_renderer->render(painter, rect());
}

BoardBoundingBox *BoardStickerObject::createBoundingBox()
{
    if (BoardBoundingBox *box = getBoundingBox())
        return box;
    auto *box = new BoardRectangularBoundingBox(BoardRectangularBoundingBox::Four, this);
    connect(box, &BoardBoundingBox::resized, this, &BoardStickerObject::onBoundingBoxResized);
    // Emitted while the frame is dragged, so the sticker follows at once and nothing is left to do
    // in onBoundingBoxResized.
    connect(box, &BoardBoundingBox::resizing, this, &BoardStickerObject::onBoundingBoxResizing);
    return box;
}

void BoardStickerObject::onBoundingBoxResized() {}

void BoardStickerObject::onBoundingBoxResizing()
{
    prepareGeometryChange();
    // Here the box leads and the sticker copies its size, so synchronize() is not called back on
    // it.
    if (auto *box = qobject_cast<BoardRectangularBoundingBox *>(getBoundingBox()))
        m_size = box->getRect().size();
}

} // namespace LS
