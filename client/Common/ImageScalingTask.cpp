#include "ImageScalingTask.h"

#include "LoadFailedImageSet.h"

namespace LS {

ImageScalingTask::ImageScalingTask(const QString &path, const QSize &size)
    : m_path(path), m_size(size)
{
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
        LoadFailedImageSet::insertImage(m_path);
        emit taskFailed();
        return;
    }

    const int w = image.width();
    const int h = image.height();
    const QRect square = h < w ? QRect((w - h) / 2, 0, h, h) : QRect(0, (h - w) / 2, w, w);
    const QImage scaled =
        image.copy(square).scaled(m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    emit taskFinished(scaled, cacheKey(m_path, m_size));
}

} // namespace LS
