/*
 * Runs course-name searches against the course service and collects the results in a day map apart
 * from the history's. filter() drops the last result and asks for the first page, whose reply
 * brings the page figures; getNextPage() then asks for further pages with the kept keyword. Both
 * replies end in increase() and dataModify(), while a failed one gives its page back to the count
 * and emits netError().
 */
#include "CoursePagedDataFilter.h"

#include "Http/Course/CourseHttpHelper.h"

namespace LS {

CoursePagedDataFilter *CoursePagedDataFilter::m_instance = nullptr;

CoursePagedDataFilter *CoursePagedDataFilter::getInstance()
{
    if (!m_instance)
        m_instance = new CoursePagedDataFilter;
    return m_instance;
}

CoursePagedDataFilter::CoursePagedDataFilter()
{
    // The base made the first client before this object's own connections existed.
    connectSearchReplies();
}

// clear() replaces the client, and the new one gets both sets of connections through this
// override.
void CoursePagedDataFilter::connectClient()
{
    CoursePagedDataHolder::connectClient();
    connectSearchReplies();
}

void CoursePagedDataFilter::connectSearchReplies()
{
    CourseHttpHelper *client = courseClient();
    connect(client, &CourseHttpHelper::searchCoursePagedReply, this,
            &CoursePagedDataFilter::slotSearchCoursePagedReply);
    connect(client, &CourseHttpHelper::searchCoursePagedNetError, this,
            &CoursePagedDataFilter::onFetchDataNetError);
    connect(client, &CourseHttpHelper::getPageIndexSearchResultReply, this,
            &CoursePagedDataFilter::slotIndexSearchResultReply);
    connect(client, &CourseHttpHelper::getPageIndexSearchResultNetError, this,
            &CoursePagedDataFilter::onFetchDataNetError);
}

void CoursePagedDataFilter::filter(const QString &keyword)
{
    if (keyword.isEmpty())
        return;
    // This comes first because it replaces the client: a late reply to the previous keyword can
    // then no longer reach the new result.
    clear();
    m_keyword = keyword;
    SearchCoursePagedRequest request;
    request.course_name = keyword;
    request.version = 1;
    courseClient()->searchCoursePaged(request);
}

void CoursePagedDataFilter::refresh() {}

bool CoursePagedDataFilter::getNextPage()
{
    GetPageIndexSearchResultRequest request;
    if (!takeNextPage(&request.offset))
        return false;
    request.course_name = m_keyword;
    request.version = 1;
    courseClient()->getPageIndexSearchResult(request);
    return true;
}

void CoursePagedDataFilter::slotSearchCoursePagedReply(
    QSharedPointer<SearchCoursePagedResponse> response)
{
    if (response->code != 0) {
        rollback();
        emit netError(response->code, response->msg);
        return;
    }
    takeFigures(*response);
    if (response->total == 0)
        emit searchResultEmpty();
    // With a page size of 20, a first page of 5 courses and 3 pages in all, the page at offset 1
    // is asked for at once; after a full first page the caller has to ask.
    if (response->course_list.size() < response->page_size && !isFinal())
        getNextPage();
    CourseDataMap delta;
    increase(response->course_list, delta);
    emit dataModify(delta);
}

void CoursePagedDataFilter::slotIndexSearchResultReply(
    QSharedPointer<GetPageIndexSearchResultResponse> response)
{
    if (response->code != 0) {
        rollback();
        emit netError(response->code, response->msg);
        return;
    }
    CourseDataMap delta;
    increase(response->course_list, delta);
    emit dataModify(delta);
}

} // namespace LS
