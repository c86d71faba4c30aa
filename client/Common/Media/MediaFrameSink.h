#pragma once

#include <QImage>
#include <QObject>

class QPainter;
class QRectF;

namespace LS {

// Receives a player's pictures as images on the GUI thread and keeps the latest, so that an
// output can draw it at any time, also after the medium ended. Each output owns one; a player is
// pointed at it with MediaPlayer::setFrameSink.
class MediaFrameSink : public QObject
{
    Q_OBJECT

public:
    explicit MediaFrameSink(QObject *parent = nullptr);

    // A new picture of the current medium. The image must be the sink's own copy (not a view of
    // a decoder buffer). Null images are ignored. GUI thread only.
    void presentFrame(const QImage &frame);
    // A different medium starts: the kept picture is dropped and the next picture is announced
    // as `firstFrame` again.
    void beginMedium();

    QImage lastFrame() const { return m_lastFrame; }
    bool hasFrame() const { return !m_lastFrame.isNull(); }
    // Draws the kept picture centred into target with its aspect kept; draws nothing without one.
    void drawLastFrame(QPainter *painter, const QRectF &target) const;

signals:
    // Every presented picture; a null image when beginMedium() dropped the kept one.
    void frameChanged(const QImage &frame);
    // The first picture of each medium, after its frameChanged.
    void firstFrame(const QImage &frame);

private:
    QImage m_lastFrame;
    bool m_firstPending = true;
};

} // namespace LS
