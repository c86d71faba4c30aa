#include "PraiseRankingDownloadSequence.h"

#include "Http/Download/Manager/DownloadTask.h"
#include "Http/Download/Manager/GlobalDownloadManager.h"
#include "Http/Global/HttpLogMask.h"
#include "UserConfig.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

namespace LS {

PraiseRankingDownloadSequence::PraiseRankingDownloadSequence(QObject *parent) : QObject(parent) {}

PraiseRankingDownloadSequence::~PraiseRankingDownloadSequence()
{
    // The download manager keeps the task running for whoever else waits on the file.
    releaseTask();
}

void PraiseRankingDownloadSequence::addDownloadUrls(const QList<QString> &urls)
{
    QStringList masked;
    for (const QString &url : urls)
        masked << HttpLogMask::maskUrl(url);
    qDebug() << "PraiseRankingDownloadSequence::addDownloadUrls" << masked;
    m_queue.append(urls);
    if (!m_task)
        downloadOne();
}

// Pictures already in place are announced at once and the next address is taken, so a
// long run of cached pictures costs no recursion.
void PraiseRankingDownloadSequence::downloadOne()
{
    while (!m_task && !m_queue.isEmpty()) {
        const QString url = m_queue.takeFirst();
        if (!UserConfig::Get())
            return; // nobody to download for; the next addDownloadUrls goes on
        const QString path = UserConfig::UrlToLocalPath(QUrl(url));
        if (path.isEmpty())
            continue;
        if (QFileInfo::exists(path)) {
            emit taskFinished(path);
            continue;
        }
        m_task = GlobalDownloadManager::getInstance()->download(url, path);
        if (!m_task)
            continue;
        connect(m_task.data(), &DownloadTask::finished, this,
                &PraiseRankingDownloadSequence::onTaskFinsihed);
        connect(m_task.data(), &DownloadTask::taskNetError, this,
                &PraiseRankingDownloadSequence::onTaskFailed);
        connect(m_task.data(), &DownloadTask::stopped, this,
                &PraiseRankingDownloadSequence::onTaskFailed);
    }
}

void PraiseRankingDownloadSequence::onTaskFinsihed(QString filePath)
{
    releaseTask();
    emit taskFinished(filePath);
    downloadOne();
}

void PraiseRankingDownloadSequence::onTaskFailed()
{
    qWarning() << "PraiseRankingDownloadSequence: a picture could not be downloaded";
    releaseTask();
    downloadOne();
}

void PraiseRankingDownloadSequence::releaseTask()
{
    if (m_task)
        m_task->disconnect(this);
    m_task.reset();
}

} // namespace LS
