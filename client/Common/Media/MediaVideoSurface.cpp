#include "Common/Media/MediaVideoSurface.h"

#include "Common/Media/MediaFrameSink.h"

#include <QThread>

namespace LS {

MediaVideoSurface::MediaVideoSurface(QObject *parent) : QAbstractVideoSurface(parent) {}

void MediaVideoSurface::setSink(MediaFrameSink *sink)
{
    m_sink = sink;
}

MediaFrameSink *MediaVideoSurface::sink() const
{
    return m_sink;
}

void MediaVideoSurface::beginMedium()
{
    ++m_generation;
    if (m_sink)
        m_sink->beginMedium();
}

QList<QVideoFrame::PixelFormat>
MediaVideoSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    return pixelFormats(type);
}

QList<QVideoFrame::PixelFormat>
MediaVideoSurface::pixelFormats(QAbstractVideoBuffer::HandleType type)
{
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    // RGB first, so that the backend converts on its own streaming thread; the YUV forms are
    // converted here when a backend offers nothing else.
    return {QVideoFrame::Format_RGB32,
            QVideoFrame::Format_ARGB32,
            QVideoFrame::Format_ARGB32_Premultiplied,
            QVideoFrame::Format_RGB24,
            QVideoFrame::Format_YUV420P,
            QVideoFrame::Format_NV12};
}

QImage MediaVideoSurface::copyFrame(const QVideoFrame &input)
{
    QVideoFrame frame(input);
    if (!frame.isValid())
        return QImage();
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(frame.pixelFormat());
    if (format == QImage::Format_Invalid)
        return frame.image(); // converts into a new image
    if (!frame.map(QAbstractVideoBuffer::ReadOnly))
        return QImage();
    QImage copy =
        QImage(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), format).copy();
    frame.unmap();
    return copy;
}

bool MediaVideoSurface::present(const QVideoFrame &frame)
{
    QImage image = copyFrame(frame);
    if (image.isNull())
        return true; // the empty frame a backend presents when it stops: keep the last picture
    const quint64 generation = m_generation;
    if (QThread::currentThread() == thread()) {
        deliver(image, generation);
        return true;
    }
    QMetaObject::invokeMethod(
        this, [this, image, generation] { deliver(image, generation); }, Qt::QueuedConnection);
    return true;
}

void MediaVideoSurface::deliver(const QImage &image, quint64 generation)
{
    if (generation != m_generation || !m_sink)
        return;
    m_sink->presentFrame(image);
}

} // namespace LS
