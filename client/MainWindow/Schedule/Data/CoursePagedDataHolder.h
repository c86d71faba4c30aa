#pragma once

#include "CourseDataMap.h"

#include "Http/Course/CourseInfo.h"

#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

namespace LS {

class CourseHttpHelper;
struct GetCoursePagedMetaResponse;
struct GetPageIndexCoursesResponse;

// The user's past courses, by day, latest first, fetched from the course service a
// page at a time; each further page is announced as a day map of its own.
class CoursePagedDataHolder : public QObject
{
    Q_OBJECT
public:
    static CoursePagedDataHolder *getInstance();

    bool isFinal() const { return m_remainingPages == 0; }
    // The day's courses (a pointer into the map), or null when the map lacks the day.
    const CourseDayCourses *getDateCourse(const SortableDateString &date) const;
    // The day's position in map order, or -1.
    int getDistanceByDate(const SortableDateString &date) const;
    // Empties the map and the page figures; replies to requests sent before are dropped.
    void clear();
    const CourseDataMap &courseMap() const { return m_courseMap; }

public slots:
    virtual void refresh();
    virtual bool getNextPage();
    void onFetchDataNetError(int code, const QString &msg);
    // History pushes: 112 updates a course in place, 113 and 120 reload the history.
    void slotCourseUpdated(int id, const QJsonObject &obj);
    void slotCourseDeleted(int id, const QJsonObject &obj);
    void slotListUpdated();

signals:
    void refreshDone();
    void dataModify(LS::CourseDataMap &delta);
    void netError(int code, QString msg);
    void fetchDataError(int code);

protected:
    explicit CoursePagedDataHolder(QObject *parent = nullptr);

    CourseHttpHelper *courseClient() const { return m_courseClient; }
    // Connects the replies of a newly made course client.
    virtual void connectClient();
    // Takes the next page's offset off the count; false when there is nothing to ask.
    bool takeNextPage(unsigned int *offset);
    // Takes the paging figures of a first page.
    void takeFigures(const GetCoursePagedMetaResponse &response);
    // A failed request: the page it asked for is asked again next time.
    void rollback();

    void classifyData(const QVector<CourseInfo> &courses, CourseDataMap &out);
    static void sortByCourseTime(CourseDayCourses &courses);
    void increase(const QVector<CourseInfo> &courses);
    void increase(const QVector<CourseInfo> &courses, CourseDataMap &delta);
    void merge(const CourseDataMap &delta);

private slots:
    void slotGetPagedMetaReply(QSharedPointer<LS::GetCoursePagedMetaResponse> response);
    void slotGetPageCoursesReply(QSharedPointer<LS::GetPageIndexCoursesResponse> response);

private:
    void renewCourseClient();

    qint64 m_total = 0;
    int m_pages = 0;
    int m_remainingPages = 0;
    int m_pageSize = 0;
    CourseDataMap m_courseMap;
    CourseHttpHelper *m_courseClient = nullptr;
    // From refresh() until its first page, and the page fetched right after it, are in.
    bool m_refreshing = false;
};

} // namespace LS
