/*
 * Builds a schedule page and passes what happens on its title bar to the course list below, which
 * does the loading, the filtering and the handling of codes. Parts that belong to one page type
 * stay null on the other, so shared slots test them before use. Clicks on the refresh button go
 * through a short timer, while a relogin or a system resume calls Refresh directly. A trial class
 * is either entered from the held course data or requested over HTTP, with its entrance disabled
 * until the answer comes.
 */
#include "ScheduleViewV2.h"

#include "CourseListFutureWidget.h"
#include "CourseListHistoryWidget.h"
#include "ScheduleEditBox.h"

#include "ClassroomWindow/ClassroomLauncher.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/ToastWidget.h"
#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/CourseRequest.h"
#include "Http/Course/CourseResponse.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MainWindowScalingSupport.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/TokenKeeper/AppStatusListener.h"
#include "SupervisionWindow/SupervisionWindow.h"
#include "UserConfig.h"

#include "Base/LocaleText.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace LS {
namespace {

constexpr int kToastMs = 3000;
// Reply code of a trial request whose toast is built from try_interval instead of the general
// refusal text.
constexpr int kTrialTooFrequent = 50;
constexpr int kRefreshDelayMs = 200;
constexpr int kCodeBoxWide = 193;
// Width of whichever box is collapsed. slotInviteEditFocusIn also takes a code box wider than this
// as already open.
constexpr int kBoxNarrow = 73;
// With the search box open the pair takes 170 + 73 = 243 px, with the code box open 193 + 73 = 266
// px; the stretch in the row absorbs the 23 px difference.
constexpr int kSearchBoxWide = 170;
constexpr int kBoxHeight = 28;
constexpr int kExpandMs = 100;
constexpr int kShrinkMs = 200;

// The target is the parent only at first: adding the animation to a group makes the group its
// owner.
QPropertyAnimation *widthAnimation(QWidget *target, const char *property, int from, int to)
{
    auto *animation = new QPropertyAnimation(target, property);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

} // namespace

ScheduleViewV2::ScheduleViewV2(ViewType type, QWidget *parent) : QFrame(parent), m_type(type)
{
    setObjectName(QStringLiteral("ScheduleView"));
    m_courseHttp = new CourseHttpHelper(this);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshDelayMs);
    m_refreshTimer->setSingleShot(true);
    m_appStatusListener = AppStatusListener::createListener(this);

    if (type == Future)
        m_list = new CourseListFutureWidget(this);
    else
        m_list = new CourseListHistoryWidget(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Fills m_codeBox, m_refreshBtn and the optional widgets, so it has to run before the
    // connections below; it reads m_type, which the initialiser list has already set.
    layout->addWidget(createTitleBar());
    layout->addWidget(m_list);

    connect(m_list, &CourseListBaseWidget::statusChanged, this,
            &ScheduleViewV2::onListStatusChanged);
    connect(m_list, &CourseListBaseWidget::openTrialEntrance, this,
            &ScheduleViewV2::openTrialClassEntrance);
    connect(m_list, &CourseListBaseWidget::closeTrialEntrance, this,
            &ScheduleViewV2::closeTrialClassEntrance);
    connect(m_refreshBtn, &QPushButton::clicked, this, &ScheduleViewV2::onRefreshBtnClicked);
    connect(m_refreshTimer, &QTimer::timeout, this, &ScheduleViewV2::onRefreshTimeout);
    connect(m_codeBox, &CustomEditBox::enterKeyPressed, this, &ScheduleViewV2::onInviteCodeEntered);
    connect(m_codeBox, &ScheduleEditBox::ok, this, &ScheduleViewV2::onInviteCodeEntered);
    connect(m_codeBox, &CustomEditBox::focusIn, this, &ScheduleViewV2::slotInviteEditFocusIn);
    if (m_searchBox) {
        connect(m_searchBox, &CustomEditBox::signal_textEdited, this,
                &ScheduleViewV2::onFilterEdited);
        connect(m_searchBox, &CustomEditBox::focusIn, this, &ScheduleViewV2::slotFilterEditFocusIn);
    }
    if (m_triesBtn)
        connect(m_triesBtn, &QPushButton::clicked, this, &ScheduleViewV2::onTriesBtnClicked);
    if (m_supervisionBtn) {
        connect(m_supervisionBtn, &QPushButton::clicked, this,
                &ScheduleViewV2::onSupervisionBtnClicked);
    }
    connect(m_courseHttp, &CourseHttpHelper::createTrialReply, this,
            &ScheduleViewV2::onCreateTrialDone);
    connect(m_courseHttp, &CourseHttpHelper::createTrialNetError, this,
            &ScheduleViewV2::onCreateTrialNetError);
    // Without a main window the page still works, but it does not follow relogins.
    if (MainWindow *window = MainWindow::GetMainWindow())
        connect(window, &MainWindow::reloginSucceed, this, &ScheduleViewV2::Refresh);
    connect(m_appStatusListener, &AppStatusListener::systemResume, this, &ScheduleViewV2::Refresh);
}

// The button is made without a parent. Adding it to the title bar's row gives it one, so a caller
// must do that or own the button itself.
QPushButton *ScheduleViewV2::createTitleButton(const QString &objectName, const char *tooltipId)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    button->setFixedSize(30, 30);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(text(tooltipId));
    return button;
}

