#pragma once

#include "CourseCacheQueue.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

namespace LS {

class ClassroomWindow;
class CourseCacheTask;
class CourseInfoObject;
struct CourseInfo;

// Pre-caches the main courseware of the user's upcoming courses while the main
// window is open: one download at a time, the earliest course first, paused while
// a live class is open.
class MainCoursewareCacheManager : public QObject
{
    Q_OBJECT
public:
    static void create();
    static MainCoursewareCacheManager *getInstance();
    static void destroy();

    void download(const CourseInfo &course);
    void stopAll();
    void cancelAndBlock();
    void startDownload(QSharedPointer<CourseCacheTask> &task);
    bool isCurrentClassMainCourseware(QSharedPointer<const CourseInfoObject> obj) const;
    void cancelAllDownloadingTask();

private slots:
    void slotCourseAdded(QSharedPointer<LS::CourseInfoObject> obj);
    void slotCourseUpdated(QSharedPointer<const LS::CourseInfoObject> obj);
    void slotCourseMateUpdated(QString oldOriginUrl,
                               QSharedPointer<const LS::CourseInfoObject> obj);
    void slotEnterRoom(const LS::ClassroomWindow *wnd);
    void slotCloseRoom();
    void onTaskDone(QString filePath);
    void onTaskStopped(QString filePath);

private:
    MainCoursewareCacheManager();

    void onLiveClassroomDestroyed();

    CourseCacheQueue m_queue;
    QMap<QString, QSharedPointer<CourseCacheTask>> m_downloading;
    QPointer<const ClassroomWindow> m_liveClassroom;
};

} // namespace LS
