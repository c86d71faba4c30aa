#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace LS {

class DownloadTask;

// Downloads avatar and gift pictures one at a time, in the order they were added, into
// the user's temporary folder. A picture already there is not fetched again; one that
// fails or is stopped is skipped, so the rest of the queue still comes.
class PraiseRankingDownloadSequence : public QObject
{
    Q_OBJECT

public:
    explicit PraiseRankingDownloadSequence(QObject *parent = nullptr);
    ~PraiseRankingDownloadSequence() override;

    void addDownloadUrls(const QList<QString> &urls);
    void downloadOne();

signals:
    // A picture is in place at that path (downloaded now or found there).
    void taskFinished(QString filePath);

private slots:
    void onTaskFinsihed(QString filePath);

private:
    void onTaskFailed();
    void releaseTask();

    QList<QString> m_queue;
    QSharedPointer<DownloadTask> m_task;
};

} // namespace LS