// Lays the row out from left to right. The upcoming page returns early, before the search box is
// made; the past page never reaches the trial and supervision buttons.
QFrame *ScheduleViewV2::createTitleBar()
{
    auto *titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("ScheduleViewTitleBar"));
    titleBar->setFixedHeight(46);

    m_title = new QLabel(titleBar);
    m_title->setObjectName(m_type == Future ? QStringLiteral("ScheduleViewFutureTitle")
                                            : QStringLiteral("ScheduleViewHistoryTitle"));
    m_title->setFixedSize(80, 28);

    m_codeBox = new ScheduleEditBox(titleBar);
    m_codeBox->setFixedSize(kCodeBoxWide, kBoxHeight);
    m_codeBox->setPlaceholderText(m_type == Future ? text("IDS_PLEASE_ENTER_INVITE_CODE_V2")
                                                   : text("IDS_INPUT_COURSE_ID_TIP"));
    // Seven digits make an invitation code, twenty-two a course id. Blanks and tabs around them
    // are accepted here because onInviteCodeEntered strips them.
    m_codeBox->setRegExpValidator(m_type == Future ? QStringLiteral("^[ \t]*[0-9]{7}[ \t]*$")
                                                   : QStringLiteral("^[ \t]*[0-9]{22}[ \t]*$"));

    m_refreshBtn = new QPushButton(titleBar);
    m_refreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    m_refreshBtn->setFixedSize(22, 22);
    m_refreshBtn->setCursor(Qt::PointingHandCursor);
    // This button's tooltip is shown by eventFilter rather than set with setToolTip, so it appears
    // as soon as the pointer enters.
    m_refreshBtn->installEventFilter(this);

    auto *row = new QHBoxLayout(titleBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(30);
    row->addWidget(m_title);
    if (m_type == Future) {
        row->addStretch();
        const UserConfig *user = UserConfig::Get();
        // A missing user or a monitor role of 0 leaves m_supervisionBtn null.
        if (user && user->GetMonitorRole() != 0) {
            m_supervisionBtn = createTitleButton(QStringLiteral("ScheduleView_supervision"),
                                                 "IDS_COURSE_SUPERVISION");
            row->addWidget(m_supervisionBtn);
        }
        row->addSpacing(23);
        m_triesBtn = createTitleButton(QStringLiteral("ScheduleView_tries"), "IDS_ENTER_TRIES");
        row->addWidget(m_triesBtn);
        row->addSpacing(24);
        row->addWidget(m_codeBox);
        row->addSpacing(15);
        row->addWidget(m_refreshBtn);
        row->addSpacing(15);
        return titleBar;
    }

    m_searchBox = new CustomEditBox(titleBar);
    m_searchBox->setFixedHeight(kBoxHeight);
    // The two boxes trade width: the search box starts narrow.
    m_searchBox->setMinimumWidth(kBoxNarrow);
    // Equal minimum and maximum pin the width, which is why the animations have to drive both
    // properties.
    m_searchBox->setMaximumWidth(kBoxNarrow);
    m_searchBox->setPlaceholderText(text("IDS_SEARCH"));
    m_searchBox->setDelayTimerInterval(300);
    row->addSpacing(MainWindowScalingSupport::realPixelTo(490));
    // Keeps the boxes side by side at the right while they trade width.
    row->addStretch();
    row->addWidget(m_codeBox);
    row->addSpacing(20);
    row->addWidget(m_searchBox);
    row->addSpacing(15);
    row->addWidget(m_refreshBtn);
    row->addSpacing(20);
    return titleBar;
}

// The reloads started in this class all end here, so the stale mark is dropped whatever caused
// them. It is cleared without looking at the outcome of the load.
void ScheduleViewV2::Refresh()
{
    m_list->refresh();
    m_needsRefresh = false;
}

void ScheduleViewV2::jumpTo()
{
    m_list->jumpTo();
}

