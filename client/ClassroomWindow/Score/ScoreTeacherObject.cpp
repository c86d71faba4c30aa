/*
 * Links the gift dialog, the gift info manager and the score service for the teacher.
 * showStartWidget builds the dialog when there is none and asks for the class's gift state; the
 * answer goes into the manager, whose items then fill the dialog. The manager lives as long as
 * this object while the dialog may come and go, so pushes are sent to the manager, and the answer
 * handlers check that the dialog still exists.
 */
#include "ScoreTeacherObject.h"

#include "ScoreUserGiftInfoManager.h"
#include "ScoreUserGiftWidget.h"

#include "Http/Gadget/ScoreHttpHelper.h"
#include "MainWindow/Score/ScoreNotifier.h"

namespace LS {

ScoreTeacherObject::ScoreTeacherObject(QObject *parent)
    : ScoreBaseObject(parent), m_manager(new ScoreUserGiftInfoManager(this))
{
    connect(m_httpHelper, &ScoreHttpHelper::getUserGiftInfoResp, this,
            &ScoreTeacherObject::onGetUserGiftInfoFinished);
    // A failed state request may be sent again when the dialog is shown again.
    connect(m_httpHelper, &ScoreHttpHelper::getUserGiftInfoNetError, this,
            [this] { m_stateRequested = false; });
    connect(m_notifier, &ScoreNotifier::teacherWhenStudentFinishChooseGift, this,
            &ScoreTeacherObject::onStudentFinishedChooseGift);
    connect(m_httpHelper, &ScoreHttpHelper::distributeScoreTipsResp, this,
            &ScoreTeacherObject::onDistributeTipsFinished);
    connect(m_notifier, &ScoreNotifier::getGiftItem, m_manager,
            &ScoreUserGiftInfoManager::onUserGetGiftItem);
}

void ScoreTeacherObject::showStartWidget()
{
    if (!m_giftWidget) {
        createGiftWidget();
        requestClassGiftState();
    }
    m_giftWidget->show();
}

void ScoreTeacherObject::createGiftWidget()
{
    m_giftWidget = new ScoreUserGiftWidget(m_parentWidget);
    connect(m_giftWidget, &QObject::destroyed, this, [this] { m_giftWidget = nullptr; });
    connect(m_giftWidget, &ScoreUserGiftWidget::remindRewardFinished, this,
            &ScoreTeacherObject::onRemindFinshed);
    connect(m_giftWidget, &ScoreUserGiftWidget::waitRemindResponse, m_manager,
            &ScoreUserGiftInfoManager::onUIDWaitRemindResponse);
    connect(m_giftWidget, &ScoreUserGiftWidget::remindNetError, m_manager,
            &ScoreUserGiftInfoManager::onUIDRemindNetError);
    connect(m_giftWidget, &ScoreUserGiftWidget::distributeTips, this,
            &ScoreTeacherObject::onDistributeTips);
    // Wired to the dialog itself, so Qt drops the link when the dialog is destroyed.
    connect(m_httpHelper, &ScoreHttpHelper::distributeScoreTipsNetError, m_giftWidget,
            &ScoreUserGiftWidget::onDistributeTipsNetError);
    // Shown again while the class's state never arrived: ask for it again.
    connect(m_giftWidget, &ScoreUserGiftWidget::classGiftStateNeeded, this,
            &ScoreTeacherObject::requestClassGiftState);
}

// One request at a time: a second answer would list the students twice.
void ScoreTeacherObject::requestClassGiftState()
{
    if (m_stateRequested)
        return;
    const QString courseId = currentCourseId();
    // Leaves before the flag is set, so a later request can still go out once a course is open.
    if (courseId.isEmpty())
        return;
    // Set before the call, so that an error reported from within it still clears the flag. A good
    // answer leaves it set, which keeps the state from being fetched again.
    m_stateRequested = true;
    m_httpHelper->getClassMemberGiftInfo(courseId);
}

void ScoreTeacherObject::onGetUserGiftInfoFinished(LS::GetUserGiftInfoResponse &resp)
{
    // Must come first: the items and the nobody-has-chosen state passed below are read back from
    // the manager, which is filled even when the dialog has gone.
    m_manager->setData(resp);
    if (m_giftWidget)
        m_giftWidget->init(m_manager->getAllItems(), m_manager->isNobodyChoosed(), resp.left_time);
}

void ScoreTeacherObject::onDistributeTips()
{
    const QString courseId = currentCourseId();
    if (courseId.isEmpty()) {
        // No request goes out, so the dialog is told of a network error here; it would get no
        // answer otherwise.
        if (m_giftWidget)
            m_giftWidget->onDistributeTipsNetError();
        return;
    }
    m_httpHelper->distributeScoreTips(courseId, m_manager->getAllNeedDistributeTips());
}

void ScoreTeacherObject::onDistributeTipsFinished()
{
    if (m_giftWidget)
        m_giftWidget->onDistributeTipsFinished();
    m_manager->onOpenRewardFinished();
}

void ScoreTeacherObject::onRemindFinshed(uint32_t uid)
{
    m_manager->onRemindChoiceFinished(uid);
}

void ScoreTeacherObject::onStudentFinishedChooseGift(LS::FinishedChooseGiftNotifyResp resp)
{
    // Only the uid and the gift name travel on; the other fields keep what UserGiftInfo starts
    // with.
    UserGiftInfo info;
    info.uid = resp.uid;
    info.gift_name = resp.gift_name;
    m_manager->onStudentChooseGiftFinished(info);
}

} // namespace LS
