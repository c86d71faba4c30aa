#pragma once

#include "Http/Course/SupervisionCourseInfo.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QVector>

namespace LS {

class SupervisionHttpHelper;

// The running classes that the supervision pages show, cut into pages with one page on
// show. Fed once by the supervision service, then by the pushes of classes starting and
// finishing; every manager hears every push and its overrides decide.
class SupervisionPageManager : public QObject
{
    Q_OBJECT
public:
    explicit SupervisionPageManager(QObject *parent = nullptr);

    int totalPage() const;
    int currentPage() const { return m_currentPage; }
    QList<SupervisionCourseInfo> getCurrentPageData() const;
    QList<SupervisionCourseInfo> courses() const { return m_courses; }
    bool findInCurrentPage(const SupervisionCourseInfo &info) const;
    void removeData(const SupervisionCourseInfo &info);

    static int pageSize();
    static int miniSize() { return 24; }
    // A record that names a running class (padding records of a page do not).
    static bool isValidCourse(const SupervisionCourseInfo &info);

public slots:
    void initPageMate(const QVector<LS::SupervisionCourseInfo> &courses);
    // Note the reversed names: next shows the page before, previous the page after.
    virtual void gotoNextPage();
    virtual void gotoPrevPage();
    virtual void onCourseStarted(const LS::SupervisionCourseInfo &info);
    virtual void onCourseFinished(const LS::SupervisionCourseInfo &info);

signals:
    void pageCountIncreased(int total);
    void pageMateUpdated(int currentPage, int totalPage, QList<LS::SupervisionCourseInfo> courses);
    void currentPageUpdated(QList<LS::SupervisionCourseInfo> courses);
    void currentPageUpdatedWithoutAdvance(QList<LS::SupervisionCourseInfo> courses);
    void fetchCourseFailed();

protected:
    int indexOf(const QString &courseId) const;
    void resetToFirstPage();
    void emitPageMate();

    QList<SupervisionCourseInfo> m_courses;
    SupervisionHttpHelper *m_http = nullptr;
    int m_currentPage = 0;
    bool m_listed = false;
    // Classes that finished before the list came: the list may have been made before.
    QSet<QString> m_finishedBeforeList;
};

} // namespace LS
