/*
 * Keeps the still picture of a board video, which comes either as a local snapshot or as a web
 * address. An address leads to a cache file named after it, which is shown if present and
 * downloaded if not. Once a local snapshot has its address, it is copied to that same cache name,
 * so a later lookup finds it on disk.
 */
#include "BoardVideoMediaObject.h"

#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardVideoMediaWidget.h"
#include "Http/Download/DownloadHelper.h"
#include "UserConfig.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace LS {

BoardVideoMediaObject::BoardVideoMediaObject(BoardMultimediaLayer *layer)
    : BoardAVMediaObject(false, new BoardVideoMediaWidget(nullptr), layer)
{
    setupDropShadow(0, 4, 14, QColor(0x00, 0x00, 0x00, 0x44));
}

BoardVideoMediaWidget *BoardVideoMediaObject::videoWidget() const
{
    // The cast relies on the constructor, which hands a widget of this type to the base.
    return static_cast<BoardVideoMediaWidget *>(getWidget());
}

void BoardVideoMediaObject::setIcon(const QString &icon)
{
    if (icon.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        // A repeated address starts no second download.
        if (icon == m_iconUrl)
            return;
        m_iconUrl = icon;
        const QString cached = getCacheIconPath();
        if (!cached.isEmpty() && QFileInfo::exists(cached))
            videoWidget()->setIcon(cached);
        else
            downloadIconFile();
        return;
    }
    if (icon == m_snapshotPath)
        return;
    m_snapshotPath = icon;
    emit snapshotted(icon);
    videoWidget()->setIcon(icon);
}

// The name is the MD5 of the whole address plus the extension of its file name: "a.b.png" gives
// ".png", while a name without a dot is appended whole. A query takes part in the hash but not in
// the extension.
QString BoardVideoMediaObject::getCacheIconPath() const
{
    const QUrl url(m_iconUrl);
    UserConfig *user = UserConfig::Get();
    if (!url.isValid() || m_iconUrl.isEmpty() || !user)
        return QString();
    const QString text = url.toString();
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString fileName = url.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return user->GetCWSaveDir() + md5 + (dot < 0 ? fileName : fileName.mid(dot));
}

void BoardVideoMediaObject::downloadIconFile()
{
    const QString target = getCacheIconPath();
    if (target.isEmpty())
        return;
    auto *downloader = new DownloadHelper(this);
    connect(downloader, &DownloadHelper::signal_downloadFileSucceed, this,
            [this, downloader](const QString &file) {
                videoWidget()->setIcon(file);
                // Deferred deletion, as the downloader is still emitting this signal.
                downloader->deleteLater();
            });
    // The default picture stays.
    connect(downloader, &DownloadHelper::signal_downloadFileNetError, downloader,
            &QObject::deleteLater);
    downloader->DownloadFile(m_iconUrl, target);
}

bool BoardVideoMediaObject::generateIconCache()
{
    if (m_snapshotPath.isEmpty() || !QFileInfo::exists(m_snapshotPath))
        return false;
    const QString cached = getCacheIconPath();
    if (cached.isEmpty())
        return false;
    // Copied beside it first: a failed copy leaves the old cache file in place.
    const QString partial = cached + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover from an earlier attempt would make it fail.
    QFile::remove(partial);
    if (!QFile::copy(m_snapshotPath, partial))
        return false;
    // QFile::rename does not replace an existing file either.
    QFile::remove(cached);
    if (QFile::rename(partial, cached))
        return true;
    QFile::remove(partial);
    return false;
}

void BoardVideoMediaObject::updateLocalPicture(const QString &url)
{
    // Set first, because the cache path is derived from it. The widget is left alone.
    m_iconUrl = url;
    if (generateIconCache())
        emit modified();
}

} // namespace LS
