/*
 * Loads the history page by page into one map of days and keeps it in step with the course pushes.
 * refresh() starts over and asks for the first page; its reply sets the page count, from which
 * getNextPage() counts down, one offset for each request. Each reply is sorted into a day map of
 * its own, merged into m_courseMap and then announced, by refreshDone() for a refresh and by
 * dataModify() for a later page. A failed request puts its page back on the count.
 */
#include "CoursePagedDataHolder.h"

#include "Http/Course/CourseHttpHelper.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include <QDebug>

#include <algorithm>
#include <iterator>

namespace LS {

namespace {

// Goes into each key of the map. Comparison uses the flag of the left key alone, so a key given to
// getDateCourse() or getDistanceByDate() must carry this flag too.
constexpr int kOrderFlag = CourseListResponse::KindHistory;
// A first page this short is followed by the next page at once, so that the list
// has enough rows to scroll.
constexpr int kShortFirstPage = 9;

} // namespace

CoursePagedDataHolder *CoursePagedDataHolder::getInstance()
{
    static CoursePagedDataHolder instance;
    return &instance;
}

CoursePagedDataHolder::CoursePagedDataHolder(QObject *parent) : QObject(parent)
{
    renewCourseClient();
    // The pushes are connected once here, unlike the replies, which are connected again for each
    // new client.
    const WebSocketCourseDispatchAgent *agent =
        WebSocketJobDispatcher::getInstance()->courseAgent();
    connect(agent, &WebSocketCourseDispatchAgent::historyCourseUpdateNotify, this,
            &CoursePagedDataHolder::slotCourseUpdated);
    connect(agent, &WebSocketCourseDispatchAgent::historyCourseDeleteNotify, this,
            &CoursePagedDataHolder::slotCourseDeleted);
    connect(agent, &WebSocketCourseDispatchAgent::historyListUpdatedNotify, this,
            &CoursePagedDataHolder::slotListUpdated);
}

void CoursePagedDataHolder::renewCourseClient()
{
    // A reply to a request sent before the last start-over must not mix into the new
    // result: the earlier requests go with the client that sent them.
    if (m_courseClient) {
        // clear() can run inside a signal of this very client, when a receiver of fetchDataError()
        // calls refresh(), so the client is cut off now but deleted only from the event loop.
        m_courseClient->disconnect(this);
        m_courseClient->deleteLater();
    }
    m_courseClient = new CourseHttpHelper(this);
    connectClient();
}

void CoursePagedDataHolder::connectClient()
{
    connect(m_courseClient, &CourseHttpHelper::getCoursePagedMetaReply, this,
            &CoursePagedDataHolder::slotGetPagedMetaReply);
    connect(m_courseClient, &CourseHttpHelper::getCoursePagedMetaNetError, this,
            &CoursePagedDataHolder::onFetchDataNetError);
    connect(m_courseClient, &CourseHttpHelper::getPageIndexCoursesReply, this,
            &CoursePagedDataHolder::slotGetPageCoursesReply);
    connect(m_courseClient, &CourseHttpHelper::getPageIndexCoursesNetError, this,
            &CoursePagedDataHolder::onFetchDataNetError);
}

void CoursePagedDataHolder::clear()
{
    renewCourseClient();
    m_courseMap.clear();
    m_total = 0;
    m_pages = 0;
    m_remainingPages = 0;
    m_pageSize = 0;
    m_refreshing = false;
}

void CoursePagedDataHolder::refresh()
{
    clear();
    m_refreshing = true;
    GetCoursePagedMetaRequest request;
    request.version = 1;
    m_courseClient->getCoursePagedMeta(request);
}

// Counts down: with 5 pages takeFigures() leaves 4, so the requests ask for offsets 3, 2, 1 and 0,
// and then isFinal() holds, even before the last reply is in. Total and page size are 0 until a
// first page has come, so nothing is asked for before that.
bool CoursePagedDataHolder::takeNextPage(unsigned int *offset)
{
    if (m_total == 0 || m_pageSize == 0 || m_remainingPages <= 0)
        return false;
    --m_remainingPages;
    *offset = unsigned(m_remainingPages);
    return true;
}

bool CoursePagedDataHolder::getNextPage()
{
    GetPageIndexCoursesRequest request;
    if (!takeNextPage(&request.offset))
        return false;
    request.version = 1;
    m_courseClient->getPageIndexCourse(request);
    return true;
}

void CoursePagedDataHolder::takeFigures(const GetCoursePagedMetaResponse &response)
{
    m_total = response.total;
    m_pages = response.pages;
    m_pageSize = response.page_size;
    // The first page is already in hand and is not counted. An empty history gives 0 rather than
    // -1, which isFinal() would not take as the end.
    m_remainingPages = m_pages > 0 ? m_pages - 1 : 0;
}

void CoursePagedDataHolder::rollback()
{
    // If the request for offset 3 fails, the count goes from 3 back to 4, and the next
    // takeNextPage() gives 3 again.
    ++m_remainingPages;
    m_refreshing = false;
}

void CoursePagedDataHolder::slotGetPagedMetaReply(
    QSharedPointer<GetCoursePagedMetaResponse> response)
{
    if (response->code != 0) {
        rollback();
        emit fetchDataError(response->code);
        return;
    }
    takeFigures(*response);
    increase(response->course_list);
    // The reply to that page finishes the refresh.
    if (response->course_list.size() <= kShortFirstPage && !isFinal() && getNextPage())
        return;
    m_refreshing = false;
    emit refreshDone();
}

void CoursePagedDataHolder::slotGetPageCoursesReply(
    QSharedPointer<GetPageIndexCoursesResponse> response)
{
    if (response->code != 0) {
        rollback();
        emit fetchDataError(response->code);
        return;
    }
    CourseDataMap delta;
    increase(response->course_list, delta);
    // The page fetched straight after a short first page belongs to the refresh, so one
    // refreshDone() stands for both pages, which are in the map by now.
    if (m_refreshing) {
        m_refreshing = false;
        emit refreshDone();
        return;
    }
    emit dataModify(delta);
}

void CoursePagedDataHolder::onFetchDataNetError(int code, const QString &msg)
{
    rollback();
    emit netError(code, msg);
}

void CoursePagedDataHolder::classifyData(const QVector<CourseInfo> &courses, CourseDataMap &out)
{
    for (const CourseInfo &info : courses) {
        const SortableDateString day =
            SortableDateString::fromCourseTime(info.course_time, kOrderFlag);
        out[day].append(QSharedPointer<CourseInfoObject>::create(info));
    }
    for (CourseDayCourses &day : out) {
        if (day.size() > 1)
            sortByCourseTime(day);
    }
}

void CoursePagedDataHolder::sortByCourseTime(CourseDayCourses &courses)
{
    // Courses with the same start time may come out in either order, as std::sort is not stable.
    std::sort(
        courses.begin(), courses.end(),
        [](const QSharedPointer<CourseInfoObject> &a, const QSharedPointer<CourseInfoObject> &b) {
            return a->info().course_time > b->info().course_time;
        });
}

void CoursePagedDataHolder::merge(const CourseDataMap &delta)
{
    // Nothing is sorted here: a day split over two pages stays latest first only if the later page
    // holds the earlier courses.
    for (auto it = delta.constBegin(); it != delta.constEnd(); ++it)
        m_courseMap[it.key()] += it.value();
}

void CoursePagedDataHolder::increase(const QVector<CourseInfo> &courses)
{
    CourseDataMap page;
    classifyData(courses, page);
    merge(page);
}

void CoursePagedDataHolder::increase(const QVector<CourseInfo> &courses, CourseDataMap &delta)
{
    classifyData(courses, delta);
    if (delta.isEmpty()) {
        qCritical() << "CoursePagedDataHolder::increase next page data is empty";
        return;
    }
    merge(delta);
}

// The pointer is good only until the map changes, for instance through refresh() or a further
// page.
const CourseDayCourses *CoursePagedDataHolder::getDateCourse(const SortableDateString &date) const
{
    const auto it = m_courseMap.constFind(date);
    return it == m_courseMap.constEnd() ? nullptr : &it.value();
}

int CoursePagedDataHolder::getDistanceByDate(const SortableDateString &date) const
{
    const auto it = m_courseMap.constFind(date);
    if (it == m_courseMap.constEnd())
        return -1;
    return int(std::distance(m_courseMap.constBegin(), it));
}

void CoursePagedDataHolder::slotCourseUpdated(int, const QJsonObject &obj)
{
    CourseInfo info;
    const QJsonValue course = obj.value(QLatin1String("course"));
    if (course.isObject())
        CourseHttpHelper::parseCourseInfoInterface(course.toObject(), info);
    // A push without a course object stops here, since info then still has its empty id.
    if (info.course_id.isEmpty())
        return;
    // The course stays under its old day even when its start time changed. A copy of
    // the map is walked: a receiver of updated() may start the history over.
    const CourseDataMap map = m_courseMap;
    for (const CourseDayCourses &day : map) {
        for (const QSharedPointer<CourseInfoObject> &course : day) {
            if (course->info().course_id != info.course_id)
                continue;
            // Receivers share this object, so it is changed before updated() tells them to look.
            course->updateData(info);
            emit course->updated();
        }
    }
}

void CoursePagedDataHolder::slotCourseDeleted(int, const QJsonObject &)
{
    refresh();
}

void CoursePagedDataHolder::slotListUpdated()
{
    refresh();
}

} // namespace LS
