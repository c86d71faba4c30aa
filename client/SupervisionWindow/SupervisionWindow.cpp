/*
 * Ties the supervision window together: the course manager supplies pages, the peeker service the
 * live pictures, the list view shows them, and the launcher opens a clicked class. Startup is a
 * chain: the constructor asks for the peeker host, its reply sets the host and starts the course
 * fetch, and the first pageMateUpdated takes down the loading mask. One mask frame serves both
 * startup and entering a class, and an empty page puts another frame over the list. The window is
 * held by one global pointer, which closing or destroying it clears.
 */
#include "SupervisionWindow.h"

#include "Peeker/SupervisionPeekerService.h"
#include "SupervisionCourseManager.h"
#include "SupervisionListView.h"
#include "SupervisionPageSelector.h"
#include "SupervisionScalingSupport.h"

#include "ClassroomWindow/Canvas/PPT/CommonLoadingView.h"
#include "ClassroomWindow/ClassroomLauncher.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "Common/CommonTitleBar.h"
#include "Common/CustomMsgBox.h"
#include "Common/ToastWidget.h"
#include "Http/Course/SupervisionHttpHelper.h"

#include "Base/LocaleText.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace LS {
namespace {

// Does not own the window: WA_DeleteOnClose has Qt delete it, so the pointer must be cleared on
// every way out.
SupervisionWindow *g_supervisionWindow = nullptr;

const int kToastMs = 3000;
const int kSubWidgetTop = 48;
const QSize kChooserSize(160, 30);

} // namespace

SupervisionWindow::SupervisionWindow(QWidget *parent) : ShadowDlg(parent)
{
    m_courseManager = new SupervisionCourseManager(this);
    m_peekerService = new SupervisionPeekerService(m_courseManager, this);
    m_http = new SupervisionHttpHelper(this);
    m_launcher = new ClassroomLauncher(this);
    // Must run before initUI(), which reads the window size computed here.
    SupervisionScalingSupport::caculatePageSize();
    initUI();
    createConnections();
    // Requests go out after the connections are made, so no reply can be missed. Courses are not
    // asked for yet: that waits for the host reply.
    m_http->fetchSubjectList();
    m_http->fetchMonitorHost();
}

SupervisionWindow::~SupervisionWindow()
{
    // The peeker's thread writes into the list view, which goes with the children below.
    if (m_peekerService->hasPeeker())
        m_peekerService->destroyService();
    // A window closed earlier has given up the pointer and a newer one may hold it by now, so it
    // is cleared only when it is still this one.
    if (g_supervisionWindow == this)
        g_supervisionWindow = nullptr;
}

