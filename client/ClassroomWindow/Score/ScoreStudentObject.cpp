/*
 * Runs two dialogs in turn for the student: lists of score cards, and a gift choice that waits
 * until the cards are done. Card notices go to onStudentGetCard, which opens a list or queues the
 * notice; the destruction of a list calls shouldShowNextCardList, which opens the next or, when
 * the queue is empty, a gift choice held back. Once a gift is picked, the request goes out through
 * the HTTP helper; its answer closes the dialog, while an error leaves it open.
 */
#include "ScoreStudentObject.h"

#include "Student/CardList/ScoreCardListWidget.h"
#include "Student/ChooseGift/ScoreChooseGiftWidget.h"

#include "Base/Locale.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/ScoreHttpHelper.h"
#include "MainWindow/Score/ScoreNotifier.h"
#include "UserConfig.h"

#include <QDebug>
#include <QTimer>

namespace LS {
namespace {

constexpr int kShowNextMs = 1000;
constexpr int kToastMs = 3000;

} // namespace

ScoreStudentObject::ScoreStudentObject(QObject *parent)
    : ScoreBaseObject(parent), m_showNextTimer(new QTimer(this))
{
    // Left repeating, so onShowNextTimout stops it by hand after the first tick.
    m_showNextTimer->setInterval(kShowNextMs);
    connect(m_notifier, &ScoreNotifier::studentGetScoreCard, this,
            &ScoreStudentObject::onStudentGetCard);
    connect(m_notifier, &ScoreNotifier::studentNeedChooseGift, this,
            &ScoreStudentObject::onNeedChooseGift);
    // One signal passed straight on to another; the toast itself is left to whoever listens.
    connect(m_notifier, &ScoreNotifier::studentNotChooseGift, this,
            &ScoreStudentObject::showNotChooseGiftToast);
    connect(m_httpHelper, &ScoreHttpHelper::setTargetRewardResp, this,
            &ScoreStudentObject::onSetTargetRewardResp);
    connect(m_httpHelper, &ScoreHttpHelper::setTargetRewardNetError, this,
            &ScoreStudentObject::onSetTargetRewardNetError);
    connect(m_showNextTimer, &QTimer::timeout, this, &ScoreStudentObject::onShowNextTimout);
}

void ScoreStudentObject::showStartWidget() {}

void ScoreStudentObject::onStudentGetCard(LS::GetScoreCardNotifyResp resp)
{
    // Cards of a group contest wait until its result picture has gone.
    if (resp.send_card_reason == 2 || m_cardList) {
        // Stored unmerged; shouldShowNextCardList merges it when its turn comes.
        m_pendingCardLists.append(resp);
        return;
    }
    createCaardListWidget(attemptMergeCards(resp));
}

// Cards that reach the target turn over as one, so that the gift page follows a single
// flip.
GetScoreCardNotifyResp ScoreStudentObject::attemptMergeCards(const GetScoreCardNotifyResp &resp)
{
    // For cards of 3, 4 and 5 with a current score of 12 and a target of 10, the result is one
    // card of 12. Below the target the early return keeps the cards separate.
    GetScoreCardNotifyResp merged = resp;
    if (resp.curr_score < resp.max_score)
        return merged;
    uint sum = 0;
    for (uint score : resp.score_list)
        sum += score;
    merged.score_list = {sum};
    return merged;
}

void ScoreStudentObject::createCaardListWidget(const GetScoreCardNotifyResp &resp)
{
    m_cardList = new ScoreCardListWidget(resp, m_parentWidget);
    connect(m_cardList, &ScoreCardListWidget::targetScoreReached, this,
            &ScoreStudentObject::onTargetScoreReached);
    // The queue moves on when the list is destroyed, not when it closes, so a closed list has to
    // be deleted before the next can appear.
    connect(m_cardList, &QObject::destroyed, this, &ScoreStudentObject::shouldShowNextCardList);
    connect(m_cardList, &ScoreCardListWidget::allCardFlipped, this,
            &ScoreStudentObject::onAllCardFlipped);
    m_cardList->show();
}

void ScoreStudentObject::onAllCardFlipped()
{
    // With nothing queued this object leaves the list open; otherwise it closes it a second later
    // to make room.
    if (!m_pendingCardLists.isEmpty())
        m_showNextTimer->start();
}

void ScoreStudentObject::onShowNextTimout()
{
    m_showNextTimer->stop();
    if (m_cardList)
        m_cardList->close();
}

void ScoreStudentObject::shouldShowNextCardList()
{
    // Cleared first: onNeedChooseGift would otherwise see a list on screen and put the gifts off
    // again.
    m_cardList = nullptr;
    m_showNextTimer->stop();
    if (m_pendingCardLists.isEmpty()) {
        if (m_shouldShowGiftWidget) {
            onNeedChooseGift(m_giftList);
            m_shouldShowGiftWidget = false;
        }
        return;
    }
    const GetScoreCardNotifyResp next = attemptMergeCards(m_pendingCardLists.takeFirst());
    if (!m_cardList)
        createCaardListWidget(next);
}

void ScoreStudentObject::onPKResultWidgetDestroyed()
{
    // A list on screen is left alone; its destruction will move the queue on.
    if (!m_cardList)
        shouldShowNextCardList();
}

void ScoreStudentObject::onTargetScoreReached()
{
    const UserConfig *user = UserConfig::Get();
    if (!user || !m_cardList)
        return;
    ScoreSyncCmd cmd;
    cmd.uid = user->GetUid();
    cmd.user_name = user->GetNickName();
    cmd.item_url = m_cardList->giftUrl();
    ZoneFrameWrapper::GetInstance()->SendCtrlMsg(0, 0, &cmd);
}

void ScoreStudentObject::onNeedChooseGift(LS::GetAvailableGiftListResponse resp)
{
    qInfo() << "ScoreStudentObject::onNeedChooseGift";
    // Kept even when the dialog is put off, both to show it later and to find the chosen gift by
    // id in onSetTargetRewardResp.
    m_giftList = resp;
    if (m_cardList) {
        qInfo() << "m_shouldShowGiftWidget = true;";
        m_shouldShowGiftWidget = true;
        return;
    }
    // Without gifts the dialog could be neither confirmed nor closed.
    if (resp.items.isEmpty()) {
        qWarning() << "ScoreStudentObject: a gift list without gifts is not shown";
        return;
    }
    if (!m_chooseGift) {
        qInfo() << "createChooseGiftWidget";
        createChooseGiftWidget(resp);
    }
    m_chooseGift->show();
}

void ScoreStudentObject::createChooseGiftWidget(const GetAvailableGiftListResponse &resp)
{
    m_chooseGift = new ScoreChooseGiftWidget(resp, m_parentWidget);
    connect(m_chooseGift, &ScoreChooseGiftWidget::chooseDone, this,
            &ScoreStudentObject::onGiftChooseDone);
    connect(m_chooseGift, &QObject::destroyed, this, [this] { m_chooseGift = nullptr; });
}

void ScoreStudentObject::onGiftChooseDone(int64_t itemId)
{
    const QString courseId = currentCourseId();
    const UserConfig *user = UserConfig::Get();
    // Nothing can be sent without a course or a user, so the student sees the same toast as for a
    // network error and the dialog stays open.
    if (courseId.isEmpty() || !user) {
        onSetTargetRewardNetError();
        return;
    }
    m_httpHelper->setTargetReward(itemId, courseId, user->GetUid());
}

void ScoreStudentObject::onSetTargetRewardResp(LS::SetTargetRewardResp resp)
{
    // The answer's item id is looked up in the last gift list; with no match no announcement goes
    // out, but the dialog still closes.
    for (const AvailableGiftInfo &item : m_giftList.items) {
        if (item.item_id == resp.item_id) {
            emit ClassroomWindowNotifier::getInstance()->chooseGiftDidFinish(item);
            break;
        }
    }
    if (m_chooseGift)
        m_chooseGift->close();
    // Forgotten at once, so the next gift list builds a new dialog instead of showing this one.
    m_chooseGift = nullptr;
}

void ScoreStudentObject::onSetTargetRewardNetError()
{
    if (!m_chooseGift)
        return;
    ToastWidget::Display(
        m_chooseGift,
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CHOOSE_GIFT_NET_ERROR")),
        kToastMs);
}

} // namespace LS
