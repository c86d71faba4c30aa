#pragma once

#include "ClassroomWindow/Canvas/Gadgets/GadgetsView.h"

namespace LS {

// The dice: the teacher throws it, everybody sees it land on the same face.
class DiceGadgetsView : public GadgetsView
{
    Q_OBJECT
public:
    explicit DiceGadgetsView(QWidget *parent);

    // Plays the throw and lands on `number` (1 to 6).
    void playDice(int number);
    // Shows the face at once; 0 (a dice shown but never thrown) shows 1.
    void modifyDice(int number);

signals:
    void diceClicked();

private slots:
    void onDiceClicked();
};

} // namespace LS
