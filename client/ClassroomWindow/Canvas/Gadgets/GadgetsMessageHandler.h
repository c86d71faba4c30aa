#pragma once

#include <QList>
#include <QObject>

#include <optional>

namespace LS {

class BaseCmd;
class DiceGadgetsView;
class GadgetsView;
class RaceGadgetsView;
class TimerGadgetsView;

// Applies the tool commands other clients send, and turns the local user's clicks into a
// service request followed, once the service accepted it, by a command to the room.
class GadgetsMessageHandler : public QObject
{
    Q_OBJECT
public:
    explicit GadgetsMessageHandler(QObject *parent = nullptr);

    void handleGadgetMessage(const BaseCmd *cmd);
    // Takes the presses of a race that was running when the class was entered.
    void setRaceParticipantIdList(const QList<int> &uids);
    bool hasRaceParticipantList() const { return m_raceParticipants.has_value(); }
    QList<int> raceParticipantIdList() const { return m_raceParticipants.value_or(QList<int>()); }

public slots:
    void onGadgetClosed(LS::GadgetsView *view);
    void onDiceGadgetShown(LS::DiceGadgetsView *view);
    void onDiceGadgetDiceClicked(LS::DiceGadgetsView *view);
    void onRaceGadgetStartButtonClicked(LS::RaceGadgetsView *view);
    void onRaceGadgetFinishButtonClicked(LS::RaceGadgetsView *view);
    void onRaceGadgetChosenButtonClicked(LS::RaceGadgetsView *view);
    void onTimerGadgetStartButtonClicked(LS::TimerGadgetsView *view);

private:
    void handleGadgetCloseMessage(const BaseCmd *cmd);
    void handleDiceGadgetPlayMessage(const BaseCmd *cmd);
    void handleRaceGadgetStartMessage(const BaseCmd *cmd);
    void handleRaceGadgetFinishMessage(const BaseCmd *cmd);
    void handleTimerGadgetStartMessage(const BaseCmd *cmd);
    static void showRaceResult(RaceGadgetsView *view, int winner);

    // Uids in the order their presses arrived; only the teacher keeps one, from the sent
    // race start until the sent result.
    std::optional<QList<int>> m_raceParticipants;
};

} // namespace LS
