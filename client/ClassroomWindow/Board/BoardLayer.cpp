/*
 * Keeps a layer's scale in step with the view and converts between scene and layer coordinates
 * with it. fit() derives the two factors from the view's pages and the scene's rectangle, and sets
 * them as the item's transform. The conversions divide or multiply by the same factors, so they
 * follow the last fit() that ran through.
 */
#include "BoardLayer.h"

#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardView.h"

#include <QtMath>

namespace LS {
namespace {

const qreal kLayerWidth = 1920.0;

} // namespace

BoardLayer::BoardLayer(bool scaled, BoardScene *scene) : BoardObject(nullptr), m_scaled(scaled)
{
    if (scene)
        scene->addItem(this);
    setFlag(ItemHasNoContents);
}

void BoardLayer::fit()
{
    if (!m_scaled)
        return;
    BoardView *view = getBoardView();
    if (!view || !getBoardScene())
        return;
    const int pages = view->getPageCount();
    const double ratio = view->getPageRatio();
    const QRectF sceneRect = getSceneRect();
    // Returning here keeps the former factors; a zero width or height would give a zero factor, by
    // which transformToScaled() divides.
    if (pages == 0 || qAbs(ratio) <= 1e-12 || sceneRect.width() <= 0 || sceneRect.height() <= 0)
        return;
    // The scene's height covers all pages. With a scene of 960 x 1080, 2 pages and a ratio of
    // 16/9, a page is 540 high, against 1080 units in the layer, so both factors are 0.5.
    const qreal pageHeight = sceneRect.height() / pages;
    m_scaleX = sceneRect.width() / kLayerWidth;
    m_scaleY = pageHeight / (kLayerWidth / ratio);
    setTransform(QTransform::fromScale(m_scaleX, m_scaleY));
}

void BoardLayer::squeeze() {}

void BoardLayer::unsqueeze() {}

void BoardLayer::setAllOperable(bool) {}

void BoardLayer::setPenOperable(bool) {}

QRectF BoardLayer::transformToScaled(const QRectF &rect) const
{
    return QRectF(transformToScaled(rect.topLeft()), transformToScaled(rect.size()));
}

QPointF BoardLayer::transformToScaled(const QPointF &point) const
{
    return m_scaled ? QPointF(point.x() / m_scaleX, point.y() / m_scaleY) : point;
}

QSizeF BoardLayer::transformToScaled(const QSizeF &size) const
{
    return m_scaled ? QSizeF(size.width() / m_scaleX, size.height() / m_scaleY) : size;
}

QRectF BoardLayer::transformFromScaled(const QRectF &rect) const
{
    return QRectF(transformFromScaled(rect.topLeft()), transformFromScaled(rect.size()));
}

QPointF BoardLayer::transformFromScaled(const QPointF &point) const
{
    return m_scaled ? QPointF(point.x() * m_scaleX, point.y() * m_scaleY) : point;
}

QSizeF BoardLayer::transformFromScaled(const QSizeF &size) const
{
    return m_scaled ? QSizeF(size.width() * m_scaleX, size.height() * m_scaleY) : size;
}

QRectF BoardLayer::rect() const
{
    // A scene without an explicit rectangle measures its items, layers included; the
    // layer then adds nothing instead of asking the scene again.
    static bool measuring = false;
    if (measuring)
        return QRectF();
    // The flag is static, so it also stops a nested call that reaches another layer.
    measuring = true;
    const QRectF area = transformToScaled(getSceneRect());
    measuring = false;
    return area;
}

void BoardLayer::draw(QPainter *) {}

} // namespace LS
