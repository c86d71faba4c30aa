#pragma once

#include <QAbstractVideoSurface>
#include <QPointer>

#include <atomic>

namespace LS {

class MediaFrameSink;

// The video output of the Qt Multimedia player: copies every presented frame into an image while
// the backend's buffer is still mapped and hands it to the frame sink on the surface's thread.
// present() may be called on any thread; frames that were on their way when a new medium began
// are dropped.
class MediaVideoSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    explicit MediaVideoSurface(QObject *parent = nullptr);

    void setSink(MediaFrameSink *sink);
    MediaFrameSink *sink() const;
    // Called on the surface's thread before a different medium is opened.
    void beginMedium();

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override;
    // The formats present() takes, for a surface that hands its frames on to this one.
    static QList<QVideoFrame::PixelFormat> pixelFormats(QAbstractVideoBuffer::HandleType type);
    bool present(const QVideoFrame &frame) override;

    // An image that owns its pixels, or a null image for an empty or unreadable frame.
    static QImage copyFrame(const QVideoFrame &frame);

private:
    void deliver(const QImage &image, quint64 generation);

    QPointer<MediaFrameSink> m_sink;
    std::atomic<quint64> m_generation{0};
};

} // namespace LS
