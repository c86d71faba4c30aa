/*
 * Loads a picture, cuts out its centred square and scales it, then hands the result or the failure
 * to TaskHandOver, whose event comes back through event() to emit the signal.
 */
#include "ImageScalingTask.h"

#include "LoadFailedImageSet.h"
#include "TaskHandOver.h"

namespace LS {

ImageScalingTask::ImageScalingTask(const QString &path, const QSize &size)
    : m_path(path), m_size(size)
{
    // Deleted on its own thread once its signal is out (TaskHandOver), not by the pool.
    setAutoDelete(false);
}

bool ImageScalingTask::event(QEvent *event)
{
    return TaskHandOver::deliver(event) || QObject::event(event);
}

QString ImageScalingTask::cacheKey(const QString &path, const QSize &size)
{
    return path + QLatin1Char('_') + QString::number(size.width()) + QLatin1Char('_') +
           QString::number(size.height());
}

void ImageScalingTask::run()
{
    QImage image;
    if (!image.load(m_path)) {
        // Recorded before the hand-over, so a receiver of taskFailed already finds the path in the
        // set.
        LoadFailedImageSet::insertImage(m_path);
        TaskHandOver::finish(this, [this] { emit taskFailed(); });
        return;
    }

    const int w = image.width();
    const int h = image.height();
    // A 400x300 picture keeps the 300x300 square from x = 50. For a 100x60 target it becomes
    // 100x100: the target is covered, not cropped to.
    const QRect square = h < w ? QRect((w - h) / 2, 0, h, h) : QRect(0, (h - w) / 2, w, w);
    const QImage scaled =
        image.copy(square).scaled(m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QString key = cacheKey(m_path, m_size);
    TaskHandOver::finish(this, [this, scaled, key] { emit taskFinished(scaled, key); });
}

} // namespace LS
