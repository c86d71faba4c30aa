/*
 * Turns the first usable video frame into a snapshot file and announces its path. Frames arrive
 * from the sink until one has been saved; the stored image marks that as done, and later frames
 * are then ignored.
 */
#include "BoardPlayerCapture.h"

#include "Common/Media/MediaFrameSink.h"
#include "UserConfig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace LS {

BoardPlayerCapture::BoardPlayerCapture(QObject *parent)
    : QObject(parent), m_sink(new MediaFrameSink(this))
{
    connect(m_sink, &MediaFrameSink::frameChanged, this, &BoardPlayerCapture::receiveFrame);
}

QImage BoardPlayerCapture::makeSnapshot(const QImage &frame)
{
    if (frame.isNull() || frame.height() == 0)
        return QImage();
    // The frame is scaled to fill and the surplus cut evenly from both sides. 640x480 has a ratio
    // of 1.33, below 1.78, so it is fitted by width; 1920x800 at 2.4 is fitted by height.
    const double ratio = double(frame.width()) / frame.height();
    const QImage scaled = ratio < 16.0 / 9.0
                              ? frame.scaledToWidth(kWidth, Qt::SmoothTransformation)
                              : frame.scaledToHeight(kHeight, Qt::SmoothTransformation);
    // Offsets are held at 0 and the size at the scaled image's own, so the crop stays inside the
    // image even if it comes out smaller than the target.
    const QRect crop(qMax(0, (scaled.width() - kWidth) / 2),
                     qMax(0, (scaled.height() - kHeight) / 2), qMin(scaled.width(), kWidth),
                     qMin(scaled.height(), kHeight));
    QImage snapshot(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the rounded clip stay transparent.
    snapshot.fill(Qt::transparent);
    QPainter painter(&snapshot);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 10, 10, Qt::AbsoluteSize);
    painter.setClipPath(clip);
    painter.drawImage(QPointF(0, 0), scaled, crop);
    return snapshot;
}

void BoardPlayerCapture::receiveFrame(const QImage &frame)
{
    if (!m_snapshot.isNull() || frame.isNull())
        return;
    UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    const QString path =
        user->GetTempDataSaveDir() + QDir::separator() +
        QStringLiteral("VideoSnapshot_%1.png")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    m_snapshot = makeSnapshot(frame);
    // Written beside its place and moved there whole.
    const QString partial = path + QStringLiteral(".part");
    QDir().mkpath(user->GetTempDataSaveDir());
    // The format is named because the ".part" suffix does not tell it.
    bool saved = !m_snapshot.isNull() && m_snapshot.save(partial, "png");
    if (saved) {
        // Rename does not overwrite an existing file.
        QFile::remove(path);
        saved = QFile::rename(partial, path);
    }
    if (!saved) {
        QFile::remove(partial);
        // The next frame tries again.
        m_snapshot = QImage();
        return;
    }
    emit finished(path);
}

} // namespace LS
