/*
 * Relays between the dice's QML scene and its C++ users: throws and faces go in by method name,
 * and a click comes out as diceClicked if isValidClicking accepts it.
 */
#include "DiceGadgetsView.h"

namespace LS {
namespace {
const QString kMain = QStringLiteral("main");
}

DiceGadgetsView::DiceGadgetsView(QWidget *parent)
    : GadgetsView(
          GadgetsDice, PositionCenter, QStringLiteral("Gadgets/Dice/DiceGadgetView.qml"), parent)
{
    connectScene(kMain, "diceClicked()", "onDiceClicked()");
}

void DiceGadgetsView::playDice(int number)
{
    invokeScene(kMain, "playDice", number);
}

void DiceGadgetsView::modifyDice(int number)
{
    invokeScene(kMain, "modifyDice", number == 0 ? 1 : number);
}

void DiceGadgetsView::onDiceClicked()
{
    if (isValidClicking())
        emit diceClicked();
}

} // namespace LS
