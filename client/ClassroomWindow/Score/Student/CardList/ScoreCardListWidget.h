#pragma once

#include "Common/ShadowDlg.h"
#include "Http/Gadget/ScoreRecords.h"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace LS {

class AnimatedProgressBar;
class DownloadHelper;
class RoundImgLabel;
class ScoreCardListQmlView;

// The student's score cards: face-down cards turned over one by one above the progress
// towards the chosen gift; cards that reach the target give way to the gift.
class ScoreCardListWidget : public ShadowDlg
{
    Q_OBJECT
public:
    ScoreCardListWidget(const GetScoreCardNotifyResp &resp, QWidget *parent);

    QString giftUrl() const { return m_resp.item_url; }
    void onTargetReached();

signals:
    void targetScoreReached();
    void allCardFlipped();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onCardFlipped(int score);
    void onPlayMusic();

private:
    void initUI(const GetScoreCardNotifyResp &resp);
    void initSummary(const GetScoreCardNotifyResp &resp);
    void showScores();
    void placeSummary();
    bool targetReached() const { return m_resp.curr_score >= m_resp.max_score; }

    GetScoreCardNotifyResp m_resp;
    ScoreCardListQmlView *m_cardView = nullptr;
    QVBoxLayout *m_column = nullptr;
    QFrame *m_summary = nullptr;
    RoundImgLabel *m_picture = nullptr;
    AnimatedProgressBar *m_progress = nullptr;
    QLabel *m_currentNumber = nullptr;
    QLabel *m_diffNumber = nullptr;
    DownloadHelper *m_download = nullptr;
    int m_flippedCount = 0;
    int m_currentScore = 0;
    int m_diffScore = 0;
};

} // namespace LS
