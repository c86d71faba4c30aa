/*
 * Turns the downloader's signals, which name just a file path, into signals on a tag per download.
 * downloadFile registers a tag under its local path and starts the transfer, and finishTag takes
 * the tag out again whichever way the transfer ends. The path reported at the end must equal the
 * one requested, since it is the sole key between the two.
 */
#include "CourseDownloadManager.h"

#include "CourseDownloadTag.h"

#include "Http/Download/DownloadHelper.h"

#include <QDebug>

namespace LS {

CourseDownloadManager *CourseDownloadManager::getInstance()
{
    static CourseDownloadManager instance;
    return &instance;
}

CourseDownloadManager::CourseDownloadManager() : m_downloader(new DownloadHelper(this))
{
    connect(m_downloader, &DownloadHelper::signal_downloadFileSucceed, this,
            &CourseDownloadManager::slotDownloadSucceed);
    connect(m_downloader, &DownloadHelper::signal_downloadFileNetError, this,
            &CourseDownloadManager::slotDownloadNetError);
    connect(m_downloader, &DownloadHelper::signal_downloadFileStopped, this,
            &CourseDownloadManager::slotDownloadStopped);
}

CourseDownloadTag *CourseDownloadManager::downloadFile(const QString &url, const QString &localPath)
{
    if (url.isEmpty())
        return nullptr;
    // Joining goes by path alone: a second request for the same path with another url gets the
    // running transfer.
    if (CourseDownloadTag *pending = m_pending.value(localPath))
        return pending;
    auto *tag = new CourseDownloadTag(url, localPath, this);
    // Registered before the transfer starts, so that an end reported during the DownloadFile call
    // would still find its tag.
    m_pending.insert(localPath, tag);
    m_downloader->DownloadFile(url, localPath);
    return tag;
}

bool CourseDownloadManager::isNeedDownload(const QString &localPath) const
{
    // Tells whether a transfer to that path is under way; it does not look for the file on disk.
    return !m_pending.contains(localPath);
}

void CourseDownloadManager::slotDownloadSucceed(const QString &file_path)
{
    finishTag(file_path, true);
}

void CourseDownloadManager::slotDownloadNetError(const QString &file_path, int, const QString &)
{
    finishTag(file_path, false);
}

void CourseDownloadManager::slotDownloadStopped(const QString &file_path)
{
    // A stopped picture never arrives: the cards keep their placeholder and a later
    // request must be able to start it again.
    finishTag(file_path, false);
}

void CourseDownloadManager::finishTag(const QString &file_path, bool succeeded)
{
    // Taken out before the signal, so a receiver that asks for the same path again starts a new
    // transfer instead of joining the finished one.
    CourseDownloadTag *tag = m_pending.take(file_path);
    if (!tag)
        return;
    tag->setLocalPath(file_path);
    if (succeeded)
        emit tag->downloadFinished();
    else
        emit tag->downloadNetError();
    tag->deleteLater();
}

} // namespace LS
