#pragma once

#include "CourseCacheTask.h"

namespace LS {

// A cache task for a zipped package: after the download it unpacks the package
// off the GUI thread, and the entry becomes a folder with the unpacked tree. Only
// that whole folder ever comes under the entry's name, in one rename; the package and the
// half-unpacked folder keep temporary names of this process's own, so neither a stop at any
// point nor another client filling the same entry leaves anything that counts as cached and
// is not whole.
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
    bool putUnpackedInPlace();
    static bool isWholeEntry(const QString &path);

    QString m_zipPath;
    QString m_unpackPath;
};

} // namespace LS
