/*
 * Frames a widget with a shadow put together from eight images, four corners and four edges, each
 * scaled to its place. The drawing routine is static and takes the box size and shadow width as
 * arguments, so other widgets can use it too. On paint the shadow goes down first, then a white
 * box over the middle; the layout margins keep the content frame inside that box.
 */
#include "ShadowView.h"

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QVector>

namespace LS {
namespace {

const int kShadowWidth = 5;

// The order must match the file names in loadTiles(), because a tile's value is its index in the
// loaded vector.
enum Tile { Left, Right, Top, Bottom, LeftTop, RightTop, RightBottom, LeftBottom, TileCount };

QVector<QImage> loadTiles()
{
    static const char *const names[TileCount] = {
        ":/Image/Common/shadow_left.png",         ":/Image/Common/shadow_right.png",
        ":/Image/Common/shadow_top.png",          ":/Image/Common/shadow_bottom.png",
        ":/Image/Common/shadow_left_top.png",     ":/Image/Common/shadow_right_top.png",
        ":/Image/Common/shadow_right_bottom.png", ":/Image/Common/shadow_left_bottom.png",
    };
    QVector<QImage> tiles;
    for (const char *name : names)
        tiles.append(QImage(QLatin1String(name)));
    return tiles;
}

} // namespace

ShadowView::ShadowView(QWidget *parent) : QFrame(parent)
{
    m_content = new QFrame(this);
    m_content->setObjectName(QStringLiteral("ShadowViewContent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadowWidth, kShadowWidth, kShadowWidth, kShadowWidth);
    layout->addWidget(m_content);
}

void ShadowView::DrawShadowImages(QPainter &painter, QSize size, int s, bool cached)
{
    if (s <= 0)
        return;
    // QImage rather than QPixmap: a process-wide copy may outlive the application.
    static const QVector<QImage> once = loadTiles();
    const QVector<QImage> tiles = cached ? once : loadTiles();
    const int w = size.width();
    const int h = size.height();
    auto draw = [&](Tile tile, const QRect &target) {
        painter.drawImage(
            target.topLeft(),
            tiles.at(tile).scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    };
    // The edges leave room for the corners: in a 100 by 60 box with s = 5, the left strip starts
    // at (0, 5) and is 5 wide and 50 high.
    draw(Left, QRect(0, s, s, h - 2 * s));
    draw(Right, QRect(w - s, s, s, h - 2 * s));
    draw(Top, QRect(s, 0, w - 2 * s, s));
    draw(Bottom, QRect(s, h - s, w - 2 * s, s));
    draw(LeftTop, QRect(0, 0, s, s));
    draw(RightTop, QRect(w - s, 0, s, s));
    draw(RightBottom, QRect(w - s, h - s, s, s));
    draw(LeftBottom, QRect(0, h - s, s, s));
}

void ShadowView::DrawShadow(QPainter &painter)
{
    DrawShadowImages(painter, size(), kShadowWidth, false);
}

void ShadowView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        DrawShadow(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Both corner points belong to the QRect, hence the - 1: a width of 100 fills columns 5 to
        // 94, which is 90 pixels.
        painter.drawRect(QRect(QPoint(kShadowWidth, kShadowWidth),
                               QPoint(width() - kShadowWidth - 1, height() - kShadowWidth - 1)));
    }
    QFrame::paintEvent(event);
}

} // namespace LS
