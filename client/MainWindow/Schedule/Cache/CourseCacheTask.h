#pragma once

#include "CoursewareCacheNecessaryInfo.h"

#include "Http/Download/Manager/DownloadTask.h"

#include <QSet>

namespace LS {

// A download that fills one cache entry.
class CourseCacheTask : public DownloadTask
{
    Q_OBJECT
public:
    CourseCacheTask(const CoursewareCacheNecessaryInfo &entry, QObject *parent = nullptr);

    void setTimeKey(qint64 key) { m_timeKey = key; }
    qint64 timeKey() const { return m_timeKey; }
    void setRenameWithLocalFileMd5() { m_renameWithMd5 = true; }
    bool isCached() const { return m_entry.checkCached(); }

    void addRef(const QString &ref) { m_refs.insert(ref); }
    int removeRef(const QString &ref) { return m_refs.remove(ref) ? 1 : 0; }
    int refCount() const { return m_refs.size(); }

    const CoursewareCacheNecessaryInfo &entry() const { return m_entry; }

protected:
    void preDownload() override;
    void afterDownload() override;
    // With the rename flag on, the task's path becomes itself followed by the MD5 of
    // the content of file; returns whether it changed.
    bool applyContentMd5(const QString &file);

private:
    CoursewareCacheNecessaryInfo m_entry;
    QSet<QString> m_refs;
    qint64 m_timeKey = 0;
    bool m_renameWithMd5 = false;
};

} // namespace LS
