#pragma once

#include "CourseCacheTask.h"

namespace LS {

// A cache task for a zipped package: after the download it unpacks the package
// off the GUI thread, and the entry becomes a folder with the unpacked tree. Only
// that folder ever lies under the entry's name; the package and the half-unpacked
// folder keep temporary names, so a stop at any point leaves nothing that counts as
// cached.
class CourseCompressedCacheTask : public CourseCacheTask
{
    Q_OBJECT
public:
    CourseCompressedCacheTask(const CoursewareCacheNecessaryInfo &entry, QObject *parent = nullptr);

    void uncompress();
    QString getZipFilePath() const { return m_zipPath; }
    // Where the package is unpacked before it takes the entry's place.
    QString uncompressTmpPath() const { return m_unpackPath; }

protected:
    void preDownload() override;
    void afterDownload() override;
    QString downloadedFilePath() const override { return m_zipPath; }

private slots:
    void onUncompressFinished();
    void onUncompressFailed();

private:
    // Fixed from the entry's path, so the next attempt finds what a stopped one left.
    QString m_zipPath;
    QString m_unpackPath;
};

} // namespace LS
