#include "DownloadTask.h"

#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpHeader.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpProgressReply.h"
#include "Http/Global/HttpRequest.h"
#include "ProcessTemporary.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace LS {
namespace {

constexpr int kInactiveMs = 10000;
constexpr int kStoppedCode = 42;     // the engine's code for a transfer stopped on request
constexpr int kWriteErrorCode = 23;  // the engine's code for data that could not be written
constexpr int kPartialFileCode = 18; // the engine's code for a body shorter than announced

} // namespace

const QString DownloadTask::kTmpSuffix = QStringLiteral(".tmp");

DownloadTask::DownloadTask(const QString &localPath, const QString &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_localPath(localPath)
    , m_tmpFile(ProcessTemporary::newPath(localPath))
    , m_timer(new QTimer)
{
    m_timer->setInterval(kInactiveMs);
    connect(m_timer, &QTimer::timeout, this, &DownloadTask::slotActiveTimeout);
}

DownloadTask::~DownloadTask()
{
    releaseReply();
    m_tmpFile.close();
    delete m_timer;
}

QString DownloadTask::encodedUrl(const QString &url)
{
    QByteArray encoded = QUrl(url).toEncoded(QUrl::FullyEncoded);
    const int nul = encoded.indexOf('\0');
    if (nul >= 0)
        encoded.truncate(nul);
    return QString::fromLatin1(encoded);
}

QString DownloadTask::getDownloadFilePath() const
{
    return m_localPath;
}

QString DownloadTask::getDownloadTmpPath() const
{
    return m_tmpFile.fileName();
}

QString DownloadTask::getUrl() const
{
    return encodedUrl(m_url);
}

void DownloadTask::preDownload()
{
    // The old target stays until the new file is complete.
    if (m_tmpFile.exists())
        m_tmpFile.remove();
    ProcessTemporary::removeOrphans(m_localPath);
    restartTimer();
    if (!m_tmpFile.open(QIODevice::ReadWrite | QIODevice::Truncate))
        qWarning() << "cannot open download file" << m_tmpFile.fileName();
}

void DownloadTask::afterDownload()
{
    markEnded();
    const QString path = getDownloadFilePath();
    emit finished(path);
}

void DownloadTask::run()
{
    if (m_reply && !m_ended)
        return;
    // A stopped task may be started again (the pre-cache re-queues what it stopped).
    releaseReply();
    m_ended = false;
    m_replyEnded = false;
    m_timedOut = false;
    m_writeFailed = false;
    m_written = 0;
    m_lastReceived = -1;
    preDownload();
    if (!m_tmpFile.isOpen()) {
        // Nothing could be stored: end as a failure, after the callers have connected.
        QMetaObject::invokeMethod(
            this, [this] { failTask(kWriteErrorCode); }, Qt::QueuedConnection);
        return;
    }

    HttpRequest request;
    request.setHeader(HttpHeader::getHeader(9, QStringLiteral("close")));
    request.setUrl(getUrl());
    request.setMissingExpected(m_missingExpected);
    // The engine may run the transfer at once: every receiver is in place before it
    // is queued, or the first chunks would reach nobody.
    GlobalNetworkManager *manager = GlobalNetworkManager::GetInstance();
    m_reply = manager->prepareDownload(request);
    connect(m_reply, &HttpReply::finished, this, &DownloadTask::slotFinished);
    connect(m_reply, &HttpProgressReply::progressChanged, this, &DownloadTask::slotProgressChanged);
    connect(m_reply, &HttpReply::progressStopped, this, &DownloadTask::slotProgressStopped);
    connect(m_reply, &HttpReply::modify, this, &DownloadTask::slotWriteLocalFile);
    manager->start(m_reply);
}

void DownloadTask::stopReply()
{
    if (m_reply)
        m_reply->setStopped(true);
}

void DownloadTask::restartTimer()
{
    m_timer->start();
}

void DownloadTask::close()
{
    m_tmpFile.close();
    m_timer->stop();
}

bool DownloadTask::rename(const QString &from, const QString &to)
{
    // One step that replaces the target, so no moment exists without a file there.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    return true;
}

void DownloadTask::slotWriteLocalFile(QByteArray data)
{
    if (m_ended || !m_tmpFile.isOpen())
        return;
    if (m_tmpFile.write(data) != data.size())
        m_writeFailed = true;
    m_written += data.size();
}

void DownloadTask::slotProgressChanged()
{
    if (m_ended || !m_reply)
        return;
    const qint64 now = m_reply->now();
    // The engine reports about once a second even while nothing arrives; only new
    // bytes count as activity.
    if (now != m_lastReceived) {
        m_lastReceived = now;
        restartTimer();
    }
    emit progressChanged(getDownloadFilePath(), now, m_reply->total());
}

void DownloadTask::slotProgressStopped()
{
    m_replyEnded = true;
    if (m_ended)
        return;
    close();
    m_tmpFile.remove();
    markEnded();
    const QString path = getDownloadFilePath();
    emit stopped(path);
}

void DownloadTask::slotFinished()
{
    m_replyEnded = true;
    if (m_ended)
        return;
    const int code = m_reply->error();
    const int status = m_reply->httpError();
    if ((code != 0 && code != kStoppedCode) || status != 200) {
        failTask(replyErrorCode());
        return;
    }
    close();
    if (!receivedWhole()) {
        failTask(kPartialFileCode);
        return;
    }
    if (m_writeFailed || !putInPlace()) {
        failTask(kWriteErrorCode);
        return;
    }
    afterDownload();
}

bool DownloadTask::receivedWhole() const
{
    const qint64 received = m_reply->now();
    const qint64 announced = m_reply->total();
    if (m_written == received && (announced <= 0 || m_written == announced))
        return true;
    qWarning().noquote() << "download incomplete:" << m_written << "of" << received
                         << "bytes received," << announced << "announced,"
                         << HttpLogMask::maskUrl(getUrl());
    return false;
}

int DownloadTask::replyErrorCode() const
{
    if (!m_reply)
        return kWriteErrorCode;
    const int status = m_reply->httpError();
    return status > 200 ? status : m_reply->error();
}

bool DownloadTask::putInPlace()
{
    const QString tmp = getDownloadTmpPath();
    if (!QFileInfo::exists(tmp))
        return false;
    if (rename(tmp, downloadedFilePath()))
        return true;
    qWarning() << "cannot put download in place:" << downloadedFilePath();
    return false;
}

void DownloadTask::slotActiveTimeout()
{
    if (m_ended)
        return;
    qCritical().noquote() << "download task inactive!  url :" << HttpLogMask::maskUrl(getUrl())
                          << "local path :" << getDownloadFilePath();
    m_timedOut = true;
    failTask(replyErrorCode());
}

void DownloadTask::failTask(int code)
{
    if (m_tmpFile.isOpen())
        m_tmpFile.close();
    m_tmpFile.remove();
    m_timer->stop();
    markEnded();
    const QString path = getDownloadFilePath();
    emit taskNetError(path, code, QStringLiteral("task net error"));
}

void DownloadTask::releaseReply()
{
    if (!m_reply)
        return;
    HttpProgressReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    if (m_replyEnded) {
        reply->deleteLater();
        return;
    }
    // Still in the engine (a timed-out or abandoned transfer): it goes when the engine
    // is done with it. A transfer nobody waits for any more is stopped.
    if (!m_timedOut)
        reply->setStopped(true);
    connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    connect(reply, &HttpReply::progressStopped, reply, &QObject::deleteLater);
}

} // namespace LS
