#pragma once

#include <QImage>
#include <QObject>

namespace LS {

class MediaFrameSink;

// Takes the first picture of a video that can be saved as its snapshot: 512 x 288 with
// rounded corners, in the user's temporary-data folder.
class BoardPlayerCapture : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 288;

    explicit BoardPlayerCapture(QObject *parent);

    // Where a player sends its pictures for the snapshot.
    MediaFrameSink *frameSink() const { return m_sink; }
    QImage getSnapshot() const { return m_snapshot; }

    // A frame scaled to cover 512 x 288, cropped to its middle and rounded.
    static QImage makeSnapshot(const QImage &frame);

signals:
    void finished(QString file);

private slots:
    void receiveFrame(const QImage &frame);

private:
    QImage m_snapshot;
    MediaFrameSink *m_sink = nullptr;
};

} // namespace LS
