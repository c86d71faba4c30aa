#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace LS {

class CourseDownloadTag;
class DownloadHelper;

// Process-wide registry of the course cards' picture downloads: one transfer per
// local file at a time, however many cards ask for it.
class CourseDownloadManager : public QObject
{
    Q_OBJECT
public:
    static CourseDownloadManager *getInstance();

    // Starts the download of url to localPath, or joins the one under way to that
    // path; null (and nothing started) for an empty url.
    CourseDownloadTag *downloadFile(const QString &url, const QString &localPath);
    bool isNeedDownload(const QString &localPath) const;

private slots:
    void slotDownloadSucceed(const QString &file_path);
    void slotDownloadNetError(const QString &file_path, int code, const QString &msg);
    void slotDownloadStopped(const QString &file_path);

private:
    CourseDownloadManager();

    // Ends the tag of that path: it emits its end signal, leaves the registry and
    // is deleted once the signal has been delivered.
    void finishTag(const QString &file_path, bool succeeded);

    QMap<QString, CourseDownloadTag *> m_pending;
    DownloadHelper *m_downloader = nullptr;
};

} // namespace LS
