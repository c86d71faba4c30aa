/*
 * Bridges the answer race between C++ and its QML scene. Calls become functions or properties of
 * the scene's main and root objects, and the scene's signals come back as this class's own. The
 * winner is kept in the scene and read back from there, while the two durations are static and
 * copied into the scene by the constructor.
 */
#include "RaceGadgetsView.h"

namespace LS {
namespace {
const QString kMain = QStringLiteral("main");
const QString kRoot = QStringLiteral("RootObject");
} // namespace

int RaceGadgetsView::m_raceTotalTime = 0;
int RaceGadgetsView::m_racePrepareTime = 0;

RaceGadgetsView::RaceGadgetsView(QWidget *parent)
    : GadgetsView(
          GadgetsRace, PositionCenter, QStringLiteral("Gadgets/Race/RaceGadgetView.qml"), parent)
{
    setSceneProperty(kRoot, "$raceTotalTime", m_raceTotalTime);
    setSceneProperty(kRoot, "$racePrepareTime", m_racePrepareTime);
    connectScene(QStringLiteral("drag"), "clicked()", "onRaceClicked()");
    connectScene(kMain, "raceChosen()", "raceChosen()");
    connectScene(kMain, "raceStarted()", "raceStarted()");
    connectScene(kMain, "raceFinished()", "raceFinished()");
}

void RaceGadgetsView::startRacing()
{
    invokeScene(kMain, "startRacing");
}

void RaceGadgetsView::finishRacing()
{
    invokeScene(kMain, "finishRacing");
}

void RaceGadgetsView::restartRacing()
{
    invokeScene(kMain, "restartRacing");
}

void RaceGadgetsView::increaseCurrentPeople()
{
    invokeScene(kRoot, "increaseCurrentPeople");
}

void RaceGadgetsView::setTotalPeople(int count)
{
    setSceneProperty(kRoot, "$raceTotalPeople", count);
}

void RaceGadgetsView::setRaceWinnerId(int uid)
{
    setSceneProperty(kRoot, "$raceWinnerId", uid);
}

int RaceGadgetsView::getRaceWinnerId() const
{
    // toInt() gives 0 when the property is missing or isn't a number.
    return sceneProperty(kRoot, "$raceWinnerId").toInt();
}

void RaceGadgetsView::setRaceWinnerName(const QString &name)
{
    setSceneProperty(kRoot, "$raceWinnerName", name);
}

void RaceGadgetsView::setRaceTotalTime(int seconds)
{
    m_raceTotalTime = seconds;
}

void RaceGadgetsView::setRacePrepareTime(int seconds)
{
    m_racePrepareTime = seconds;
}

// A click makes a round trip: the scene's drag object reports it, isValidClicking() may drop it,
// and only then does the scene run triggerButtonClick.
void RaceGadgetsView::onRaceClicked()
{
    if (isValidClicking())
        invokeScene(kMain, "triggerButtonClick");
}

} // namespace LS