void SupervisionWindow::initUI()
{
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    setWindowTitle(text("IDS_COURSE_SUPERVISION"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetDisplayBtns(CloseBtn | MinimizeBtn);
    SetBtnSize(CloseBtn | MinimizeBtn, QSize(20, 20));
    SetTopPadding(9);
    SetTitleBarHeight(windowTitleBarHeight());

    m_contentFrame->setObjectName(QStringLiteral("SupervisionWindow"));
    // The content has the computed size and the window adds the shadow on both sides, so a shadow
    // of 10 would make it 20 wider and higher.
    m_contentFrame->setFixedSize(SupervisionScalingSupport::windowSize());
    setFixedSize(SupervisionScalingSupport::windowSize() +
                 QSize(2 * shadowWidth(), 2 * shadowWidth()));

    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->setObjectName(QStringLiteral("SupervisionWindowTitleBar"));
    titleBar->SetTitleObjectName(QStringLiteral("SupervisionWindowTitle"));
    titleBar->SetTitle(text("IDS_COURSE_SUPERVISION"));
    titleBar->setFixedHeight(windowTitleBarHeight());

    m_listView = new SupervisionListView(m_courseManager, m_peekerService, m_contentFrame);
    m_pageSelector = new SupervisionPageSelector(m_courseManager, m_contentFrame);

    // The chooser and the page selector stay out of the layout below and are placed by
    // moveSubWidget().
    m_subjectChooser = new QComboBox(m_contentFrame);
    m_subjectChooser->setObjectName(QStringLiteral("SupervisionSubjectBtn"));
    m_subjectChooser->setFixedSize(kChooserSize);
    // Editable just for its line edit, which can show a prompt while there are no items; read-only
    // and without focus, it takes no typing.
    m_subjectChooser->setEditable(true);
    m_subjectChooser->setContextMenuPolicy(Qt::NoContextMenu);
    m_subjectChooser->setMaxVisibleItems(6);
    // Plain items, so that the style sheet's item rules apply.
    m_subjectChooser->setItemDelegate(new QStyledItemDelegate(m_subjectChooser));
    m_subjectChooser->view()->setCursor(Qt::PointingHandCursor);
    QLineEdit *chooserEdit = m_subjectChooser->lineEdit();
    chooserEdit->setReadOnly(true);
    chooserEdit->setText(text("IDS_CHOICE_SUBJECT"));
    chooserEdit->setFocusPolicy(Qt::NoFocus);
    chooserEdit->setContextMenuPolicy(Qt::NoContextMenu);
    chooserEdit->setCursor(Qt::PointingHandCursor);
    // A click on the read-only line edit does not open the combo box's list by itself, so
    // eventFilter() has to.
    chooserEdit->installEventFilter(this);
    m_subjectChooser->setEnabled(false);

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addSpacing(windowTopSpacing());
    layout->addSpacing(SupervisionScalingSupport::listViewPaddingTop());
    layout->addWidget(m_listView);
}

void SupervisionWindow::createConnections()
{
    // Without courses or a host the window has nothing to show and closes; a failed subject fetch
    // costs just the filter and gives a toast.
    connect(m_courseManager, &SupervisionPageManager::fetchCourseFailed, this,
            &SupervisionWindow::showNetErrorAndClose);
    connect(m_courseManager, &SupervisionPageManager::pageMateUpdated, this,
            &SupervisionWindow::onPageMateChanged);
    // In SupervisionPageManager the first class to start on an empty list raises the count from 0
    // to 1 without a pageMateUpdated, so the empty state has to be lifted from here too.
    connect(m_courseManager, &SupervisionPageManager::pageCountIncreased, this,
            [this] { hideEmptyStateWidget(); });
    connect(m_http, &SupervisionHttpHelper::fetchSubjectFinished, this,
            &SupervisionWindow::initSubjectCombox);
    connect(m_http, &SupervisionHttpHelper::fetchSubjectNetError, this,
            [this] { toast(text("IDS_FETCH_SUBJECT_NET_ERROR")); });
    connect(m_http, &SupervisionHttpHelper::fetchMonitorHostReply, this,
            &SupervisionWindow::onFetchServiceHostFinished);
    connect(m_http, &SupervisionHttpHelper::fetchMonitorHostNetError, this,
            &SupervisionWindow::showNetErrorAndClose);
    // The manager's page turns have reversed names (see SupervisionPageManager).
    connect(m_pageSelector, &SupervisionPageSelector::previousPage, m_courseManager,
            &SupervisionCourseManager::gotoNextPage);
    connect(m_pageSelector, &SupervisionPageSelector::nextPage, m_courseManager,
            &SupervisionCourseManager::gotoPrevPage);
    connect(m_launcher, &ClassroomLauncher::fetchCourseInfoNetError, this, [this] {
        toast(text("IDS_FETCH_COURSE_INFO_NET_ERROR"));
        hideWaitEnterRoomMask();
    });
    connect(m_launcher, &ClassroomLauncher::enterRoomRejected, this,
            &SupervisionWindow::onEnterRoomFailed);
    connect(m_listView, &SupervisionListView::courseSelected, this,
            &SupervisionWindow::onCourseSelected);
    // A change of the current classroom ends the wait begun in onCourseSelected().
    connect(ClassroomWindowNotifier::getInstance(),
            &ClassroomWindowNotifier::currentClassroomWindowChanged, this,
            &SupervisionWindow::hideWaitEnterRoomMask);
    QLineEdit *chooserEdit = m_subjectChooser->lineEdit();
    // A read-only line edit can still be selected with the mouse; this drops the selection at
    // once.
    connect(chooserEdit, &QLineEdit::selectionChanged, chooserEdit,
            [chooserEdit] { chooserEdit->setSelection(0, 0); });
}

void SupervisionWindow::showSupervisionWindow()
{
    if (!g_supervisionWindow)
        g_supervisionWindow = new SupervisionWindow(nullptr);
    g_supervisionWindow->showNormal();
    g_supervisionWindow->activateWindow();
}

void SupervisionWindow::closeSupervisionWindow()
{
    SupervisionWindow *window = g_supervisionWindow;
    // Cleared before close(), so code that runs during the close already sees no window.
    g_supervisionWindow = nullptr;
    if (window)
        window->close();
}

SupervisionWindow *SupervisionWindow::currentSupervisionWindow()
{
    return g_supervisionWindow;
}

bool SupervisionWindow::supervisionWindowExist()
{
    return g_supervisionWindow != nullptr;
}

void SupervisionWindow::toast(const QString &message)
{
    ToastWidget::Display(this, message, kToastMs);
}

void SupervisionWindow::showEvent(QShowEvent *event)
{
    if (m_initialLoading)
        showInitLoadingState();
    moveSubWidget();
    // Show events come again when a hidden or minimized window returns; centring just while
    // loading keeps the place the user gave it.
    if (m_initialLoading)
        move(SupervisionScalingSupport::centerToScreen());
    ShadowDlg::showEvent(event);
}

void SupervisionWindow::moveSubWidget()
{
    const int shadow = shadowWidth();
    const int tileWidth = SupervisionListView::itemSize().width();
    m_subjectChooser->move(SupervisionScalingSupport::listViewPaddingLeft() + shadow,
                           kSubWidgetTop);
    m_pageSelector->move(width() - 1 - tileWidth - shadow - 21, kSubWidgetTop);
}

void SupervisionWindow::closeEvent(QCloseEvent *event)
{
    // Deletion is deferred after a close, so the pictures are stopped here and not left to the
    // destructor.
    m_peekerService->destroyService();
    ShadowDlg::closeEvent(event);
    // Closed windows are deleted later; a new one may be asked for before that.
    if (event->isAccepted() && g_supervisionWindow == this)
        g_supervisionWindow = nullptr;
}

bool SupervisionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_subjectChooser && watched == m_subjectChooser->lineEdit()) {
        auto *edit = m_subjectChooser->lineEdit();
        switch (event->type()) {
        case QEvent::Enter:
            edit->setCursor(Qt::PointingHandCursor);
            break;
        case QEvent::Leave:
            edit->setCursor(Qt::ArrowCursor);
            break;
        case QEvent::MouseButtonRelease:
            if (m_subjectChooser->isEnabled())
                m_subjectChooser->showPopup();
            break;
        default:
            break;
        }
        return false;
    }
    return ShadowDlg::eventFilter(watched, event);
}

