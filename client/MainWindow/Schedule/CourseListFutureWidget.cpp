/*
 * Connects the shared course list to the data of the upcoming courses. The holder's three refresh
 * signals lead to the base class handlers, which build and raise the trees made here. Searches run
 * in the filter tree, whose signals decide which view replaces the searching panel. Codes typed by
 * the user are looked up in the holder first and go to the service only if they are not found
 * there.
 */
#include "CourseListFutureWidget.h"

#include "CourseTreeWidget.h"
#include "CourseTreeWithFilter.h"

#include "ClassroomWindow/OurVeltro.h"
#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/CourseRequest.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"

#include <QStackedWidget>

namespace LS {
namespace {

// Invitation codes have six digits; a longer entry is the way to the credits.
constexpr int kInviteCodeLength = 6;

} // namespace

CourseListFutureWidget::CourseListFutureWidget(QWidget *parent) : CourseListBaseWidget(parent)
{
    const CourseDataHolder *holder = CourseDataHolder::getInstance();
    connect(holder, &CourseDataHolder::refreshFinished, this,
            &CourseListFutureWidget::onRefreshDone);
    connect(holder, &CourseDataHolder::refreshNetError, this,
            &CourseListFutureWidget::onRefreshNetError);
    connect(holder, &CourseDataHolder::refreshErrorRespond, this,
            &CourseListFutureWidget::onRespondError);
}

void CourseListFutureWidget::refreshImpl()
{
    CourseDataHolder::getInstance()->refresh();
}

void CourseListFutureWidget::filter(const QString &keyword)
{
    // Before the first completed refresh, or after a failed one, there is nothing to search, and
    // the panel now shown stays.
    if (!m_intactTree || m_status == NetError)
        return;
    // The panel goes up before the search starts, so that a result signalled from within filter()
    // replaces it instead of being covered by it.
    showTipPanel(TipPanel::Searching);
    getFilterTree()->filter(keyword);
}

void CourseListFutureWidget::procEditRequest(const QString &text)
{
    if (text.isEmpty())
        return;
    MainWindow *window = MainWindow::GetMainWindow();
    // Seven characters or more never reach the lookup or the service; six or fewer go on, without
    // a check that they are digits.
    if (text.size() > kInviteCodeLength) {
        (new OurVeltro(window))->show();
        return;
    }
    // A course already in the schedule is entered directly with its known data, which saves the
    // join request.
    if (const auto course = CourseDataHolder::getInstance()->searchFutureInviteCode(text)) {
        if (window)
            window->EnterRoom(course->info());
        return;
    }
    JoinCourseRequest request;
    request.invite_code = text;
    // The answer arrives in the base class, in OnJoinCourseReply() or OnJoinCourseNetError().
    m_courseHttp->joinCourse(request);
}

void CourseListFutureWidget::jumpTo()
{
    // Nothing to scroll before the first completed refresh has built the tree.
    if (!m_intactTree)
        return;
    showTipPanel(TipPanel::Loading);
    m_intactTree->buildAll();
    // With an empty tree this shows the panel for no classes instead. It also leaves a filtered
    // view, so the jump below happens in the tree that is raised.
    setCurrentTreeWidget(m_intactTree);
    if (const auto top = CourseDataHolder::getInstance()->getIncompeleteCourseTop())
        m_intactTree->jumpTo(top);
}

void CourseListFutureWidget::createIntactTree()
{
    m_intactTree = new CourseTreeWidget;
    addTree(m_intactTree);
    m_intactTree->initTree();
    const CourseDataHolder *holder = CourseDataHolder::getInstance();
    // This method runs again after each completed refresh, while the holder and this widget live
    // on. Without the unique connection, each refresh would add one more call of the slot per
    // change.
    connect(holder, &CourseDataHolder::courseDeleted, this,
            &CourseListFutureWidget::slotCourseCountChanged, Qt::UniqueConnection);
    connect(holder, &CourseDataHolder::courseAdded, this,
            &CourseListFutureWidget::slotCourseCountChanged, Qt::UniqueConnection);
}

void CourseListFutureWidget::createFilterTree()
{
    auto *tree = new CourseTreeWithFilter;
    m_filterTree = tree;
    addTree(tree);
    connect(tree, &CourseTreeWithFilter::resultChanged, this,
            &CourseListFutureWidget::slotFiltResultChanged);
    connect(tree, &CourseTreeWithFilter::filterStateChanged, this,
            &CourseListFutureWidget::slotFilterStateChanged);
}

void CourseListFutureWidget::setNoClassTipPanel()
{
    if (m_status != NetError)
        m_tipPanel->setPanelType(TipPanel::NoClass);
}

// Adding the first course or deleting the last one has to swap the empty panel and the tree. This
// happens only if one of these two is in front, so a search result, a loading panel or an error
// panel is not pushed aside.
void CourseListFutureWidget::slotCourseCountChanged()
{
    QWidget *shown = m_stack->currentWidget();
    const bool emptyPanel = shown == m_tipPanel && m_tipPanel->panelType() == TipPanel::NoClass;
    if (m_intactTree && (emptyPanel || shown == m_intactTree))
        setCurrentTreeWidget(m_intactTree);
}

} // namespace LS
