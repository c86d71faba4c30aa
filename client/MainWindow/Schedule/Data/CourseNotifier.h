#pragma once

#include "Http/Course/CourseInfo.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace LS {

class CourseInfoObject;

// Turns the course pushes about the upcoming schedule into changes of its course
// objects and into signals for the schedule's holder. Pushes that arrive before the
// schedule has loaded once are held back and applied after that first load.
class CourseNotifier : public QObject
{
    Q_OBJECT
public:
    explicit CourseNotifier(QObject *parent = nullptr);

    void addNotifiedCourse(QSharedPointer<CourseInfoObject> obj);
    // Empties the course index; held-back pushes stay.
    void clear();
    void onScheduleViewReady();

    static void parseCourseInfo(const QJsonObject &obj, CourseInfo &info);
    static void parseMateInfo(const QJsonObject &obj, MateInfo &mate);
    static QString parseCourseId(const QJsonObject &obj);

public slots:
    void parseMsgObject(int id, const QJsonObject &obj);

signals:
    void courseAdded(LS::CourseInfo info);
    void courseDeleted(QSharedPointer<LS::CourseInfoObject> obj);
    void courseUpdated(QSharedPointer<LS::CourseInfoObject> obj, LS::CourseInfo info);
    void courseOver(QSharedPointer<LS::CourseInfoObject> obj);
    void courseMateUpdated(QSharedPointer<LS::CourseInfoObject> obj, LS::MateInfo mateinfo);
    void courseTimeUpdated(QSharedPointer<LS::CourseInfoObject> obj, LS::CourseInfo newInfo);

private:
    void notifyAllCache();
    void notify(int id, const QJsonObject &obj);

    void notifyCourseAdded(const CourseInfo &info);
    void notifyCourseUpdated(const CourseInfo &info);
    void notifyCourseDeleted(const QString &courseId);
    void notifyCourseAlmostStart(const QString &courseId);
    void notifyCourseAlreadyStart(const QString &courseId);
    void notifyCourseOver(const QString &courseId);
    void notifyMateUrlUpdate(const QString &courseId, const MateInfo &mate);
    void forget(const QSharedPointer<CourseInfoObject> &obj);

    QHash<QString, QSharedPointer<CourseInfoObject>> m_courses;
    // Held-back pushes by id, each id's in the order received.
    QMap<int, QList<QJsonObject>> m_cache;
    bool m_waiting = true;
};

} // namespace LS
