/*
 * Repaints a widget on its sink's frameChanged and draws the picture over black.
 */
#include "Common/Media/MediaVideoWidget.h"

#include "Common/Media/MediaFrameSink.h"

#include <QPainter>

namespace LS {

MediaVideoWidget::MediaVideoWidget(QWidget *parent)
    : QWidget(parent), m_sink(new MediaFrameSink(this))
{
    // Holds because paintEvent() fills the whole rect, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &MediaFrameSink::frameChanged, this, [this] { update(); });
}

void MediaVideoWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    m_sink->drawLastFrame(&painter, rect());
}

} // namespace LS
