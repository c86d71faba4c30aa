#pragma once

#include "ScoreBaseObject.h"

#include <QPointer>

#include <cstdint>

namespace LS {

class ScoreUserGiftInfoManager;
class ScoreUserGiftWidget;

// The teacher's score flow in class: the gift dialog with the students' gift states,
// opening the reward, reminders, and the students' choices as they arrive.
class ScoreTeacherObject : public ScoreBaseObject
{
    Q_OBJECT
public:
    explicit ScoreTeacherObject(QObject *parent);

    void showStartWidget() override;

    ScoreUserGiftInfoManager *giftInfoManager() const { return m_manager; }

private slots:
    void onGetUserGiftInfoFinished(LS::GetUserGiftInfoResponse &resp);
    void onStudentFinishedChooseGift(LS::FinishedChooseGiftNotifyResp resp);
    void onDistributeTips();
    void onDistributeTipsFinished();
    void onRemindFinshed(uint32_t uid);

private:
    void createGiftWidget();
    void requestClassGiftState();

    QPointer<ScoreUserGiftWidget> m_giftWidget;
    ScoreUserGiftInfoManager *m_manager = nullptr;
    bool m_stateRequested = false;
};

} // namespace LS
