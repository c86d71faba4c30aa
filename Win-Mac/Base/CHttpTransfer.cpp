/*
 * Downloads a URL into a file and reports the end by signal. httpDownload only starts the request;
 * the reply's signals drive the rest: httpReadyRead moves the bytes into a QSaveFile, and
 * httpReadFinish checks error and length, commits the file and emits sig_downloadSucc. Errors meet
 * in Fail, which lets only the first one through. m_failed and m_written are not reset, so each
 * download needs a new object.
 */
#include "CHttpTransfer.h"

#include <QDebug>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace LS {

CHttpTransfer::CHttpTransfer(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

CHttpTransfer::~CHttpTransfer()
{
    // Aborted before m_file goes, because abort() emits finished() at once and httpReadFinish may
    // still use the file.
    if (m_reply)
        m_reply->abort();
    delete m_file; // an uncommitted save file leaves nothing behind
    if (m_ownsManager)
        delete m_manager;
}

bool CHttpTransfer::httpDownload(const QString &url, const QString &filePath)
{
    qDebug() << "start httpDownload url:" << url << " filepath:" << filePath;
    const QUrl target(url);
    const QString fileName = target.fileName(QUrl::FullyDecoded);
    // A URL path /a/b.zip gives b.zip; one ending in a slash gives no name, and the call returns
    // false without any signal.
    if (fileName.isEmpty())
        return false;

    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_ownsManager = true;
    }
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &CHttpTransfer::httpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &CHttpTransfer::downloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &CHttpTransfer::httpReadFinish);

    QDir dir(filePath);
    if (!dir.exists())
        dir.mkpath(dir.absolutePath());
    // The two are simply joined, so filePath has to end with a slash: out/ gives out/b.zip, while
    // out would give outb.zip.
    m_localPath = filePath + fileName;
    return true;
}

void CHttpTransfer::stopDownload()
{
    // The stop comes back as a failure: abort() finishes the reply with an error, and
    // httpReadFinish passes that on to Fail.
    if (m_reply)
        m_reply->abort();
}

bool CHttpTransfer::EnsureFileOpen()
{
    // Opened on first need, so a request that fails before any data arrives creates no file.
    if (m_file)
        return true;
    qDebug() << "first httpReadyRead ready then write file.";
    auto *file = new QSaveFile(m_localPath);
    if (!file->open(QIODevice::WriteOnly)) {
        const int error = int(file->error());
        delete file;
        qCritical() << "cannot open download file" << m_localPath;
        Fail(-1, QStringLiteral("m_pFile->open() err : ") + QString::number(error));
        return false;
    }
    m_file = file;
    return true;
}

void CHttpTransfer::Fail(int code, const QString &message)
{
    if (m_failed)
        return;
    // Set before abort(), which runs httpReadFinish from inside this call; the flag makes it
    // return at once, so the failure is emitted only once.
    m_failed = true;
    if (m_file) {
        m_file->cancelWriting();
        delete m_file;
        m_file = nullptr;
    }
    // Nothing more is written once the download has failed.
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
    emit sig_downloadFailed(code, message);
}

void CHttpTransfer::httpReadyRead()
{
    if (m_failed || !m_reply || !EnsureFileOpen())
        return;
    char chunk[1024];
    qint64 read = 0;
    while ((read = m_reply->read(chunk, sizeof(chunk))) > 0) {
        if (m_file->write(chunk, read) != read) {
            Fail(-1, QStringLiteral("m_pFile->write() err : ") + QString::number(int(m_file->error())));
            return;
        }
        m_written += read;
    }
}

void CHttpTransfer::httpReplayError(QNetworkReply::NetworkError err)
{
    qCritical() << "httpReplayError err:" << int(err);
    Fail(int(err), QStringLiteral("httpReplayError err:") + QString::number(int(err)));
}

void CHttpTransfer::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // Qt passes -1 when the size is unknown, so such a download reports no percentage.
    if (bytesTotal <= 0) {
        qCritical() << "downloadProgress bytesTotal == 0.";
        return;
    }
    // Rounded down: 1999 of 2000 bytes gives 99. A value of 100 can be emitted before the file is
    // committed.
    const int percent = int(bytesReceived * 100 / bytesTotal);
    emit sig_downloadPro(percent);
    qDebug() << m_localPath << " downprogress:" << percent << "%";
}

void CHttpTransfer::httpReadFinish()
{
    qDebug() << "httpReadFinish finish .";
    if (!m_reply || m_failed)
        return;
    QNetworkReply *reply = m_reply;
    reply->deleteLater();

    if (reply->error() != QNetworkReply::NoError) {
        qCritical() << "httpReadFinish err :" << int(reply->error());
        Fail(int(reply->error()), QStringLiteral("httpReadFinish err : ") + QString::number(int(reply->error())));
        return;
    }
    httpReadyRead(); // whatever arrived with the final notification
    if (m_failed)
        return;

    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A compressed body is inflated by the manager, so its length header counts other bytes.
    const bool encoded = reply->hasRawHeader("Content-Encoding");
    // With a header of 5000 and 4200 bytes written, the download fails and the uncommitted file is
    // dropped.
    if (!encoded && length.isValid() && length.toLongLong() != m_written) {
        qCritical() << "download truncated:" << m_written << "of" << length.toLongLong();
        Fail(int(QNetworkReply::RemoteHostClosedError),
             QStringLiteral("httpReadFinish err : ") + QString::number(int(QNetworkReply::RemoteHostClosedError)));
        return;
    }
    // An empty body is a valid empty file.
    if (!EnsureFileOpen())
        return;
    if (!m_file->commit()) {
        const int error = int(m_file->error());
        delete m_file;
        m_file = nullptr;
        Fail(-1, QStringLiteral("m_pFile->commit() err : ") + QString::number(error));
        return;
    }
    delete m_file;
    m_file = nullptr;
    emit sig_downloadSucc(m_localPath);
}

} // namespace LS
