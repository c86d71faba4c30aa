#pragma once

#include "Common/MaskLayerWidget.h"

class QTimer;

namespace LS {

// The picture that ends a contest: the winning team or a tie, both scores and, when the
// course rewards with scores, who gets a card. It removes itself after 3 seconds.
class PKResultWidget : public MaskLayerWidget
{
    Q_OBJECT
public:
    enum Result {
        RedTeamWon = 0,
        BlueTeamWon = 1,
        Tied = 2,
    };

    PKResultWidget(Result result, int redScore, int blueScore, QWidget *parent = nullptr);
    ~PKResultWidget() override;

    void attemptSetScoreMessage(Result result);

signals:
    void resultTimeout();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onTimeout();

    QTimer *m_timer;
};

} // namespace LS
