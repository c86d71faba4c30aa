#pragma once

#include "Common/ShadowDlg.h"
#include "Http/Gadget/ScoreRecords.h"

#include <QVector>

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

namespace LS {

class ScoreHttpHelper;
class ScoreUserGiftInfoItem;
class ScoreUserGiftTableView;

// The teacher's gift dialog: the students in class with their gift states, the main
// button that first opens the reward and then hands out the score cards, and the
// countdown until the service lets cards be sent. Closing only hides it.
class ScoreUserGiftWidget : public ShadowDlg
{
    Q_OBJECT

public:
    explicit ScoreUserGiftWidget(QWidget *parent = nullptr);

    // The class's gift state has arrived (the items of the students in the manager).
    void
    init(const QVector<const ScoreUserGiftInfoItem *> &items, bool nobodyChoosed, qint64 leftTime);
    void initState(bool nobodyChoosed, qint64 leftTime);
    void setBtnOpenReward();
    void setBtnSendCard();
    void setBtnEnabled();
    void setEmptyState();
    void setLeftTimeText();

    ScoreUserGiftTableView *tableView() const { return m_tableView; }

signals:
    // Open the reward: ask every student in class without a gift to choose one.
    void distributeTips();
    void remindRewardFinished(uint32_t uid);
    void waitRemindResponse(uint32_t uid);
    void remindNetError(uint32_t uid);
    // Shown again while the class's gift state never arrived: its request is to be sent
    // again.
    void classGiftStateNeeded();

public slots:
    void onDistributeTipsFinished();
    void onDistributeTipsNetError();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onBtnClicked();
    void onDistributeBtnClicked();
    void onDistributeCardFinished();
    void onDistributeCardNetError();
    void onGetSendCardPermitionResp(LS::GetUserGiftInfoResponse resp);
    void onGetSendCardPermitionNetError();
    void onRemindChooseGift(uint32_t uid);
    void onUserCountChanged(int currentCount);
    void onLeftTimerTimeout();

private:
    void initView();
    void initConnection();
    bool isSendCardMode() const;
    bool isDitributeTipsMode() const;
    void requestPermission();
    void showCountdownIfRunning();
    int rowCount() const;

    ScoreUserGiftTableView *m_tableView = nullptr;
    QPushButton *m_mainBtn = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_countdown = nullptr;
    QLabel *m_emptyBg = nullptr;
    QLabel *m_emptyText = nullptr;
    ScoreHttpHelper *m_client = nullptr;
    QTimer *m_leftTimer = nullptr;
    GetUserGiftInfoResponse m_permission;
    bool m_initialised = false;
    bool m_shownBefore = false;
};

} // namespace LS
