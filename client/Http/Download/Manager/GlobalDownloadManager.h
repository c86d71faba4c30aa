#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace LS {

class DownloadTask;

// Process-wide table of running downloads by local path: a second request for a
// path that is being downloaded joins the running task.
class GlobalDownloadManager : public QObject
{
    Q_OBJECT
public:
    static GlobalDownloadManager *getInstance();

    QSharedPointer<DownloadTask> download(const QString &url, const QString &localPath);
    bool download(QSharedPointer<DownloadTask> task);
    bool addDownloadTask(QSharedPointer<DownloadTask> task);

    bool isRepeatTask(const QString &localPath) const;
    QSharedPointer<DownloadTask> downloadToTempDir(const QString &url);

private slots:
    void slotTaskFinished(QString localPath);
    void slotTaskStopped(QString localPath);
    void slotTaskNetError(QString localPath, int code, QString msg);

private:
    GlobalDownloadManager() = default;

    void connectTask(DownloadTask *task);
    void unregister(const QString &localPath);
    void releaseEnded();

    QHash<QString, QSharedPointer<DownloadTask>> m_tasks;
    QList<QSharedPointer<DownloadTask>> m_released;
};

} // namespace LS