// Switches the title bar button and the one on the list's tip panel together, so the two entrances
// agree. The list's setter takes the opposite sense, hence the negation.
void ScheduleViewV2::setTrialEntranceEnabled(bool enabled)
{
    if (m_triesBtn)
        m_triesBtn->setEnabled(enabled);
    m_list->setTipPanelButtonDisabled(!enabled);
}

void ScheduleViewV2::openTrialClassEntrance()
{
    setTrialEntranceEnabled(true);
}

void ScheduleViewV2::closeTrialClassEntrance()
{
    setTrialEntranceEnabled(false);
}

void ScheduleViewV2::toast(const QString &text)
{
    ToastWidget::Display(this, text, kToastMs);
}

// The event is only observed: it goes on to the base class, so the button still gets its own hover
// and click handling.
bool ScheduleViewV2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_refreshBtn) {
        if (event->type() == QEvent::Enter)
            QToolTip::showText(QCursor::pos(), text("IDS_REFRESH_TOOLTIP"), m_refreshBtn);
        else if (event->type() == QEvent::Leave)
            QToolTip::hideText();
    }
    return QFrame::eventFilter(watched, event);
}

void ScheduleViewV2::onFilterEdited(QString txt)
{
    m_list->filter(txt);
}

// start() on a running timer begins the 200 ms anew: clicks at 0, 100 and 250 ms give a single
// reload at about 450 ms.
void ScheduleViewV2::onRefreshBtnClicked()
{
    // A burst of clicks gives one reload, after the last of them.
    m_refreshTimer->start();
}

void ScheduleViewV2::onRefreshTimeout()
{
    m_refreshTimer->stop();
    Refresh();
}

// While a classroom is open the code is refused but stays in the box, ready to be entered again
// after leaving. Otherwise blanks and tabs are removed, so " 1234567 " reaches the list as
// "1234567", and the box is emptied. The length is not tested here.
void ScheduleViewV2::onInviteCodeEntered()
{
    if (ClassroomWindow::GetCurrentClassroom()) {
        toast(text("IDS_ALREADY_IN_CLASS") + QLatin1Char(',') + text("IDS_PLEASE_LEAVE_CLASS"));
        return;
    }
    QString code = m_codeBox->GetCurrText();
    code.remove(QLatin1Char(' '));
    code.remove(QLatin1Char('\t'));
    m_list->procEditRequest(code);
    m_codeBox->clear();
}

// Builds both groups on first use and keeps them for later runs; m_expandAni being set stands for
// both. The names follow the code box: expanding takes it from 73 to 193 while the search box goes
// from 170 to 73, and shrinking does the reverse. Callers must have checked m_searchBox, which is
// null on the upcoming page.
void ScheduleViewV2::createWidthAnimations()
{
    if (m_expandAni)
        return;
    m_expandAni = new QParallelAnimationGroup(this);
    m_expandAni->addAnimation(widthAnimation(m_codeBox, "minimumWidth", kBoxNarrow, kCodeBoxWide));
    m_expandAni->addAnimation(widthAnimation(m_codeBox, "maximumWidth", kBoxNarrow, kCodeBoxWide));
    m_expandAni->addAnimation(
        widthAnimation(m_searchBox, "minimumWidth", kSearchBoxWide, kBoxNarrow));
    m_expandAni->addAnimation(
        widthAnimation(m_searchBox, "maximumWidth", kSearchBoxWide, kBoxNarrow));
    // The cast holds because the group contains nothing but the property animations added above.
    for (int i = 0; i < m_expandAni->animationCount(); ++i)
        static_cast<QPropertyAnimation *>(m_expandAni->animationAt(i))->setDuration(kExpandMs);
    // A run cut short by stop() does not emit finished, so the hints change only after a run that
    // reached its end.
    connect(m_expandAni, &QAbstractAnimation::finished, this, &ScheduleViewV2::onShowAniFinished);

    m_shrinkAni = new QParallelAnimationGroup(this);
    m_shrinkAni->addAnimation(
        widthAnimation(m_searchBox, "minimumWidth", kBoxNarrow, kSearchBoxWide));
    m_shrinkAni->addAnimation(
        widthAnimation(m_searchBox, "maximumWidth", kBoxNarrow, kSearchBoxWide));
    m_shrinkAni->addAnimation(widthAnimation(m_codeBox, "maximumWidth", kCodeBoxWide, kBoxNarrow));
    m_shrinkAni->addAnimation(widthAnimation(m_codeBox, "minimumWidth", kCodeBoxWide, kBoxNarrow));
    for (int i = 0; i < m_shrinkAni->animationCount(); ++i)
        static_cast<QPropertyAnimation *>(m_shrinkAni->animationAt(i))->setDuration(kShrinkMs);
    connect(m_shrinkAni, &QAbstractAnimation::finished, this, &ScheduleViewV2::onHideAniFinished);
}

