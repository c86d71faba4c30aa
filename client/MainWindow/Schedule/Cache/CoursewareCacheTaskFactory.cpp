/*
 * Turns a cache entry into a download task, choosing the class by whether the URL ends in .zip;
 * the overloads for a record and for a name with URL build the entry first and go through the same
 * check.
 */
#include "CoursewareCacheTaskFactory.h"

#include "CourseCompressedCacheTask.h"
#include "CoursewareCacheNecessaryInfo.h"

#include "Base/DebugUtility.h"

namespace LS {

QSharedPointer<CourseCacheTask>
CoursewareCacheTaskFactory::createSharedTask(const CoursewareCacheNecessaryInfo &entry)
{
    if (!entry.checkValid()) {
        qLogAssert(false, QStringLiteral("CoursewareCacheTaskFactory::createSharedTask"));
        // Callers must test for null: an entry without name or URL gives no task.
        return {};
    }
    if (entry.isCompressionTask())
        return QSharedPointer<CourseCacheTask>(new CourseCompressedCacheTask(entry));
    return QSharedPointer<CourseCacheTask>(new CourseCacheTask(entry));
}

QSharedPointer<CourseCacheTask> CoursewareCacheTaskFactory::createSharedTask(const MateInfo &mate)
{
    return createSharedTask(CoursewareCacheNecessaryInfo(mate));
}

QSharedPointer<CourseCacheTask> CoursewareCacheTaskFactory::createSharedTask(const QString &name,
                                                                             const QString &url)
{
    return createSharedTask(CoursewareCacheNecessaryInfo(name, url));
}

} // namespace LS
