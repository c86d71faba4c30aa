#pragma once

#include "ClassroomWindow/Canvas/Gadgets/GadgetsView.h"

namespace LS {

// The answer race: the teacher starts it, students press, one presser is drawn as winner.
class RaceGadgetsView : public GadgetsView
{
    Q_OBJECT
public:
    explicit RaceGadgetsView(QWidget *parent);

    void startRacing();
    void finishRacing();
    void restartRacing();
    void increaseCurrentPeople();

    void setTotalPeople(int count);
    void setRaceWinnerId(int uid);
    int getRaceWinnerId() const;
    void setRaceWinnerName(const QString &name);

    // Seconds of the race and of its count-in, for windows created from now on.
    static void setRaceTotalTime(int seconds);
    static void setRacePrepareTime(int seconds);

signals:
    void raceChosen();
    void raceStarted();
    void raceFinished();

private slots:
    void onRaceClicked();

private:
    static int m_raceTotalTime;
    static int m_racePrepareTime;
};

} // namespace LS
