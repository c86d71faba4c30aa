#pragma once

#include "CourseCacheTask.h"

namespace LS {

// A cache task for a zipped package: after the download it unpacks the package
// off the GUI thread, and the entry becomes a folder with the unpacked tree.
class CourseCompressedCacheTask : public CourseCacheTask
{
    Q_OBJECT
public:
    using CourseCacheTask::CourseCacheTask;

    void uncompress();
    QString getZipFilePath() const { return getDownloadFilePath(); }
    // Where the package is unpacked before it takes the entry's place.
    QString uncompressTmpPath() const { return getDownloadFilePath() + kTmpSuffix; }

protected:
    void afterDownload() override;

private slots:
    void onUncompressFinished();
    void onUncompressFailed();
};

} // namespace LS
