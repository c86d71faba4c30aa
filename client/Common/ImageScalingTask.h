#pragma once

#include <QImage>
#include <QObject>
#include <QRunnable>
#include <QSize>
#include <QString>

namespace LS {

// Loads an image file on a pool thread, keeps its centred square and scales that to
// cover the target size. The result is a QImage: the receiver turns it into a pixmap
// on the GUI thread. The signals are emitted on the thread that made the task, which
// deletes the task after it has emitted.
class ImageScalingTask : public QObject, public QRunnable
{
    Q_OBJECT
public:
    ImageScalingTask(const QString &path, const QSize &size);

    void run() override;
    bool event(QEvent *event) override;

    static QString cacheKey(const QString &path, const QSize &size);

signals:
    void taskFinished(QImage image, QString cacheKey);
    void taskFailed();

private:
    QString m_path;
    QSize m_size;
};

} // namespace LS