void SupervisionWindow::showWaitEnterRoomMask()
{
    // Built on first use and then reused; the window has a fixed size, so the size taken here
    // stays right.
    if (!m_waitMask) {
        m_waitMask = new QFrame(this);
        m_waitMask->setObjectName(QStringLiteral("SupervisionWindowMask"));
        m_waitMask->resize(size());
        new CommonLoadingView(m_waitMask);
    }
    m_waitMask->move(0, 0);
    // Widgets made since the last time, such as the empty state, would lie above the mask.
    m_waitMask->raise();
    m_waitMask->show();
}

void SupervisionWindow::hideWaitEnterRoomMask()
{
    if (m_waitMask)
        m_waitMask->hide();
}

void SupervisionWindow::showSelector()
{
    m_pageSelector->show();
    m_pageSelector->raise();
}

void SupervisionWindow::showEmptyStateWidget()
{
    if (!m_emptyState) {
        // Before the window is laid out the list still has a default size; activating the layout
        // gives it the real one to copy.
        m_contentFrame->layout()->activate();
        m_emptyState = new QFrame(this);
        m_emptyState->setObjectName(QStringLiteral("SupervisionWindowEmptyWidget"));
        m_emptyState->setFixedSize(m_listView->size());
        auto *icon = new QLabel(m_emptyState);
        icon->setObjectName(QStringLiteral("SupervisionWindowEmptyWidget_icon"));
        icon->setFixedSize(74, 22);
        icon->setScaledContents(true);
        auto *layout = new QVBoxLayout(m_emptyState);
        layout->addWidget(icon, 0, Qt::AlignCenter);
    }
    m_emptyState->move(m_listView->mapTo(this, QPoint(0, 0)));
    m_emptyState->show();
    // The empty state may be stacked above the mask, which has to cover it again.
    if (m_waitMask && m_waitMask->isVisible())
        m_waitMask->raise();
    m_pageSelector->hide();
}

