#pragma once

#include <QSharedPointer>
#include <QString>

namespace LS {

class CourseCacheTask;
class CoursewareCacheNecessaryInfo;
struct MateInfo;

// Makes the cache task that fits an entry: a compressed one for a zipped package.
class CoursewareCacheTaskFactory
{
public:
    QSharedPointer<CourseCacheTask> createSharedTask(const CoursewareCacheNecessaryInfo &entry);
    QSharedPointer<CourseCacheTask> createSharedTask(const MateInfo &mate);
    QSharedPointer<CourseCacheTask> createSharedTask(const QString &name, const QString &url);
};

} // namespace LS
