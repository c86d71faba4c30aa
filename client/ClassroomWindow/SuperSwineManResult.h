#pragma once

#include "Common/MaskLayerWidget.h"

namespace LS {

// The end of a run of the jump game: the run's score, the best score, and the choice
// between another run (also Space, once the panel has been up a moment) and leaving.
class SuperSwineManResult : public MaskLayerWidget
{
    Q_OBJECT
public:
    SuperSwineManResult(int score, int bestScore, QWidget *parent = nullptr);

    bool isSpaceEnabled() const { return m_spaceEnabled; }

signals:
    void nextRound();
    void needClose();

protected:
    void showEvent(QShowEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_spaceEnabled = false;
};

} // namespace LS
