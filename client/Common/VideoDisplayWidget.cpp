/*
 * Holds what the video displays share: the change from the video thread to the GUI thread and the
 * choice of paint size. Subclasses store a frame first and then call the base DisplayOneFrame,
 * which emits the signal that leads to Refresh.
 */
#include "Common/VideoDisplayWidget.h"

namespace LS {

VideoDisplayWidget::VideoDisplayWidget(QWidget *parent) : QFrame(parent)
{
    // Frames arrive on the video thread; the repaint must happen on ours.
    connect(this, &VideoDisplayWidget::displayFrame, this, &VideoDisplayWidget::Refresh,
            Qt::QueuedConnection);
}

QSize VideoDisplayWidget::paintTargetSize() const
{
    const QSize own = size();
    // With a minimum of 640x360, a 320x180 widget paints at 640x360, but a 320x400 one keeps its
    // own size. An unset minimum is invalid and is ignored.
    if (m_paintMinimumSize.isValid() && own.width() < m_paintMinimumSize.width() &&
        own.height() < m_paintMinimumSize.height()) {
        return m_paintMinimumSize;
    }
    return own;
}

void VideoDisplayWidget::DisplayOneFrame(const unsigned char **, const int *, int, int)
{
    emit displayFrame();
}

void VideoDisplayWidget::SetPaintMinimumSize(const QSize &size)
{
    m_paintMinimumSize = size;
}

} // namespace LS
