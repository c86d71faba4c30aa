#pragma once

#include "ScoreBaseObject.h"

#include <QList>
#include <QPointer>

#include <cstdint>

class QTimer;

namespace LS {

class ScoreCardListWidget;
class ScoreChooseGiftWidget;

// The student's score flow in class: the score cards as they arrive, one list at a time,
// the choice of the gift to work towards, and the announcement when it is reached.
class ScoreStudentObject : public ScoreBaseObject
{
    Q_OBJECT
public:
    explicit ScoreStudentObject(QObject *parent);

    void showStartWidget() override;

signals:
    void showNotChooseGiftToast();

public slots:
    void onPKResultWidgetDestroyed() override;

private slots:
    void onStudentGetCard(LS::GetScoreCardNotifyResp resp);
    void onNeedChooseGift(LS::GetAvailableGiftListResponse resp);
    void onSetTargetRewardResp(LS::SetTargetRewardResp resp);
    void onSetTargetRewardNetError();
    void onTargetScoreReached();
    void shouldShowNextCardList();
    void onGiftChooseDone(int64_t itemId);
    void onAllCardFlipped();
    void onShowNextTimout();

private:
    static GetScoreCardNotifyResp attemptMergeCards(const GetScoreCardNotifyResp &resp);
    void createCaardListWidget(const GetScoreCardNotifyResp &resp);
    void createChooseGiftWidget(const GetAvailableGiftListResponse &resp);

    GetAvailableGiftListResponse m_giftList;
    QList<GetScoreCardNotifyResp> m_pendingCardLists;
    QPointer<ScoreCardListWidget> m_cardList;
    QPointer<ScoreChooseGiftWidget> m_chooseGift;
    QTimer *m_showNextTimer = nullptr;
    bool m_shouldShowGiftWidget = false;
};

} // namespace LS
