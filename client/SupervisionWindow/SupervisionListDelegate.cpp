/*
 * Paints the tiles of the supervision list and turns mouse events over them into hover and click
 * signals. Video frames come in through updateUserImage and are stored under user and room;
 * painting reads the same two ids from the model, so a picture stays with its class even if the
 * class moves to another row. The functions that change pictures, hover or selection only store
 * the new state. None of them asks for a repaint, which is up to their callers.
 */
#include "SupervisionListDelegate.h"

#include "SupervisionListModel.h"
#include "SupervisionListView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace LS {
namespace {

const QColor kNameShadow(107, 107, 107);
// An alpha of 50 out of 255 lays a white veil of about 20 percent over the picture.
const QColor kHover(255, 255, 255, 50);
const QColor kBorder(51, 129, 255);
const int kNamePixelSize = 14;
const int kNameWidth = 88;

// Stretches to the tile size without keeping the proportions. The constructor does this once for
// both stock pictures, so painting need not scale them.
QPixmap tilePicture(const QString &path)
{
    return QPixmap(path).scaled(SupervisionListView::itemSize(), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
}

bool isLive(const QModelIndex &index)
{
    return index.data(SupervisionListModel::LiveRole).toBool();
}

} // namespace

// The order by which pictures are looked up: room first, then user. User 5 in room 1 comes before
// user 2 in room 2. Both ids must count, or two users in one room would share a picture.
bool SupervisionListDelegate::ImageKey::operator<(const ImageKey &other) const
{
    if (roomId != other.roomId)
        return roomId < other.roomId;
    return uid < other.uid;
}

SupervisionListDelegate::SupervisionListDelegate(SupervisionListView *view,
                                                 SupervisionListModel *model)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_model(model)
    , m_emptyTile(tilePicture(QStringLiteral(":/Image/Supervision/bg_default.png")))
    , m_noPicture(tilePicture(QStringLiteral(":/Image/Camera/bg_leave_bg.png")))
{
}

QSize SupervisionListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return SupervisionListView::itemSize();
}

void SupervisionListDelegate::paint(QPainter *painter,
                                    const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // Pen, brush and font set for one tile must not carry over to whatever the painter draws next.
    painter->save();
    if (isLive(index))
        paintLiveTile(painter, option.rect, index);
    else
        painter->drawPixmap(option.rect.topLeft(), m_emptyTile);
    painter->restore();
    // The tile draws its own hover and border; the style's highlights would cover the
    // picture.
    QStyleOptionViewItem plain(option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    QStyledItemDelegate::paint(painter, plain, index);
}

void SupervisionListDelegate::paintLiveTile(QPainter *painter,
                                            const QRect &tile,
                                            const QModelIndex &index) const
{
    const int x = tile.x();
    const int y = tile.y();
    const ImageKey key{index.data(SupervisionListModel::HostUidRole).toUInt(),
                       index.data(SupervisionListModel::RoomIdRole).toUInt()};
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const auto picture = m_images.constFind(key);
    // A frame is drawn at its own size from the tile's corner, without scaling, so it has to
    // arrive in tile size.
    if (picture != m_images.constEnd())
        painter->drawImage(tile.topLeft(), picture.value());
    else
        painter->drawPixmap(tile.topLeft(), m_noPicture);

    const QString name = index.data(SupervisionListModel::NickNameRole).toString();
    if (!name.isEmpty()) {
        QFont font = QApplication::font();
        font.setPixelSize(kNamePixelSize);
        painter->setFont(font);
        const QString shown = painter->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth);
        // A grey copy one pixel lower is the text's shadow.
        painter->setPen(kNameShadow);
        painter->drawText(QRect(QPoint(x + 8, y + 96), QPoint(x + 96, y + 122)), Qt::AlignLeft,
                          shown);
        // A QRect made from two corners includes both: x + 8 to x + 95 is 88 pixels, exactly the
        // kNameWidth to which the name was shortened.
        painter->setPen(Qt::white);
        painter->drawText(QRect(QPoint(x + 8, y + 95), QPoint(x + 95, y + 122)), Qt::AlignLeft,
                          shown);
    }
    if (m_hovered.isValid() && m_hovered == index) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(kHover);
        painter->drawRect(tile);
    }
    // Drawn last, so that neither the picture nor the hover veil covers the border.
    if (m_selected.isValid() && m_selected == index) {
        painter->setPen(QPen(kBorder, 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(tile);
    }
}

bool SupervisionListDelegate::editorEvent(QEvent *event,
                                          QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    // The second press of a double-click comes as a double-click: it counts as a press too, so
    // that it brings forward the class its first press opened.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool mouse = event->type() == QEvent::MouseMove || press;
    // The type test has to come first, since the cast is valid only for mouse events.
    if (mouse && option.rect.contains(static_cast<QMouseEvent *>(event)->pos())) {
        if (event->type() == QEvent::MouseMove) {
            // Sent before m_hovered is overwritten, because receivers need the tile being left. On
            // the first move over the list that index is still invalid.
            if (m_hovered != index)
                emit mouseLeaveIndex(m_hovered);
            m_view->setCursor(isLive(index) ? Qt::PointingHandCursor : Qt::ArrowCursor);
            m_hovered = index;
        } else if (isLive(index)) {
            emit indexClicked(index);
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// A newer frame for the same user and room replaces the older one.
void SupervisionListDelegate::updateUserImage(uint uid, uint roomId, const QImage &image)
{
    m_images.insert(ImageKey{uid, roomId}, image);
}

// Returns true only if a picture was stored, so a caller can tell whether the tile changes.
bool SupervisionListDelegate::removeUserImage(uint uid, uint roomId)
{
    return m_images.remove(ImageKey{uid, roomId}) > 0;
}

bool SupervisionListDelegate::hasUserImage(uint uid, uint roomId) const
{
    return m_images.contains(ImageKey{uid, roomId});
}

// An invalid index takes the border away, since painting checks for validity first.
void SupervisionListDelegate::setSelectedIndex(const QModelIndex &index)
{
    m_selected = index;
}

// Once the mouse is outside the view no further move arrives to change the hover, so without this
// reset the last tile would keep its veil.
void SupervisionListDelegate::onMouseLeaveParent()
{
    m_hovered = QPersistentModelIndex();
}

} // namespace LS
