/*
 * Turns an image path into a rounded picture at twice the label's size. A request sets the current
 * key, then either paints the cached pixmap at once or starts a pool task whose result comes back
 * through a queued signal. The cache holds the picture before rounding, so a border change can
 * repaint without loading, and the clip and border are applied anew at each paint.
 */
#include "RoundImgLabel.h"

#include "ImageScalingTask.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QThreadPool>

namespace LS {

RoundImgLabel::RoundImgLabel(QWidget *parent) : ClickableLabel(parent)
{
    setObjectName(QStringLiteral("RoundImgLabel"));
}

void RoundImgLabel::SetImgPath(const QString &path)
{
    // An empty path keeps the current picture and key.
    if (path.isEmpty())
        return;
    // Set before the lookup, since a late result is shown only if it carries this key.
    m_cacheKey = ImageScalingTask::cacheKey(path, preparedSize());
    QPixmap cached;
    if (QPixmapCache::find(m_cacheKey, &cached)) {
        paintImg(cached);
        return;
    }
    QThreadPool::globalInstance()->start(createImageScaledTask(path), 0);
}

ImageScalingTask *RoundImgLabel::createImageScaledTask(const QString &path, const QString &unused)
{
    Q_UNUSED(unused)
    auto task = new ImageScalingTask(path, preparedSize());
    // Queued delivery runs the slot in the label's thread, whichever thread emits; pixmaps belong
    // to the GUI thread.
    connect(task, &ImageScalingTask::taskFinished, this, &RoundImgLabel::onScalingTaskFinished,
            Qt::QueuedConnection);
    return task;
}

// Nothing is redrawn here: the radii take effect when the picture is next painted.
void RoundImgLabel::setRound(int x, int y)
{
    m_xRadius = x;
    m_yRadius = y;
}

void RoundImgLabel::drawBorder(const QColor &color, int width)
{
    m_borderColor = color;
    m_borderWidth = width;
    // Without a cached picture the border is only stored, and shows with the next one painted.
    QPixmap cached;
    if (!m_cacheKey.isEmpty() && QPixmapCache::find(m_cacheKey, &cached))
        paintImg(cached);
}

// Every result goes into the cache, but only the picture asked for last is shown, so
// a slow older file never replaces a newer one.
void RoundImgLabel::onScalingTaskFinished(QImage image, QString key)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    if (key == m_cacheKey)
        paintImg(pixmap);
}

// The radii are in label pixels while the shape has twice that size, so 6 becomes 12 here and
// looks like 6 again once scaled down. Unless both are positive, as with the default -1, the shape
// is an ellipse.
QPainterPath RoundImgLabel::clipShape(const QSize &size) const
{
    QPainterPath path;
    const QRectF area(QPointF(0, 0), size);
    if (m_xRadius > 0 && m_yRadius > 0)
        path.addRoundedRect(area, 2 * m_xRadius, 2 * m_yRadius, Qt::AbsoluteSize);
    else
        path.addEllipse(area);
    return path;
}

// The border follows the clip shape, so only its inner half shows.
void RoundImgLabel::paintImg(const QPixmap &pixmap)
{
    const QSize s = preparedSize();
    if (s.isEmpty()) {
        setPixmap(QPixmap());
        return;
    }

    QPixmap target(s);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QPainterPath shape = clipShape(s);
        painter.setClipPath(shape);
        // Transparent parts of the picture show white inside the shape.
        painter.fillPath(shape, Qt::white);
        painter.drawPixmap(QRect(QPoint(0, 0), s), pixmap);
        if (m_borderWidth > 0) {
            painter.setPen(
                QPen(m_borderColor, m_borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape);
        }
    }
    setScaledContents(true);
    setPixmap(target);
}

// Only the size of the rectangle counts, not its position; the whole pixmap is stretched to it.
QPixmap RoundImgLabel::cutRoundImage(const QPixmap &pixmap, const QRect &rect)
{
    if (rect.isEmpty())
        return QPixmap();
    QPixmap target(rect.size());
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(target.rect()), 6, 6, Qt::AbsoluteSize);
    painter.setClipPath(shape);
    painter.fillPath(shape, Qt::white);
    painter.drawPixmap(target.rect(), pixmap);
    painter.end();
    return target;
}

} // namespace LS
