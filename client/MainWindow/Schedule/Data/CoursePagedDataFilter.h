#pragma once

#include "CoursePagedDataHolder.h"

#include <QString>

namespace LS {

struct GetPageIndexSearchResultResponse;
struct SearchCoursePagedResponse;

// A course-name search over the history, paged like the history itself.
class CoursePagedDataFilter : public CoursePagedDataHolder
{
    Q_OBJECT
public:
    static CoursePagedDataFilter *getInstance();

    // Starts a search; an empty keyword does nothing and keeps the last result.
    void filter(const QString &keyword);

public slots:
    // The history's reloads leave a search result alone.
    void refresh() override;
    bool getNextPage() override;

signals:
    void searchResultEmpty();

protected:
    void connectClient() override;

private slots:
    void slotSearchCoursePagedReply(QSharedPointer<LS::SearchCoursePagedResponse> response);
    void slotIndexSearchResultReply(QSharedPointer<LS::GetPageIndexSearchResultResponse> response);

private:
    CoursePagedDataFilter();

    void connectSearchReplies();

    static CoursePagedDataFilter *m_instance;
    QString m_keyword;
};

} // namespace LS
