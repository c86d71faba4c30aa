/*
 * Maps a picture to a file on disk. A path starting with "http" becomes m_url and gets a
 * downloader whose signals are passed on as loadedOk, loadedError and loadedProgress; another path
 * is only kept as the local file. The cache path is worked out anew from m_url and the current
 * user at each request, so it follows a change of either. loadFromLocal gives a local picture its
 * address afterwards and fills the cache without a download.
 */
#include "BoardPictureLoader.h"

#include "Http/Download/DownloadHelper.h"
#include "UserConfig.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace LS {
namespace {

bool isCloudAddress(const QString &path)
{
    return path.startsWith(QLatin1String("http"));
}

} // namespace

BoardPictureLoader::BoardPictureLoader(const QString &path, QObject *parent) : QObject(parent)
{
    if (isCloudAddress(path))
        m_url = QUrl(path, QUrl::TolerantMode);
    else
        m_localFilePath = path;
    // A local path leaves m_url empty and therefore invalid, so no downloader is made and
    // loadFromCloud does nothing.
    if (!m_url.isValid())
        return;
    m_downloader = new DownloadHelper(this);
    connect(m_downloader, &DownloadHelper::signal_downloadFileSucceed, this,
            &BoardPictureLoader::onDownloadOk);
    connect(m_downloader, &DownloadHelper::signal_downloadFileNetError, this,
            &BoardPictureLoader::onDownloadError);
    connect(m_downloader, &DownloadHelper::signal_downloadFileProgress, this,
            &BoardPictureLoader::onDownloadProgress);
}

QString BoardPictureLoader::cacheFilePath(const QString &folder, const QUrl &url)
{
    // The file name ends at the last "/" of the decoded path, so the suffix (from its
    // last dot, or the whole name) never leads out of the folder.
    const QString name = url.fileName(QUrl::FullyDecoded);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot == -1 ? name : name.mid(dot);
    // The digest covers the whole address, so two pictures both named "pic.png" at different
    // addresses get different files.
    const QByteArray digest =
        QCryptographicHash::hash(url.toString().toUtf8(), QCryptographicHash::Md5).toHex();
    // Plain joining: the folder must already end with a separator.
    return folder + QString::fromLatin1(digest) + suffix;
}

QString BoardPictureLoader::getCacheFilePath() const
{
    const UserConfig *user = UserConfig::Get();
    if (!user || !m_url.isValid())
        return QString();
    return cacheFilePath(user->GetCWSaveDir(), m_url);
}

bool BoardPictureLoader::existsCache() const
{
    const QString path = getCacheFilePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString BoardPictureLoader::getCloudFilePath() const
{
    return m_url.toString();
}

bool BoardPictureLoader::loadFromCloud()
{
    // The result is true on every path and says nothing of the outcome, which only the signals
    // tell.
    if (!m_downloader)
        return true;
    const QString cachePath = getCacheFilePath();
    if (cachePath.isEmpty() || !QDir().mkpath(QFileInfo(cachePath).absolutePath())) {
        // Told like any failed download, so the picture does not wait for ever.
        QMetaObject::invokeMethod(
            this,
            [this, cachePath] {
                onDownloadError(cachePath, -1, QStringLiteral("no cache folder"));
            },
            Qt::QueuedConnection);
        return true;
    }
    m_downloader->DownloadFile(getCloudFilePath(), cachePath);
    return true;
}

bool BoardPictureLoader::loadFromLocal(const QString &url)
{
    // The address is taken over first because the cache path derives from it; it stays set even if
    // the copy fails.
    m_url = QUrl(url, QUrl::TolerantMode);
    const QString cachePath = getCacheFilePath();
    QFile local(m_localFilePath);
    if (cachePath.isEmpty() || !local.open(QIODevice::ReadOnly))
        return false;
    const QString folder = QFileInfo(cachePath).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // Written under a temporary name and put in place whole: an earlier copy stays until
    // the new one is complete.
    QSaveFile copy(cachePath);
    if (!copy.open(QIODevice::WriteOnly))
        return false;
    while (!local.atEnd()) {
        // Copied in pieces of at most 1 MiB to limit memory: a 2.5 MiB file takes three reads. An
        // empty piece before the end means a read error.
        const QByteArray chunk = local.read(1 << 20);
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size()) {
            copy.cancelWriting();
            return false;
        }
    }
    // After a read error commit is not reached, and QSaveFile discards the temporary file when it
    // is destroyed.
    return local.error() == QFileDevice::NoError && copy.commit();
}

void BoardPictureLoader::onDownloadOk(QString)
{
    emit loadedOk();
}

void BoardPictureLoader::onDownloadError(QString file, int code, QString message)
{
    qDebug().noquote() << QStringLiteral(
                              "[Board] Download Picture Error! (File=%1 Code=%2 Message=%3)")
                              .arg(file)
                              .arg(code)
                              .arg(message);
    emit loadedError();
}

void BoardPictureLoader::onDownloadProgress(QString, qlonglong sentBytes, qlonglong totalBytes)
{
    if (totalBytes != 0)
        emit loadedProgress(int(double(sentBytes) / double(totalBytes) * 100));
}

} // namespace LS
