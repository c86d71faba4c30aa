/*
 * Declares the shared schedule holder through which widgets read courses and hear of changes.
 * Readers take courseMap() or a search result and then follow the signals, while the private slots
 * are the entry points for the notifier's pushes and the mate replies. Instances come from
 * getInstance() alone, as the constructor is private.
 */
#pragma once

#include "CourseDataMap.h"

#include "Http/Course/CourseInfo.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace LS {

class CourseHttpHelper;
class CourseNotifier;
class IncompleteCourseCollector;
struct CourseListResponse;
struct CourseMateResponse;

// Process-wide holder of the user's upcoming courses, by day, earliest first. It
// loads them from the course service, keeps them up to date with the course pushes
// and announces every change.
class CourseDataHolder : public QObject
{
    Q_OBJECT
public:
    static CourseDataHolder *getInstance();

    // Asynchronous: returns at once, and the outcome arrives as refreshFinished,
    // refreshErrorRespond or refreshNetError. Without a logged-in user it does nothing and emits
    // none of them.
    void refresh();
    // The first course, in map order, whose invitation code is exactly code.
    QSharedPointer<CourseInfoObject> searchFutureInviteCode(const QString &code) const;
    QSharedPointer<const CourseInfoObject> getIncompeleteCourseTop() const;
    bool isTrialCourseExist() const;
    // Returns a copy, default-constructed when there is no such course.
    CourseInfo trialCourseInfo() const;
    void clearAllData();
    void downloadAllCourseCache(const QVector<CourseInfo> &courses);
    // A reference to the live map: iterators into it do not survive a refresh, an added course or
    // a deleted one.
    const CourseDataMap &courseMap() const { return m_courseMap; }

signals:
    void refreshFinished();
    // The request itself failed; the schedule has been emptied by then, as it has for
    // refreshErrorRespond.
    void refreshNetError(int code, QString msg);
    void courseAdded(QSharedPointer<LS::CourseInfoObject> obj);
    // The object is already out of the map. Also sent when a course is over and, followed by
    // courseAdded, when its time changes.
    void courseDeleted(QSharedPointer<const LS::CourseInfoObject> obj);
    void courseUpdated(QSharedPointer<const LS::CourseInfoObject> obj);
    // oldOriginUrl is the url before the change; obj already carries the new one.
    void courseMateUpdated(QString oldOriginUrl, QSharedPointer<const LS::CourseInfoObject> obj);
    void courseOver();
    void incompleteCountChanged(int inc);
    void incompleteCourseReset(int inc);
    // Carries the reply's non-zero code, or -1 when there was no response object.
    void refreshErrorRespond(int code);

private slots:
    void slotRefreshNetError(int code, const QString &msg);
    void slotCourseDeleted(QSharedPointer<LS::CourseInfoObject> obj);
    void slotCourseAdded(const LS::CourseInfo &info);
    void slotCourseOver(QSharedPointer<LS::CourseInfoObject> obj);
    void slotCourseUpdated(QSharedPointer<LS::CourseInfoObject> obj, const LS::CourseInfo &info);
    void slotCourseMateUpdated(QSharedPointer<LS::CourseInfoObject> obj, const LS::MateInfo &mate);
    void slotCourseHttpMateUpdated(QSharedPointer<LS::CourseInfoObject> obj,
                                   QSharedPointer<LS::CourseMateResponse> resp);
    void slotCourseTimeUpdated(QSharedPointer<LS::CourseInfoObject> obj,
                               const LS::CourseInfo &newInfo);

private:
    CourseDataHolder();

    void resetData(QSharedPointer<CourseListResponse> response);
    void classfiy(const QVector<CourseInfo> &courses);
    void sort();
    static void sortByCourseTime(CourseDayCourses &courses);
    QSharedPointer<CourseInfoObject> createNewCourseObject(const CourseInfo &info);
    void renewCourseClient();
    bool holds(const QSharedPointer<CourseInfoObject> &obj) const;

    // Holds no empty days, and each day is kept sorted by course_time.
    CourseDataMap m_courseMap;
    CourseNotifier *m_notifier = nullptr;
    IncompleteCourseCollector *m_collector = nullptr;
    // Replaced on each refresh, so the pointer must not be kept elsewhere.
    CourseHttpHelper *m_courseClient = nullptr;
};

} // namespace LS
