#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace LS {

class DownloadTask;

// The front end an owner keeps for its downloads: it asks for a URL and a path and
// hears of the outcome through this object's signals. Its transfers stop when it
// is cancelled or destroyed, even where another helper shares them.
class DownloadHelper : public QObject
{
    Q_OBJECT
public:
    explicit DownloadHelper(QObject *parent = nullptr);
    ~DownloadHelper() override;

    void DownloadFile(const QString &url, const QString &savePath);
    void DownloadFile(QSharedPointer<DownloadTask> task);
    void setCoverExisted(bool cover) { m_coverExisted = cover; }
    void cancel();
    void removeTask(DownloadTask *task);

signals:
    void
    signal_downloadFileProgress(QString file_path, qlonglong bytes_sent, qlonglong bytes_total);
    void signal_downloadFileNetError(QString file_path, int code, QString msg);
    void signal_downloadFileSucceed(QString file_path);
    void signal_downloadFileStopped(QString file_path);

private:
    bool skipExisting(const QString &savePath);
    void connectTask(DownloadTask *task);
    void slotDownloadSucceed(DownloadTask *task, QString filePath);
    void
    slotDownloadFileNetError(DownloadTask *task, QString filePath, int code, const QString &msg);
    void slotDownloadFileStopped(DownloadTask *task, QString filePath);

    void releaseEnded();

    QList<QSharedPointer<DownloadTask>> m_tasks;
    QList<QSharedPointer<DownloadTask>> m_released;
    bool m_coverExisted = true;
};

} // namespace LS
