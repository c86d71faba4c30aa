#pragma once

#include "MainWindow/Schedule/Cache/CoursewareCacheNecessaryInfo.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace LS {

class CourseCacheTask;
struct CoursewareInfo;
struct FetchCoursewareMd5Response;

// Tells a courseware window where the cached file or unpacked package of its
// courseware lies, downloads it when the window allows, and reports a miss otherwise.
class CoursewareCacheSolver : public QObject
{
    Q_OBJECT
public:
    enum CacheMissReason {
        FetchMd5Failed = 0,
        InvalidEntry = 1,
        DownloadFailed = 2,
        AutoDownloadOff = 3,
        TaskNotStarted = 4,
        Md5Mismatched = 5,
        NotCachedAfterDownload = 6,
        UncompressedTreeInvalid = 7,
    };
    Q_ENUM(CacheMissReason)

    CoursewareCacheSolver(const CoursewareInfo *courseware, QObject *parent = nullptr);
    ~CoursewareCacheSolver() override;

    void fetchCache();
    void setAutoDownloadCache(bool on) { m_autoDownload = on; }
    void closeMd5Checking() { m_md5Check = false; }
    void onCoursewareUpdated(const CoursewareInfo *courseware);

    bool checkDownloadResult(const QString &path);
    void startDownloadIfAuto();
    void startDownload();

    // Whether a folder holds an unpacked tree without empty files.
    static bool checkUncompressedTree(const QString &dir);

signals:
    void cacheDownloadFinished(QString cachePath);
    void downloadProgressChanged(QString file_path, qlonglong bytes_sent, qlonglong bytes_total);
    void cacheMiss();
    void downloadStart();

private slots:
    void checkMd5OnDownloadFinished(QString filePath);
    void slotFetchMd5Done(QSharedPointer<LS::FetchCoursewareMd5Response> resp);
    void slotFetchMd5NetError();
    void onDownloadNetError();
    void onTaskFinished(QString filePath);

private:
    void retarget(const CoursewareInfo *courseware);
    void miss(CacheMissReason reason);

    const CoursewareInfo *m_courseware = nullptr;
    bool m_autoDownload = false;
    bool m_md5Check = true;
    QSharedPointer<CourseCacheTask> m_task;
    CoursewareCacheNecessaryInfo m_entry;
};

} // namespace LS
