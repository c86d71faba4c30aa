/*
 * Runs the dialog from two separate inputs: init brings the student items, and a permission
 * request sent on showing brings can_send_score and left_time. Both end in a refresh of the
 * countdown and the main button. The button's text is the mode: as long as nobody has chosen it
 * announces distributeTips, and after that has succeeded it sends the score cards. Button and
 * empty picture follow the table through userCountChanged. Reminders run beside this, one request
 * per student, with their outcome reported by signals.
 */
#include "ScoreUserGiftWidget.h"

#include "ScoreUserGiftTableModel.h"
#include "ScoreUserGiftTableView.h"

#include "Base/LocaleText.h"
#include "Base/ServerConfig.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/CommonTitleBar.h"
#include "Common/ToastWidget.h"
#include "Http/Gadget/ScoreHttpHelper.h"
#include "UserConfig.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {
namespace {

constexpr int kToastMs = 3000;

// The course of the open class; empty outside a class.
QString currentCourseId()
{
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    return classroom ? classroom->GetCourseInfo().course_id : QString();
}

} // namespace

ScoreUserGiftWidget::ScoreUserGiftWidget(QWidget *parent) : ShadowDlg(parent)
{
    initView();
    initConnection();
}

void ScoreUserGiftWidget::initView()
{
    setFixedSize(400, 550);
    SetDisplayBtns(CloseBtn);

    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->SetTitle(text("IDS_DISTRIBUTE_CARD"));

    m_tableView = new ScoreUserGiftTableView(m_contentFrame);
    m_tableView->setFixedWidth(390);

    m_mainBtn = new QPushButton(m_contentFrame);
    m_mainBtn->setObjectName(QStringLiteral("CommonBtn1"));
    m_mainBtn->setFixedSize(98, 36);
    m_mainBtn->setEnabled(false);

    m_hint = new QLabel(text("IDS_ONCE_COURSE_ONLY_ONE_DISPATCH_CARD"), m_contentFrame);
    m_hint->setObjectName(QStringLiteral("ScoreUserGiftWidget_msg"));

    auto *column = new QVBoxLayout(m_contentFrame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addWidget(m_tableView, 1, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addWidget(m_mainBtn, 0, Qt::AlignHCenter);
    column->addSpacing(17);
    column->addWidget(m_hint, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    // Over the content at fixed places.
    m_countdown = new QLabel(m_contentFrame);
    m_countdown->setObjectName(QStringLiteral("ScoreUserGiftWidget_msg"));
    m_countdown->move(261, 458);
    m_countdown->hide();

    m_emptyBg = new QLabel(m_contentFrame);
    m_emptyBg->setObjectName(QStringLiteral("ScoreUserGiftWidget_emptyBg"));
    m_emptyBg->setFixedSize(177, 129);
    m_emptyBg->setScaledContents(true);
    // 111 is half of what the 400 px dialog width leaves beside the 177 px picture, (400 - 177) /
    // 2 rounded down, so it has to change with either size.
    m_emptyBg->move(111, 164);
    m_emptyBg->hide();

    m_emptyText = new QLabel(text("IDS_NONE_USER_GET_SCORE"), m_contentFrame);
    m_emptyText->setObjectName(QStringLiteral("ScoreUserGiftWidget_emptyTxt"));
    m_emptyText->adjustSize();
    m_emptyText->move(152, 313);
    m_emptyText->hide();

    m_client = new ScoreHttpHelper(this);
    m_leftTimer = new QTimer(this);
    // One tick per unit of left_time, which counts seconds.
    m_leftTimer->setInterval(1000);
}

void ScoreUserGiftWidget::initConnection()
{
    connect(m_mainBtn, &QPushButton::clicked, this, &ScoreUserGiftWidget::onBtnClicked);
    connect(m_client, &ScoreHttpHelper::distributeScoreCardResp, this,
            &ScoreUserGiftWidget::onDistributeCardFinished);
    connect(m_client, &ScoreHttpHelper::distributeScoreCardNetError, this,
            &ScoreUserGiftWidget::onDistributeCardNetError);
    connect(m_client, &ScoreHttpHelper::getUserGiftInfoResp, this,
            &ScoreUserGiftWidget::onGetSendCardPermitionResp);
    connect(m_client, &ScoreHttpHelper::getUserGiftInfoNetError, this,
            &ScoreUserGiftWidget::onGetSendCardPermitionNetError);
    connect(m_tableView, &ScoreUserGiftTableView::remindChooseGift, this,
            &ScoreUserGiftWidget::onRemindChooseGift);
    connect(m_tableView->giftModel(), &ScoreUserGiftTableModel::userCountChanged, this,
            &ScoreUserGiftWidget::onUserCountChanged);
    connect(m_leftTimer, &QTimer::timeout, this, &ScoreUserGiftWidget::onLeftTimerTimeout);
}

void ScoreUserGiftWidget::init(const QVector<const ScoreUserGiftInfoItem *> &items,
                               bool nobodyChoosed,
                               qint64 leftTime)
{
    m_initialised = true;
    // The rows come first, because initState sets the button and the empty picture by the row
    // count.
    m_tableView->giftModel()->setModelData(items);
    initState(nobodyChoosed, leftTime);
}

void ScoreUserGiftWidget::initState(bool nobodyChoosed, qint64 leftTime)
{
    // The mode is chosen before the rest, since both the countdown and the button's enabling
    // depend on it.
    if (nobodyChoosed)
        setBtnOpenReward();
    else
        setBtnSendCard();
    m_permission.left_time = leftTime;
    if (m_permission.left_time > 0) {
        setLeftTimeText();
        m_leftTimer->start();
    }
    showCountdownIfRunning();
    setBtnEnabled();
    setEmptyState();
}

void ScoreUserGiftWidget::setBtnOpenReward()
{
    m_mainBtn->setText(text("IDS_OPEN_SCORE_MODE"));
    m_hint->setText(text("IDS_PLEASE_OPEN_REWARD"));
}

void ScoreUserGiftWidget::setBtnSendCard()
{
    m_mainBtn->setText(text("IDS_DISTRIBUTE_CARD"));
    m_hint->setText(text("IDS_ONCE_COURSE_ONLY_ONE_DISPATCH_CARD"));
}

bool ScoreUserGiftWidget::isDitributeTipsMode() const
{
    // The mode is kept nowhere but in the button's text, so the two texts must differ in every
    // language and other code must not relabel the button.
    return m_mainBtn->text() == text("IDS_OPEN_SCORE_MODE");
}

bool ScoreUserGiftWidget::isSendCardMode() const
{
    return m_mainBtn->text() == text("IDS_DISTRIBUTE_CARD");
}

int ScoreUserGiftWidget::rowCount() const
{
    return m_tableView->giftModel()->rowCount();
}

void ScoreUserGiftWidget::setBtnEnabled()
{
    const int rows = rowCount();
    // With five students listed the reward can be opened at once, but cards also need
    // can_send_score; without rows the button is off in both modes.
    if (isSendCardMode())
        m_mainBtn->setEnabled(rows >= 1 && m_permission.can_send_score);
    else
        m_mainBtn->setEnabled(rows > 0);
}

void ScoreUserGiftWidget::setEmptyState()
{
    if (rowCount() > 0) {
        m_emptyBg->hide();
        m_emptyText->hide();
        return;
    }
    m_emptyBg->show();
    m_emptyText->show();
    // The labels lie outside the layout at fixed places, so they are raised above the table they
    // share the space with.
    m_emptyBg->raise();
    m_emptyText->raise();
}

void ScoreUserGiftWidget::onUserCountChanged(int currentCount)
{
    Q_UNUSED(currentCount)
    setBtnEnabled();
    setEmptyState();
}

void ScoreUserGiftWidget::onBtnClicked()
{
    if (isDitributeTipsMode())
        emit distributeTips();
    else if (isSendCardMode())
        onDistributeBtnClicked();
    m_mainBtn->setEnabled(false);
}

void ScoreUserGiftWidget::onDistributeTipsFinished()
{
    // The mode changes first, so the button is now enabled by the rule for cards. A countdown that
    // was running unseen appears at the next timer tick.
    setBtnSendCard();
    setBtnEnabled();
}

void ScoreUserGiftWidget::onDistributeTipsNetError()
{
    ToastWidget::Display(this, text("IDS_REMIND_REWARD_NET_ERROR"), kToastMs);
    setBtnEnabled();
}

// Every student listed gets a card, whatever the row shows.
void ScoreUserGiftWidget::onDistributeBtnClicked()
{
    const QString courseId = currentCourseId();
    const UserConfig *user = UserConfig::Get();
    // Without a class or a user there is nothing to send for, so this is reported like a failed
    // request.
    if (courseId.isEmpty() || !user) {
        onDistributeCardNetError();
        return;
    }
    m_client->distributeScoreCard(courseId, user->GetUid(), m_tableView->giftModel()->getAllUid());
}

void ScoreUserGiftWidget::onDistributeCardFinished()
{
    // The production service takes one distribution per class.
    if (ServerConfig::GetInstance()->GetEnv() == ServerConfig::PD)
        m_permission.can_send_score = false;
    // In the PD environment this leaves the button off until a later permission answer allows
    // sending again; elsewhere the permission stays as it was.
    setBtnEnabled();
}

void ScoreUserGiftWidget::onDistributeCardNetError()
{
    ToastWidget::Display(this, text("IDS_SEND_CARD_NET_ERROR"), kToastMs);
    setBtnEnabled();
}

void ScoreUserGiftWidget::showEvent(QShowEvent *event)
{
    // Only a show of ours: the window system's own (a restore) asks nothing again.
    if (!event->spontaneous()) {
        requestPermission();
        // The first show stays silent, as the state may still be on its way then; from the second
        // show on, the signal goes out until init has run.
        if (!m_initialised && m_shownBefore)
            emit classGiftStateNeeded();
        m_shownBefore = true;
    }
    ShadowDlg::showEvent(event);
}

void ScoreUserGiftWidget::requestPermission()
{
    const QString courseId = currentCourseId();
    if (courseId.isEmpty()) {
        onGetSendCardPermitionNetError();
        return;
    }
    m_client->getClassMemberGiftInfo(courseId);
}

void ScoreUserGiftWidget::onGetSendCardPermitionResp(GetUserGiftInfoResponse resp)
{
    // Taken whole, so can_send_score and left_time come from the same answer. Its student list
    // isn't used for the rows, which come through init.
    m_permission = resp;
    if (m_permission.left_time > 0) {
        setLeftTimeText();
        m_leftTimer->start();
    }
    showCountdownIfRunning();
    setBtnEnabled();
}

void ScoreUserGiftWidget::onGetSendCardPermitionNetError()
{
    ToastWidget::Display(this, text("IDS_GET_SEND_CARD_PERMITION_NET_ERROR"), kToastMs);
}

void ScoreUserGiftWidget::setLeftTimeText()
{
    // Counts down before showing, so one second is already taken off in the first text: a
    // left_time of 90 shows as (00:01:29).
    --m_permission.left_time;
    m_countdown->setText(
        QLatin1Char('(') +
        QTime(0, 0, 0).addSecs(int(m_permission.left_time)).toString(QStringLiteral("hh:mm:ss")) +
        QLatin1Char(')'));
    m_countdown->adjustSize();
}

// After the last second the service is asked again whether cards may be sent.
void ScoreUserGiftWidget::onLeftTimerTimeout()
{
    // With a left_time of 3 the first text shows 2 seconds and the first tick 1; the second tick
    // reaches 0 and hides the label, and the third asks the service and stops the timer, 3 seconds
    // after the start.
    if (m_permission.left_time <= 0) {
        requestPermission();
        m_leftTimer->stop();
    } else {
        setLeftTimeText();
    }
    showCountdownIfRunning();
}

void ScoreUserGiftWidget::showCountdownIfRunning()
{
    // While the reward is still to be opened the timer runs on but the label stays hidden.
    m_countdown->setVisible(!isDitributeTipsMode() && m_permission.left_time > 0);
}

// Each reminder has a client of its own, so that its answer is its own uid's even with
// several on their way.
void ScoreUserGiftWidget::onRemindChooseGift(uint32_t uid)
{
    const QString courseId = currentCourseId();
    // Sent before the course check, so that a failure is reported after the wait has begun and
    // isn't overwritten by it.
    emit waitRemindResponse(uid);
    if (courseId.isEmpty()) {
        emit remindNetError(uid);
        return;
    }
    auto *reminder = new ScoreHttpHelper(this);
    connect(reminder, &ScoreHttpHelper::distributeScoreTipsResp, this, [this, reminder, uid] {
        // The reminder is emitting the very signal being handled, so its deletion has to wait
        // until control is back in the event loop.
        reminder->deleteLater();
        emit remindRewardFinished(uid);
    });
    connect(reminder, &ScoreHttpHelper::distributeScoreTipsNetError, this, [this, reminder, uid] {
        reminder->deleteLater();
        emit remindNetError(uid);
    });
    reminder->distributeScoreTips(courseId, {uid});
}

} // namespace LS
