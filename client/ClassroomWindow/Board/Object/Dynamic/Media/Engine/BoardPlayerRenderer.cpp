/*
 * Wraps a video item created under the given graphics parent and sizes it to the window or to the
 * standard aspect.
 */
#include "BoardPlayerRenderer.h"

#include "Common/Media/MediaVideoItem.h"

namespace LS {

BoardPlayerRenderer::BoardPlayerRenderer(QGraphicsObject *parent)
    : QObject(parent), m_renderer(new MediaVideoItem(parent))
{
}

void BoardPlayerRenderer::setZValue(double z)
{
    m_renderer->setZValue(z);
}

void BoardPlayerRenderer::resize(const QSizeF &size)
{
    const QSize rounded(qRound(size.width()), qRound(size.height()));
    if (m_standardSize.width() < 0 || m_standardSize.height() < 0) {
        m_renderer->setSize(rounded);
        return;
    }
    // The largest fit: a 1920 x 1080 standard size in an 800 x 600 window gives 800 x 450.
    m_renderer->setSize(m_standardSize.scaled(rounded, Qt::KeepAspectRatio));
}

QGraphicsItem *BoardPlayerRenderer::getItem() const
{
    return m_renderer;
}

} // namespace LS
