#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace LS {

class DownloadHelper;

// Where a board picture's file comes from: a local file, or a cloud address that is
// downloaded into the account's courseware cache under a name derived from it.
class BoardPictureLoader : public QObject
{
    Q_OBJECT
public:
    BoardPictureLoader(const QString &path, QObject *parent);

    // Starts the download into the cache; the outcome comes as a signal.
    bool loadFromCloud();
    QString getCloudFilePath() const;
    QString getLocalFilePath() const { return m_localFilePath; }
    // The cache file of the cloud address; empty while nobody is logged in.
    QString getCacheFilePath() const;
    bool existsCache() const;
    // The local file was uploaded under this address: it becomes the cached copy.
    bool loadFromLocal(const QString &url);

    // The cache file of an address: the MD5 of the address and the suffix of its file
    // name, in the given folder.
    static QString cacheFilePath(const QString &folder, const QUrl &url);

signals:
    void loadedOk();
    void loadedError();
    void loadedProgress(int progress);

private slots:
    void onDownloadOk(QString file);
    void onDownloadError(QString file, int code, QString message);
    void onDownloadProgress(QString file, qlonglong sentBytes, qlonglong totalBytes);

private:
    QUrl m_url;
    QString m_localFilePath;
    DownloadHelper *m_downloader = nullptr;
};

} // namespace LS
