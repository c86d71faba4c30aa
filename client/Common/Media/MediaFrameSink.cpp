/*
 * Passes each non-null picture on by signal and keeps the latest for drawing on demand;
 * beginMedium() drops it and re-arms firstFrame.
 */
#include "Common/Media/MediaFrameSink.h"

#include <QPainter>
#include <QRectF>

namespace LS {

MediaFrameSink::MediaFrameSink(QObject *parent) : QObject(parent) {}

void MediaFrameSink::presentFrame(const QImage &frame)
{
    if (frame.isNull())
        return;
    m_lastFrame = frame;
    emit frameChanged(frame);
    if (m_firstPending) {
        // Cleared before the signal, so that a slot which presents another picture or begins a new
        // medium finds the flag already settled.
        m_firstPending = false;
        emit firstFrame(frame);
    }
}

void MediaFrameSink::beginMedium()
{
    m_firstPending = true;
    if (m_lastFrame.isNull())
        return;
    m_lastFrame = QImage();
    emit frameChanged(m_lastFrame);
}

void MediaFrameSink::drawLastFrame(QPainter *painter, const QRectF &target) const
{
    if (m_lastFrame.isNull() || target.isEmpty())
        return;
    // A 1920x1080 picture in an 800x800 target becomes 800x450, leaving 175 above and below.
    QSizeF fitted = QSizeF(m_lastFrame.size()).scaled(target.size(), Qt::KeepAspectRatio);
    QRectF area(QPointF(), fitted);
    area.moveCenter(target.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(area, m_lastFrame);
    painter->restore();
}

} // namespace LS
