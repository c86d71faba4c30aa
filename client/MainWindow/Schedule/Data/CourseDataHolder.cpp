/*
 * Loads the upcoming courses, files them by day and applies pushed changes to them. A refresh
 * reply goes through resetData, which rebuilds the map, the notifier's id index and the collector
 * from one list. Pushes arrive as CourseNotifier signals, and their slots change the map and the
 * collector before the holder announces the change. The course objects are shared with the
 * receivers of these signals, so an object may outlive its place in the map.
 */
#include "CourseDataHolder.h"

#include "CourseNotifier.h"
#include "IncompleteCourseCollector.h"

#include "Http/Course/CourseHttpHelper.h"
#include "MainWindow/Schedule/Cache/MainCoursewareCacheManager.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"

#include <QDebug>

#include <algorithm>

namespace LS {

namespace {

constexpr int kOrderFlag = CourseListResponse::KindFuture;

SortableDateString dayOf(const CourseInfo &info)
{
    // Filing and lookup both derive the day from course_time with the same flag. A filed object's
    // course_time must therefore not change in place, or it would no longer be found under its
    // day.
    return SortableDateString::fromCourseTime(info.course_time, kOrderFlag);
}

// The first course in map order that pred accepts.
template<typename Pred>
QSharedPointer<CourseInfoObject> firstCourse(const CourseDataMap &map, Pred pred)
{
    for (const CourseDayCourses &day : map) {
        for (const QSharedPointer<CourseInfoObject> &obj : day) {
            if (pred(obj->info()))
                return obj;
        }
    }
    return {};
}

// The practice course that the logged-in user created, if the schedule holds one.
QSharedPointer<CourseInfoObject> usersTrialCourse(const CourseDataMap &map)
{
    const UserConfig *user = UserConfig::Get();
    // Without a logged-in user there is no uid to compare, so no course counts as the user's own.
    if (!user)
        return {};
    const quint32 uid = user->GetUid();
    return firstCourse(map, [uid](const CourseInfo &info) {
        return info.class_type == 1 && info.host_uid == uid;
    });
}

} // namespace

CourseDataHolder *CourseDataHolder::getInstance()
{
    static CourseDataHolder instance;
    return &instance;
}

CourseDataHolder::CourseDataHolder()
    : m_notifier(new CourseNotifier(this)), m_collector(new IncompleteCourseCollector(this))
{
    connect(m_notifier, &CourseNotifier::courseAdded, this, &CourseDataHolder::slotCourseAdded);
    connect(m_notifier, &CourseNotifier::courseDeleted, this, &CourseDataHolder::slotCourseDeleted);
    connect(m_notifier, &CourseNotifier::courseOver, this, &CourseDataHolder::slotCourseOver);
    connect(m_notifier, &CourseNotifier::courseUpdated, this, &CourseDataHolder::slotCourseUpdated);
    connect(m_notifier, &CourseNotifier::courseMateUpdated, this,
            &CourseDataHolder::slotCourseMateUpdated);
    connect(m_notifier, &CourseNotifier::courseTimeUpdated, this,
            &CourseDataHolder::slotCourseTimeUpdated);
    connect(m_collector, &IncompleteCourseCollector::incompleteCountChanged, this,
            &CourseDataHolder::incompleteCountChanged);
    connect(m_collector, &IncompleteCourseCollector::incompleteCourseReset, this,
            &CourseDataHolder::incompleteCourseReset);
    // Gives m_courseClient its first client, so the pointer is set from construction on.
    renewCourseClient();
}

void CourseDataHolder::renewCourseClient()
{
    // Only the newest refresh may fill the schedule: the replies to earlier ones go
    // with the client that asked for them.
    if (m_courseClient) {
        // The disconnect stops a late reply at once, while deletion waits for the event loop. The
        // wait matters because a receiver of refreshFinished may call refresh() while the old
        // client is still emitting its reply.
        m_courseClient->disconnect(this);
        m_courseClient->deleteLater();
    }
    m_courseClient = new CourseHttpHelper(this);
    connect(m_courseClient, &CourseHttpHelper::courseListReply, this, &CourseDataHolder::resetData);
    connect(m_courseClient, &CourseHttpHelper::courseListNetError, this,
            &CourseDataHolder::slotRefreshNetError);
}

void CourseDataHolder::refresh()
{
    const UserConfig *user = UserConfig::Get();
    // Returning before the client is renewed leaves a request already under way able to deliver.
    // The present schedule also stays until a reply or a network error comes in.
    if (!user)
        return;
    renewCourseClient();
    CourseListRequest request;
    request.kind = CourseListResponse::KindFuture;
    request.phone_no = user->GetAccount();
    request.version = 1;
    m_courseClient->queryCourseList(request);
}

void CourseDataHolder::resetData(QSharedPointer<CourseListResponse> response)
{
    // The old schedule goes even when the reply turns out to be an error, so a failed refresh
    // leaves the map empty. A null response is reported as -1.
    clearAllData();
    if (!response || response->code != 0) {
        emit refreshErrorRespond(response ? response->code : -1);
        return;
    }
    classfiy(response->course_list);
    // The order matters: the collector reads the map that classfiy has just filled, and the pushes
    // released by onScheduleViewReady need the courses already registered by id. Signals from
    // those held pushes therefore come before refreshFinished.
    m_collector->reset(m_courseMap);
    downloadAllCourseCache(response->course_list);
    m_notifier->onScheduleViewReady();
    emit refreshFinished();
}

void CourseDataHolder::slotRefreshNetError(int code, const QString &msg)
{
    clearAllData();
    emit refreshNetError(code, msg);
}

// The three are emptied together, since a course left in the notifier would still react to pushes
// although the map no longer holds it.
void CourseDataHolder::clearAllData()
{
    m_courseMap.clear();
    m_notifier->clear();
    m_collector->clear();
}

void CourseDataHolder::classfiy(const QVector<CourseInfo> &courses)
{
    for (const CourseInfo &info : courses) {
        const QSharedPointer<CourseInfoObject> obj = createNewCourseObject(info);
        // The subscript creates the day on its first course. Courses are appended in reply order
        // and each day is sorted once at the end.
        m_courseMap[dayOf(info)].append(obj);
        m_notifier->addNotifiedCourse(obj);
    }
    sort();
}

void CourseDataHolder::sort()
{
    for (CourseDayCourses &day : m_courseMap)
        sortByCourseTime(day);
}

void CourseDataHolder::sortByCourseTime(CourseDayCourses &courses)
{
    // std::sort is not stable, so courses with the same course_time may end up in either order.
    std::sort(
        courses.begin(), courses.end(),
        [](const QSharedPointer<CourseInfoObject> &a, const QSharedPointer<CourseInfoObject> &b) {
            return a->info().course_time < b->info().course_time;
        });
}

// Both ways into the map, a full load and a pushed course, create their objects here, so each
// object's own mate reply reaches the holder.
QSharedPointer<CourseInfoObject> CourseDataHolder::createNewCourseObject(const CourseInfo &info)
{
    const auto obj = QSharedPointer<CourseInfoObject>::create(info);
    // A weak capture: the connection lives as long as the object and must not keep it.
    const QWeakPointer<CourseInfoObject> weak = obj;
    connect(obj.data(), &CourseInfoObject::mateHttpUpdated, this,
            [this, weak](QSharedPointer<CourseMateResponse> resp) {
                slotCourseHttpMateUpdated(weak.toStrongRef(), resp);
            });
    return obj;
}

bool CourseDataHolder::holds(const QSharedPointer<CourseInfoObject> &obj) const
{
    const auto day = m_courseMap.constFind(dayOf(obj->info()));
    // contains compares the pointers, not the course ids. An object from an earlier load is thus
    // not held even if the same course was loaded again.
    return day != m_courseMap.constEnd() && day.value().contains(obj);
}

QSharedPointer<CourseInfoObject> CourseDataHolder::searchFutureInviteCode(const QString &code) const
{
    return firstCourse(m_courseMap,
                       [&code](const CourseInfo &info) { return info.invitationCode == code; });
}

QSharedPointer<const CourseInfoObject> CourseDataHolder::getIncompeleteCourseTop() const
{
    return m_collector->top();
}

bool CourseDataHolder::isTrialCourseExist() const
{
    return !usersTrialCourse(m_courseMap).isNull();
}

CourseInfo CourseDataHolder::trialCourseInfo() const
{
    const QSharedPointer<CourseInfoObject> trial = usersTrialCourse(m_courseMap);
    // A default CourseInfo stands for no such course; isTrialCourseExist() tells the two cases
    // apart.
    return trial ? trial->info() : CourseInfo();
}

void CourseDataHolder::downloadAllCourseCache(const QVector<CourseInfo> &courses)
{
    for (const CourseInfo &course : courses) {
        // A course without a net_path has no courseware to fetch.
        if (!course.mate.net_path.isEmpty())
            MainCoursewareCacheManager::getInstance()->download(course);
    }
}

void CourseDataHolder::slotCourseAdded(const CourseInfo &info)
{
    const QSharedPointer<CourseInfoObject> obj = createNewCourseObject(info);
    m_collector->onCourseAdded(obj);
    const SortableDateString day = dayOf(info);
    auto it = m_courseMap.find(day);
    if (it == m_courseMap.end()) {
        // A new day starts with this one course and needs no sorting; an existing day is sorted
        // again after the append.
        m_courseMap.insert(day, CourseDayCourses{obj});
    } else {
        it.value().append(obj);
        sortByCourseTime(it.value());
    }
    // The notifier does not register a pushed course itself. Without this call later pushes would
    // not find the course, and a repeated add would enter it twice.
    m_notifier->addNotifiedCourse(obj);
    qInfo().noquote() << "Course Added: " + info.course_id;
    // Emitted last, so that receivers reading courseMap() already find the course in its place.
    emit courseAdded(obj);
}

void CourseDataHolder::slotCourseDeleted(QSharedPointer<CourseInfoObject> obj)
{
    if (!obj)
        return;
    m_collector->onCourseDeleted(obj->info().course_id);
    const auto it = m_courseMap.find(dayOf(obj->info()));
    if (it != m_courseMap.end()) {
        it.value().removeAll(obj);
        // An emptied day is erased so that the map has no day without courses, which the trees
        // would otherwise take for a day to show.
        if (it.value().isEmpty())
            m_courseMap.erase(it);
    }
    qInfo().noquote() << "Course Deleted: " + obj->info().course_id;
    emit courseDeleted(obj);
}

void CourseDataHolder::slotCourseOver(QSharedPointer<CourseInfoObject> obj)
{
    if (!obj)
        return;
    // Receivers get courseDeleted before courseOver, and the course has left the map by then.
    slotCourseDeleted(obj);
    qInfo().noquote() << "Course Over: " + obj->info().course_id;
    emit courseOver();
}

void CourseDataHolder::slotCourseUpdated(QSharedPointer<CourseInfoObject> obj,
                                         const CourseInfo &info)
{
    if (!obj)
        return;
    // The object is changed in place, so widgets holding it see the new data. No refiling or
    // sorting is needed because the notifier sends a changed course_time to slotCourseTimeUpdated
    // instead.
    obj->updateData(info);
    m_collector->onCourseUpdated(obj);
    emit courseUpdated(obj);
}

void CourseDataHolder::slotCourseTimeUpdated(QSharedPointer<CourseInfoObject> obj,
                                             const CourseInfo &newInfo)
{
    if (!obj)
        return;
    // The old object keeps its old time, so a course moved from Monday to Wednesday is still found
    // and removed under Monday. A new object is then filed under Wednesday and replaces the old
    // one in the notifier's index.
    slotCourseDeleted(obj);
    // The notifier does not emit the object's own signal on this path, so whoever holds the old
    // object learns of its end here.
    emit obj->deleted();
    slotCourseAdded(newInfo);
}

void CourseDataHolder::slotCourseMateUpdated(QSharedPointer<CourseInfoObject> obj,
                                             const MateInfo &mate)
{
    if (!obj)
        return;
    // Copied before setMate overwrites it, so that receivers can still tell which url was
    // replaced.
    const QString oldOriginUrl = obj->info().mate.origin_url;
    obj->setMate(mate);
    m_collector->onCourseUpdated(obj);
    emit courseMateUpdated(oldOriginUrl, obj);
}

void CourseDataHolder::slotCourseHttpMateUpdated(QSharedPointer<CourseInfoObject> obj,
                                                 QSharedPointer<CourseMateResponse> resp)
{
    // obj is null when the course object was destroyed before its reply was handled.
    if (!obj || !resp)
        return;
    obj->setMate(resp->mate_info);
    // Objects of an earlier load live on in widgets; only the schedule's own count.
    if (holds(obj))
        m_collector->onCourseUpdated(obj);
}

} // namespace LS
