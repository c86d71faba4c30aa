/*
 * Draws video without the GPU. DisplayOneFrame converts each I420 frame to ARGB on the caller's
 * thread and, if the paint target has another size, scales it into a second image. It then lets
 * the base class queue the repaint, and paintEvent draws whichever image is current. m_frameLock
 * guards both images between the two threads.
 */
#include "Common/VideoDisplayGDIWidget.h"

#include "Common/VideoFrameBuffer.h"

#include <QMutexLocker>
#include <QPainter>

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

namespace LS {

VideoDisplayGDIWidget::VideoDisplayGDIWidget(QWidget *parent) : VideoDisplayWidget(parent) {}

void VideoDisplayGDIWidget::paintEvent(QPaintEvent *event)
{
    {
        QMutexLocker locker(&m_frameLock);
        // Declared after the lock and inside this block, so the painter ends before the lock is
        // released and before QFrame::paintEvent paints on the same widget.
        QPainter painter(this);
        if (!m_frame.isNull()) {
            // With equal sizes DisplayOneFrame skips the scaling, so m_scaledFrame may hold old
            // pixels and m_frame has to be drawn.
            const QImage &image = m_frame.size() == m_scaledFrame.size() || m_scaledFrame.isNull()
                                      ? m_frame
                                      : m_scaledFrame;
            // Stretches the image over the whole widget, which covers a resize that no new frame
            // has followed yet and a paint minimum size larger than the widget.
            painter.drawImage(rect(), image, image.rect());
        } else {
            painter.setPen(Qt::NoPen);
            painter.fillRect(rect(), m_clearColor);
        }
    }
    QFrame::paintEvent(event);
}

void VideoDisplayGDIWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void VideoDisplayGDIWidget::SetClearColor(const QColor &color)
{
    // Only stored: the colour shows at the next paint that finds no frame.
    m_clearColor = color;
}

void VideoDisplayGDIWidget::DisplayOneFrame(const unsigned char **planes,
                                            const int *strides,
                                            int width,
                                            int height)
{
    // A rejected frame leaves the last picture in place and queues no repaint.
    if (!VideoFrameBuffer::isDisplayable(planes, strides, width, height))
        return;
    {
        QMutexLocker locker(&m_frameLock);
        // The image is reused while the size stays the same, so a steady stream allocates nothing
        // here.
        if (m_frame.width() != width || m_frame.height() != height)
            m_frame = QImage(width, height, QImage::Format_ARGB32);
        const QSize target = paintTargetSize();
        if (target != m_scaledFrame.size()) {
            // An empty target drops the scaled image; the null checks here and in paintEvent then
            // fall back to m_frame.
            m_scaledFrame = target.isEmpty() ? QImage() : QImage(target, QImage::Format_ARGB32);
        }
        // libyuv's ARGB is B, G, R, A in memory: QImage's ARGB32 on little-endian machines.
        libyuv::I420ToARGB(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2],
                           m_frame.bits(), m_frame.bytesPerLine(), width, height);
        if (!m_scaledFrame.isNull() && m_frame.size() != m_scaledFrame.size()) {
            libyuv::ARGBScale(m_frame.constBits(), m_frame.bytesPerLine(), width, height,
                              m_scaledFrame.bits(), m_scaledFrame.bytesPerLine(),
                              m_scaledFrame.width(), m_scaledFrame.height(), libyuv::kFilterBox);
        }
    }
    // Called after the lock is released, once the images are complete, so the queued repaint finds
    // this frame or a newer one.
    VideoDisplayWidget::DisplayOneFrame(planes, strides, width, height);
}

void VideoDisplayGDIWidget::Clear()
{
    {
        QMutexLocker locker(&m_frameLock);
        // A null m_frame is what makes paintEvent fill with the clear colour.
        m_frame = QImage();
        m_scaledFrame = QImage();
    }
    update();
}

void VideoDisplayGDIWidget::Refresh()
{
    update();
}

} // namespace LS
