/*
 * Connects the shared course list to the paged data of past courses and opens replays by course
 * id. Refresh results from the data holder go to the base class handlers, which rebuild the paged
 * trees. A typed id is looked up by the service through a separate HTTP helper, and the reply is
 * checked for a usable recording before the main window starts the replay.
 */
#include "CourseListHistoryWidget.h"

#include "CoursePagedTreeWidget.h"
#include "CoursePagedTreeWithFilter.h"

#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/CourseRequest.h"
#include "Http/Course/CourseResponse.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/Schedule/Data/CoursePagedDataFilter.h"
#include "MainWindow/Schedule/Data/CoursePagedDataHolder.h"

#include "Base/Locale.h"

namespace LS {

CourseListHistoryWidget::CourseListHistoryWidget(QWidget *parent)
    : CourseListBaseWidget(parent), m_replayHttp(new CourseHttpHelper(this))
{
    const CoursePagedDataHolder *history = CoursePagedDataHolder::getInstance();
    connect(history, &CoursePagedDataHolder::refreshDone, this,
            &CourseListHistoryWidget::onRefreshDone);
    connect(history, &CoursePagedDataHolder::netError, this,
            &CourseListHistoryWidget::onRefreshNetError);
    connect(history, &CoursePagedDataHolder::fetchDataError, this,
            &CourseListHistoryWidget::onRespondError);
    // A search fetches its own data, so its refusals come from the filter object rather than the
    // holder; both take the same path.
    connect(CoursePagedDataFilter::getInstance(), &CoursePagedDataFilter::fetchDataError, this,
            &CourseListHistoryWidget::onRespondError);
    connect(m_replayHttp, &CourseHttpHelper::fetchCourseInfoReply, this,
            &CourseListHistoryWidget::slotJoinHistoryCourseReply);
    connect(m_replayHttp, &CourseHttpHelper::fetchCourseInfoNetError, this,
            &CourseListHistoryWidget::slotJoinHistoryCourseNetError);
}

void CourseListHistoryWidget::refreshImpl()
{
    CoursePagedDataHolder::getInstance()->refresh();
}

void CourseListHistoryWidget::filter(const QString &keyword)
{
    if (!m_intactTree || m_status == NetError)
        return;
    // An empty keyword ends the search at once and brings back the full tree without asking the
    // filter tree.
    if (keyword.isEmpty()) {
        raiseIntactTree();
        return;
    }
    showTipPanel(TipPanel::Searching);
    // The searching panel stays until the tree reports its result, which slotFiltResultChanged()
    // answers by raising the tree or the panel for no result.
    getFilterTree()->filter(keyword);
}

void CourseListHistoryWidget::procEditRequest(const QString &text)
{
    if (text.isEmpty())
        return;
    // The text is sent as a course id, not as an invitation code, and nothing is looked up locally
    // first. The answer comes back to the two slotJoinHistoryCourse handlers below.
    FetchCourseInfoRequest request;
    request.course_id = text;
    m_replayHttp->fetchCourseInfo(request);
}

void CourseListHistoryWidget::slotJoinHistoryCourseReply(
    QSharedPointer<FetchCourseInfoResponse> resp)
{
    if (!resp)
        return;
    if (resp->code != 0) {
        toast(refusalText(resp->code, resp->msg));
        return;
    }
    const CourseInfo &info = resp->info;
    // A reply with code 0 only says that the course was found. A course without recording and one
    // whose recording has no address yet get different messages, and neither reaches the main
    // window.
    if (info.isrecord == 0) {
        toast(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_COURSE_REPLAY_NOT_SET")));
        return;
    }
    if (info.recordurl.isEmpty()) {
        toast(
            Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_COURSE_REPLAY_NOT_READY")));
        return;
    }
    if (MainWindow *window = MainWindow::GetMainWindow())
        window->EnterRoomReplay(info);
}

void CourseListHistoryWidget::slotJoinHistoryCourseNetError(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    toast(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_WATCH_REPLAY_NET_ERROR")));
}

void CourseListHistoryWidget::createIntactTree()
{
    m_intactTree = new CoursePagedTreeWidget;
    // The tree is made without a parent; putting it in the stack gives it one, so it is owned
    // before it is initialised.
    addTree(m_intactTree);
    m_intactTree->initTree();
}

void CourseListHistoryWidget::createFilterTree()
{
    auto *tree = new CoursePagedTreeWithFilter;
    m_filterTree = tree;
    addTree(tree);
    // Connected before initTree(), so that a result reported during the set-up would not be
    // missed.
    connect(tree, &CoursePagedTreeWithFilter::filterResultChanged, this,
            &CourseListHistoryWidget::slotFiltResultChanged);
    tree->initTree();
}

void CourseListHistoryWidget::setNoClassTipPanel()
{
    // After a failed refresh the error panel keeps its type. raiseIntactTree() sets the status to
    // Intact beforehand, so an empty history gets through.
    if (m_status != NetError)
        m_tipPanel->setPanelType(TipPanel::NoHistory);
}

} // namespace LS