void SupervisionWindow::hideEmptyStateWidget()
{
    if (m_emptyState)
        m_emptyState->hide();
    showSelector();
}

void SupervisionWindow::showInitLoadingState()
{
    showWaitEnterRoomMask();
    m_pageSelector->hide();
}

void SupervisionWindow::hideInitLoadingState()
{
    hideWaitEnterRoomMask();
    m_pageSelector->hide();
    // Later show events then neither raise the mask nor centre the window.
    m_initialLoading = false;
}

void SupervisionWindow::onPageMateChanged(int, int, QList<SupervisionCourseInfo> courses)
{
    // Comes first because it hides the selector, which the branch below may show again.
    if (m_initialLoading)
        hideInitLoadingState();
    if (courses.isEmpty())
        showEmptyStateWidget();
    else
        hideEmptyStateWidget();
}

void SupervisionWindow::initSubjectCombox(const QVector<SubjectInfo> &subjects)
{
    if (subjects.isEmpty())
        return;
    m_subjectChooser->setEnabled(true);
    m_subjectChooser->addItem(text("IDS_CHOICE_SUBJECT"), -1);
    for (const SubjectInfo &subject : subjects)
        m_subjectChooser->addItem(subject.subject_name, subject.subject_id);
    // Connected after filling, because the first item added becomes current and would fire
    // onSubjectAction().
    connect(m_subjectChooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SupervisionWindow::onSubjectAction);
}

void SupervisionWindow::onSubjectAction(int)
{
    // An id of 5 sets filter 5; -1, or the 0 that toInt() gives for missing data, cancels the
    // filter.
    const int subject = m_subjectChooser->currentData(Qt::UserRole).toInt();
    if (subject < 1) {
        m_subjectChooser->lineEdit()->setText(text("IDS_CHOICE_SUBJECT"));
        m_courseManager->cancelFilter();
        m_subjectChooser->setObjectName(QStringLiteral("SupervisionSubjectBtnMac"));
    } else {
        m_courseManager->setSubjectFilter(subject);
        m_subjectChooser->setObjectName(QStringLiteral("SupervisionSubjectBtnV2Mac"));
    }
    // The new name selects other rules of the style sheet.
    m_subjectChooser->style()->unpolish(m_subjectChooser);
    m_subjectChooser->style()->polish(m_subjectChooser);
    m_subjectChooser->update();
}

void SupervisionWindow::onFetchServiceHostFinished(const QString &address)
{
    // The host is in place before the fetched classes can arrive.
    m_peekerService->initHostInfo(address);
    m_courseManager->startFetchData();
}

void SupervisionWindow::onCourseSelected(const QString &courseId)
{
    if (ClassroomLauncher::currentClassroomIsOwn()) {
        toast(text("IDS_LEAVE_CLASS_TIP"));
        return;
    }
    // The mask goes up first: a refusal may come before launch() returns and take it down.
    const bool maskWasShown = m_waitMask && m_waitMask->isVisible();
    showWaitEnterRoomMask();
    switch (m_launcher->launch(courseId)) {
    case ClassroomLauncher::AlreadyOpen:
        hideWaitEnterRoomMask();
        if (ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom()) {
            // The click that asked for it went to this window, which the window manager may
            // have raised over the class.
            classroom->showNormal();
            classroom->raise();
            classroom->activateWindow();
        }
        break;
    // The mask stays until the classroom changes or the launcher reports a failure.
    case ClassroomLauncher::Started:
        break;
    default:
        // A mask that was up already may belong to an earlier launch still running, so just one
        // raised by this call is taken down.
        if (!maskWasShown)
            hideWaitEnterRoomMask();
        break;
    }
}

void SupervisionWindow::onEnterRoomFailed(const QString &detail)
{
    toast(detail);
    hideWaitEnterRoomMask();
}

void SupervisionWindow::showNetErrorAndClose()
{
    // The callback may run after the window is gone; the guarded pointer is null then and nothing
    // is closed.
    QPointer<SupervisionWindow> window(this);
    CustomMsgBox::InformationWithShow(
        this, text("IDS_TIP"), text("IDS_NET_ERROR"),
        [window] {
            if (window)
                window->close();
        },
        {}, CustomMsgBox::ConfirmBtn);
}

} // namespace LS
