/*
 * Runs the parts common to both course lists: switching between tip panel and trees, reloading,
 * and the replies to joining a class or asking for a trial. refresh() shows the loading panel and
 * calls the subclass's refreshImpl(); the result comes back through onRefreshDone(),
 * onRefreshNetError() or onRespondError(). A completed refresh throws both trees away and builds
 * the full one anew, while the filter tree waits until it is needed. m_status records which view
 * was raised last, and subclasses consult it before they filter or change the panel.
 */
#include "CourseListBaseWidget.h"

#include "CourseTreeWidget.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/ToastWidget.h"
#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/CourseRequest.h"
#include "Http/Course/CourseResponse.h"
#include "Http/Global/HttpErrorCode.h"
#include "Http/Global/HttpErrorHandler.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/TokenKeeper/NetStatusListener.h"
#include "UserConfig.h"

#include "Base/LocaleText.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace LS {
namespace {

constexpr int kToastMs = 3000;
constexpr int kTrialTooFrequent = 50;

} // namespace

CourseListBaseWidget::CourseListBaseWidget(QWidget *parent) : QFrame(parent)
{
    m_stack = new QStackedWidget(this);
    m_tipPanel = new TipPanel(this);
    m_stack->addWidget(m_tipPanel);
    m_courseHttp = new CourseHttpHelper(this);
    // The callback reaches a pure virtual method through refresh(), so it must not run before the
    // subclass is constructed. This class starts listening only after a refresh has failed on the
    // network.
    m_netListener = new NetStatusListener([this] { refresh(); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(m_tipPanel, &TipPanel::signal_tryClicked, this, &CourseListBaseWidget::OnTryClicked);
    connect(m_courseHttp, &CourseHttpHelper::joinCourseReply, this,
            &CourseListBaseWidget::OnJoinCourseReply);
    connect(m_courseHttp, &CourseHttpHelper::joinCourseNetError, this,
            &CourseListBaseWidget::OnJoinCourseNetError);
    connect(m_courseHttp, &CourseHttpHelper::createTrialReply, this,
            &CourseListBaseWidget::OnCreateTrialReply);
    connect(m_courseHttp, &CourseHttpHelper::createTrialNetError, this,
            &CourseListBaseWidget::OnCreateTrialNetError);
}

// tryInterval is in seconds, and a part that is zero is left out: 125 gives 2 minutes and 5
// seconds, 120 only the minutes, 45 only the seconds.
QString CourseListBaseWidget::trialTooFrequentText(int tryInterval, const char *minuteId)
{
    QString wait =
        text("IDS_TRY_FREQUENT_TIP") + QStringLiteral(", ") + text("IDS_TRY_FREQUENT_TIP_PRE");
    if (tryInterval / 60 != 0)
        wait += QString::number(tryInterval / 60) + text(minuteId);
    if (tryInterval % 60 != 0)
        wait += QString::number(tryInterval % 60) + text("IDS_SECOND");
    return wait + text("IDS_TRY_FREQUENT_TIP_POST");
}

QString CourseListBaseWidget::refusalText(int code, const QString &msg)
{
    return msg.isEmpty() ? HttpErrorCode::GetErrorCodeDetail(code, msg) : msg;
}

QString CourseListBaseWidget::netErrorText(const QString &msg)
{
    return msg.isEmpty() ? text("IDS_NET_EXCEPTION") : msg;
}

void CourseListBaseWidget::toast(const QString &text)
{
    ToastWidget::Display(this, text, kToastMs);
}

void CourseListBaseWidget::refresh()
{
    showTipPanel(TipPanel::Loading);
    refreshImpl();
}

void CourseListBaseWidget::setTipPanelButtonDisabled(bool disabled)
{
    m_tipPanel->SetTryDisabled(disabled);
}

void CourseListBaseWidget::setCurrentTreeWidget(const CourseTreeWidget *tree)
{
    // Every pointer other than the current full tree, null included, selects the filter tree,
    // which is created if need be.
    if (tree && tree == m_intactTree)
        raiseIntactTree();
    else
        raiseFilterTree();
}

// Made on first use and deleted by resetTree(), so do not keep the returned pointer across a
// refresh.
CourseTreeWidget *CourseListBaseWidget::getFilterTree()
{
    if (!m_filterTree)
        createFilterTree();
    return m_filterTree;
}

void CourseListBaseWidget::procEditRequest(const QString &text)
{
    Q_UNUSED(text)
}

void CourseListBaseWidget::jumpTo() {}

// Emits on each call, even if the status stays the same, so receivers have to cope with repeats.
void CourseListBaseWidget::setStatus(CourseListState status)
{
    m_status = status;
    emit statusChanged(status);
}

void CourseListBaseWidget::showTipPanel(TipPanel::PanelType type)
{
    m_tipPanel->setPanelType(type);
    m_stack->setCurrentWidget(m_tipPanel);
}

void CourseListBaseWidget::addTree(CourseTreeWidget *tree)
{
    m_stack->addWidget(tree);
}

void CourseListBaseWidget::raiseIntactTree()
{
    // The status has to change before setNoClassTipPanel() runs: the subclasses leave the panel
    // type alone while the status is NetError, and the old error panel would stay after a
    // successful but empty refresh.
    setStatus(Intact);
    if (!m_intactTree || m_intactTree->isEmpty()) {
        setNoClassTipPanel();
        m_stack->setCurrentWidget(m_tipPanel);
        return;
    }
    m_stack->setCurrentWidget(m_intactTree);
}

void CourseListBaseWidget::raiseFilterTree()
{
    setStatus(Filtered);
    CourseTreeWidget *tree = getFilterTree();
    if (tree->isEmpty()) {
        showTipPanel(TipPanel::NoResult);
        return;
    }
    m_stack->setCurrentWidget(tree);
}

void CourseListBaseWidget::resetTree()
{
    // The trees are rebuilt from the new data; their cards go with them.
    delete m_intactTree;
    // A null pointer makes the next getFilterTree() build a new tree. Deleting a tree also takes
    // it out of the stack.
    m_intactTree = nullptr;
    delete m_filterTree;
    m_filterTree = nullptr;
    createIntactTree();
}

// This also ends a search in progress: the filter tree is gone and the full tree, or the empty
// panel, comes to the front.
void CourseListBaseWidget::onRefreshDone()
{
    resetTree();
    raiseIntactTree();
}

void CourseListBaseWidget::showNetErrorPanel()
{
    showTipPanel(TipPanel::NetError);
    setStatus(NetError);
}

void CourseListBaseWidget::onRefreshNetError(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    showNetErrorPanel();
    // Reload by itself once the network is usable again.
    m_netListener->listen();
}

// While the user is in a classroom, even a fatal code only changes the panel, so the error handler
// does not step in during a class. Unlike a network failure, a refusal does not start the
// listener, so no reload follows by itself.
void CourseListBaseWidget::onRespondError(int code)
{
    if (!HttpErrorHandler::isFatal(code) || ClassroomWindow::IsInRoom()) {
        showNetErrorPanel();
        return;
    }
    HttpErrorHandler::handleError(code, this, QString());
}

void CourseListBaseWidget::slotFiltResultChanged(int count)
{
    Q_UNUSED(count)
    raiseFilterTree();
}

void CourseListBaseWidget::slotFilterStateChanged(int state)
{
    if (state > 0)
        raiseIntactTree();
    else
        raiseFilterTree();
}

// Code 0 stands for success; another code goes to the error handler together with the service's
// message.
void CourseListBaseWidget::OnJoinCourseReply(QSharedPointer<JoinCourseResponse> resp)
{
    if (!resp)
        return;
    if (resp->code != 0) {
        HttpErrorHandler::handleError(resp->code, this, resp->msg);
        return;
    }
    if (MainWindow *window = MainWindow::GetMainWindow())
        window->EnterRoom(resp->info);
}

void CourseListBaseWidget::OnJoinCourseNetError(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    toast(text("IDS_JOIN_CLASS_NET_ERROR"));
}

void CourseListBaseWidget::OnTryClicked()
{
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    CreateTrialRequest request;
    request.host_phone = user->GetAccount();
    m_courseHttp->createTrial(request);
    // The button stays off while the request is under way, which prevents a second trial request
    // from this panel. Both reply handlers switch it on again through reopenTrialEntrance().
    m_tipPanel->SetTryDisabled(true);
    emit closeTrialEntrance();
}

void CourseListBaseWidget::reopenTrialEntrance()
{
    m_tipPanel->SetTryDisabled(false);
    emit openTrialEntrance();
}

void CourseListBaseWidget::OnCreateTrialReply(QSharedPointer<CreateTrialResponse> resp)
{
    if (resp && resp->code == 0) {
        if (MainWindow *window = MainWindow::GetMainWindow())
            window->EnterRoom(resp->info);
    } else if (resp && resp->code == kTrialTooFrequent) {
        toast(trialTooFrequentText(resp->try_interval, "IDS_SHORT_MINUTE"));
    } else if (resp) {
        toast(refusalText(resp->code, resp->msg));
    }
    // Reached on each outcome, including success and a null reply; otherwise the button would stay
    // disabled after the first attempt.
    reopenTrialEntrance();
}

void CourseListBaseWidget::OnCreateTrialNetError(int code, QString msg)
{
    Q_UNUSED(code)
    toast(netErrorText(msg));
    reopenTrialEntrance();
}

void CourseListBaseWidget::resizeEvent(QResizeEvent *event)
{
    m_tipPanel->setGeometry(0, 0, width(), height());
    QFrame::resizeEvent(event);
}

} // namespace LS
