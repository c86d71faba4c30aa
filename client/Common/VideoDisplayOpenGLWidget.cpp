/*
 * Forwards the display interface to a child OpenGL widget that stores and paints the frames. This
 * outer widget adds the thread change: the base class's displayFrame signal is queued to Refresh,
 * which repaints the child.
 */
#include "Common/VideoDisplayOpenGLWidget.h"

#include "Common/VideoDisplayOpenGLWidgetImpl.h"

namespace LS {

VideoDisplayOpenGLWidget::VideoDisplayOpenGLWidget(QWidget *parent)
    : VideoDisplayWidget(parent), m_impl(new VideoDisplayOpenGLWidgetImpl(this))
{
}

void VideoDisplayOpenGLWidget::resizeEvent(QResizeEvent *event)
{
    // The GL child is in no layout; it always covers the whole widget.
    m_impl->resize(width(), height());
    VideoDisplayWidget::resizeEvent(event);
}

void VideoDisplayOpenGLWidget::SetClearColor(const QColor &color)
{
    m_impl->SetClearColor(color);
}

void VideoDisplayOpenGLWidget::DisplayOneFrame(const unsigned char **planes,
                                               const int *strides,
                                               int width,
                                               int height)
{
    // The child has to hold the frame before the base class emits displayFrame, otherwise the
    // queued repaint could still draw the previous one.
    m_impl->DisplayOneFrame(planes, strides, width, height);
    VideoDisplayWidget::DisplayOneFrame(planes, strides, width, height);
}

void VideoDisplayOpenGLWidget::Clear()
{
    m_impl->Clear();
}

void VideoDisplayOpenGLWidget::Refresh()
{
    // Updates the child, since the picture is drawn on its surface and not on this widget.
    m_impl->update();
}

} // namespace LS