// Gives the room to the search box. At 170 or wider it is already open and nothing happens; it
// starts at 73, so the first focus runs the animation. Text in the code box is dropped because
// that box is about to collapse.
void ScheduleViewV2::slotFilterEditFocusIn()
{
    if (!m_searchBox || m_searchBox->width() >= kSearchBoxWide)
        return;
    m_codeBox->clear();
    createWidthAnimations();
    // The opposite group has to stop first, or both would set the same widths at once.
    m_expandAni->stop();
    m_shrinkAni->start();
}

// Gives the room back to the code box. It starts at 193, so focus does nothing until a search has
// collapsed it to exactly 73; while it is still above that width, focus is ignored as well.
void ScheduleViewV2::slotInviteEditFocusIn()
{
    if (!m_searchBox || m_codeBox->width() > kBoxNarrow)
        return;
    // A search is being abandoned, so the list is filtered with an empty string. The typed word
    // itself is not touched here; onListStatusChanged clears it when the list reports Intact.
    if (!m_searchBox->GetCurrText().isEmpty())
        m_list->filter(QString());
    createWidthAnimations();
    m_shrinkAni->stop();
    m_expandAni->start();
}

// Puts back the hints that createTitleBar gave the two boxes on the past page, now that the code
// box is wide again.
void ScheduleViewV2::onShowAniFinished()
{
    m_codeBox->setPlaceholderText(text("IDS_INPUT_COURSE_ID_TIP"));
    m_searchBox->setPlaceholderText(text("IDS_SEARCH"));
}

// The counterpart of onShowAniFinished: the collapsed code box and the open search box swap to
// their other hints, once the widths have settled.
void ScheduleViewV2::onHideAniFinished()
{
    m_codeBox->setPlaceholderText(text("IDS_ENTER"));
    m_searchBox->setPlaceholderText(text("IDS_SEARCH_COURSE_NAME"));
}

// Other statuses leave the search text alone, and the upcoming page, having no search box, ignores
// them all.
void ScheduleViewV2::onListStatusChanged(int status)
{
    if (status == CourseListBaseWidget::Intact && m_searchBox)
        m_searchBox->clear();
}

// A trial course that already exists is entered again instead of asking for another. If its
// classroom is the open one, matched by course_id, that window is just brought to the front. Only
// without such a course is a new one requested, in the name of the user's account.
void ScheduleViewV2::onTriesBtnClicked()
{
    CourseDataHolder *holder = CourseDataHolder::getInstance();
    if (holder->isTrialCourseExist()) {
        const CourseInfo trial = holder->trialCourseInfo();
        ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
        if (classroom && classroom->GetCourseInfo().course_id == trial.course_id) {
            // Activating alone would not restore a minimised window, so it is shown normally
            // first.
            classroom->showNormal();
            classroom->activateWindow();
            return;
        }
        if (MainWindow *window = MainWindow::GetMainWindow())
            window->EnterRoom(trial);
        return;
    }
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    CreateTrialRequest request;
    request.host_phone = user->GetAccount();
    m_courseHttp->createTrial(request);
    // Stays closed while the request is under way, so a second click cannot send another; both
    // reply slots open it again.
    closeTrialClassEntrance();
}

// Code 0 enters the new room, code 50 tells how long to wait, and another code shows the refusal
// text. A null response gives no message, yet the entrance is opened again in every case.
void ScheduleViewV2::onCreateTrialDone(QSharedPointer<CreateTrialResponse> pResp)
{
    if (pResp && pResp->code == 0) {
        if (MainWindow *window = MainWindow::GetMainWindow())
            window->EnterRoom(pResp->info);
    } else if (pResp && pResp->code == kTrialTooFrequent) {
        toast(CourseListBaseWidget::trialTooFrequentText(pResp->try_interval, "IDS_MINUTE"));
    } else if (pResp) {
        toast(CourseListBaseWidget::refusalText(pResp->code, pResp->msg));
    }
    openTrialClassEntrance();
}

// The toast uses the message alone. Without the reopening at the end, one failed request would
// leave the trial entrance disabled.
void ScheduleViewV2::onCreateTrialNetError(int code, QString msg)
{
    Q_UNUSED(code)
    toast(CourseListBaseWidget::netErrorText(msg));
    openTrialClassEntrance();
}

// Supervision is not opened while ClassroomLauncher reports the current classroom as the user's
// own; the toast is shown instead.
void ScheduleViewV2::onSupervisionBtnClicked()
{
    if (ClassroomLauncher::currentClassroomIsOwn()) {
        toast(text("IDS_LEAVE_CLASS_TIP"));
        return;
    }
    SupervisionWindow::showSupervisionWindow();
}

} // namespace LS
