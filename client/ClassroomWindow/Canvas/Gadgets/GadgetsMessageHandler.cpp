/*
 * Commands from the room enter at handleGadgetMessage, which switches on the type and passes each
 * known one to a private handler that opens, advances or closes a window through GadgetsManager.
 * Clicks in the local windows enter at the slots. The dice, race and timer slots send a service
 * request and use its callback to send the matching command. Both directions meet in
 * m_raceParticipants: the owner's start creates the list, received presses fill it, and the finish
 * click draws the winner from it and then drops it.
 */
#include "GadgetsMessageHandler.h"

#include "ClassroomWindow/Canvas/Gadgets/DiceGadgetsView.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsManager.h"
#include "ClassroomWindow/Canvas/Gadgets/RaceGadgetsView.h"
#include "ClassroomWindow/Canvas/Gadgets/TimerGadgetsView.h"
#include "ClassroomWindow/Helper.h"
#include "Common/Sync/BaseCmd.h"
#include "Http/Gadget/GadgetHttpHelper.h"

#include <QPointer>

namespace LS {
namespace {

constexpr int kDiceFaces = 6;

GadgetsManager *manager()
{
    return GadgetsManager::getInstance();
}

// Looks a window up without creating it. The cast yields null if the manager returns none or a
// window of another class, so a command that only advances a tool does nothing in that case.
template<typename View> View *openGadget(GadgetsId id)
{
    return qobject_cast<View *>(manager()->getGadget(id));
}

} // namespace

GadgetsMessageHandler::GadgetsMessageHandler(QObject *parent) : QObject(parent) {}

void GadgetsMessageHandler::handleGadgetMessage(const BaseCmd *cmd)
{
    if (!cmd)
        return;
    // The type picks the handler, and each handler still casts the command with dynamic_cast, so
    // one whose class does not match its type is dropped. Unknown types are ignored.
    switch (cmd->type) {
    case GadgetDestroyCmd::kType:
        handleGadgetCloseMessage(cmd);
        break;
    case DiceGadgetPlayCmd::kType:
        handleDiceGadgetPlayMessage(cmd);
        break;
    case RaceGadgetStartCmd::kType:
        handleRaceGadgetStartMessage(cmd);
        break;
    case RaceGadgetFinishCmd::kType:
        handleRaceGadgetFinishMessage(cmd);
        break;
    case TimerGadgetStartCmd::kType:
        handleTimerGadgetStartMessage(cmd);
        break;
    default:
        break;
    }
}

void GadgetsMessageHandler::setRaceParticipantIdList(const QList<int> &uids)
{
    if (!m_raceParticipants)
        m_raceParticipants = uids;
}

void GadgetsMessageHandler::handleGadgetCloseMessage(const BaseCmd *cmd)
{
    // Read through GadgetDestroyCmd, type is the kind of window to close, whereas the switch in
    // handleGadgetMessage reads it through BaseCmd as the kind of command.
    if (auto close = dynamic_cast<const GadgetDestroyCmd *>(cmd))
        manager()->removeGadget(GadgetsId(close->type));
}

void GadgetsMessageHandler::handleDiceGadgetPlayMessage(const BaseCmd *cmd)
{
    auto play = dynamic_cast<const DiceGadgetPlayCmd *>(cmd);
    if (!play)
        return;
    // Zero is no throw but the news that the dice were opened, as onDiceGadgetShown sends it, so
    // it creates the window. A throw such as 3 goes on to a window that is already open and
    // creates none.
    if (play->number == 0) {
        manager()->createGadget(GadgetsDice);
        return;
    }
    // A face the dice does not have would show no face at all.
    if (play->number > kDiceFaces)
        return;
    if (auto dice = openGadget<DiceGadgetsView>(GadgetsDice))
        dice->playDice(play->number);
}

void GadgetsMessageHandler::handleRaceGadgetStartMessage(const BaseCmd *cmd)
{
    auto start = dynamic_cast<const RaceGadgetStartCmd *>(cmd);
    if (!start)
        return;
    // One command serves two events: a non-zero student flag is a student's press, zero is the
    // teacher's start of the race.
    if (start->student) {
        if (manager()->isStudent())
            return;
        // The duplicate check comes before the counter, so one student counts once. With the list
        // [4, 9], a second press by 9 ends here, while a press by 12 makes it [4, 9, 12] and
        // raises the count by one. Where no list is kept, as for an observer, there is no such
        // filter.
        if (m_raceParticipants) {
            if (m_raceParticipants->contains(start->uid))
                return;
            m_raceParticipants->append(start->uid);
        }
        if (auto race = openGadget<RaceGadgetsView>(GadgetsRace))
            race->increaseCurrentPeople();
        return;
    }
    if (manager()->isTeacher())
        return;
    auto race = qobject_cast<RaceGadgetsView *>(manager()->createGadget(GadgetsRace));
    // A student's window is opened but not started: it starts racing in
    // onRaceGadgetStartButtonClicked, after the student's own press was sent. An observer has no
    // button to press, so the race starts here.
    if (race && manager()->isObserver()) {
        race->startRacing();
        race->setTotalPeople(RtcHelper::getUserCount());
    }
}

void GadgetsMessageHandler::handleRaceGadgetFinishMessage(const BaseCmd *cmd)
{
    auto finish = dynamic_cast<const RaceGadgetFinishCmd *>(cmd);
    if (!finish)
        return;
    if (auto race = openGadget<RaceGadgetsView>(GadgetsRace))
        showRaceResult(race, finish->uid);
}

void GadgetsMessageHandler::handleTimerGadgetStartMessage(const BaseCmd *cmd)
{
    auto start = dynamic_cast<const TimerGadgetStartCmd *>(cmd);
    if (!start)
        return;
    // Creating also returns a window that is already open, so a repeated start sets the new time
    // on it and counts down again.
    if (auto timer = qobject_cast<TimerGadgetsView *>(manager()->createGadget(GadgetsTimer))) {
        timer->setCurrentTime(start->time);
        timer->startCountingDown();
    }
}

// Shared by the received result and the teacher's own finish click. The winner may be -1, which is
// passed on like any other id. Id and name are set before finishRacing, so the view holds them
// when the race ends.
void GadgetsMessageHandler::showRaceResult(RaceGadgetsView *view, int winner)
{
    view->setRaceWinnerId(winner);
    view->setRaceWinnerName(RtcHelper::getUserName(winner));
    view->finishRacing();
}

// Each flow below records the action first; the room hears of it, and the local window
// moves on, only once the service accepted it. A refusal changes nothing. The window or
// this handler may be gone by the time the answer comes (closed, class left).

void GadgetsMessageHandler::onGadgetClosed(GadgetsView *view)
{
    if (!view)
        return;
    const GadgetsId id = view->getId();
    view->close();
    Helper::sendGadgetsHttpRequest(
        [id](GadgetHttpHelper *http) { http->destroyGadget(GadgetType(id)); }, nullptr, nullptr);
    GadgetDestroyCmd cmd;
    cmd.type = id;
    Helper::sendGadgetsRtcMessage(&cmd);
}

void GadgetsMessageHandler::onDiceGadgetShown(DiceGadgetsView *view)
{
    if (!view)
        return;
    Helper::sendGadgetsHttpRequest(
        [](GadgetHttpHelper *http) { http->sendDiceGadgetPlayRequest({0}); },
        [handler = QPointer<GadgetsMessageHandler>(this)] {
            // Only the handler is checked, because the answer no longer touches the dice window.
            if (!handler)
                return;
            DiceGadgetPlayCmd cmd;
            cmd.number = 0;
            Helper::sendGadgetsRtcMessage(&cmd);
        },
        nullptr);
}

void GadgetsMessageHandler::onDiceGadgetDiceClicked(DiceGadgetsView *view)
{
    if (!view)
        return;
    // The remainder is 0 to 5, so adding one gives a face from 1 to 6 and keeps 0 free for the
    // opening: 20 % 6 is 2, which becomes face 3. The number is drawn once and captured, so the
    // service, the room and the local dice get the same face.
    const int number = int(Helper::randomNumber() % kDiceFaces) + 1;
    Helper::sendGadgetsHttpRequest(
        [number](GadgetHttpHelper *http) { http->sendDiceGadgetPlayRequest({number}); },
        [handler = QPointer<GadgetsMessageHandler>(this), dice = QPointer<DiceGadgetsView>(view),
         number] {
            if (!handler || !dice)
                return;
            DiceGadgetPlayCmd cmd;
            cmd.number = quint8(number);
            // If the command could not be sent, the local dice stay still and show no throw that
            // the room did not get.
            if (Helper::sendGadgetsRtcMessage(&cmd))
                dice->playDice(number);
        },
        nullptr);
}

void GadgetsMessageHandler::onRaceGadgetStartButtonClicked(RaceGadgetsView *view)
{
    if (!view)
        return;
    // Read once at the click, so the request and the later command agree on whether this is the
    // owner's start (0) or a student's press (1).
    const bool owner = view->isOwner();
    Helper::sendGadgetsHttpRequest(
        [owner](GadgetHttpHelper *http) { http->sendRaceGadgetStartRequest({owner ? 0 : 1}); },
        [handler = QPointer<GadgetsMessageHandler>(this), race = QPointer<RaceGadgetsView>(view),
         owner] {
            if (!handler || !race)
                return;
            RaceGadgetStartCmd cmd;
            cmd.uid = RtcHelper::getUserId();
            cmd.student = owner ? 0 : 1;
            if (!Helper::sendGadgetsRtcMessage(&cmd))
                return;
            race->startRacing();
            // An empty list, unlike no list, means that a race is collecting presses. Assigning it
            // also discards those of an earlier race. A student's press leaves the member alone.
            if (owner)
                handler->m_raceParticipants = QList<int>();
            race->setTotalPeople(RtcHelper::getUserCount());
        },
        nullptr);
}

void GadgetsMessageHandler::onRaceGadgetFinishButtonClicked(RaceGadgetsView *view)
{
    // Without a list there is no race to finish here. An empty list passes, and chooseUser then
    // decides on it.
    if (!view || !m_raceParticipants)
        return;
    const int winner = Helper::chooseUser(*m_raceParticipants);
    Helper::sendGadgetsHttpRequest(
        [winner](GadgetHttpHelper *http) {
            // The service gets a status and a uid: a winner of 7 is sent as {1, 7}, a winner of -1
            // as {-1, 0}. The command to the room carries the plain value in both cases.
            if (winner == -1)
                http->sendRaceGadgetFinishRequest({-1, 0});
            else
                http->sendRaceGadgetFinishRequest({1, winner});
        },
        [handler = QPointer<GadgetsMessageHandler>(this), race = QPointer<RaceGadgetsView>(view),
         winner] {
            if (!handler || !race)
                return;
            RaceGadgetFinishCmd cmd;
            cmd.uid = winner;
            if (!Helper::sendGadgetsRtcMessage(&cmd))
                return;
            // Ends the collecting, so another finish click returns at the check at the top. The
            // winner was captured before and does not depend on the list.
            handler->m_raceParticipants.reset();
            showRaceResult(race, winner);
        },
        nullptr);
}

void GadgetsMessageHandler::onRaceGadgetChosenButtonClicked(RaceGadgetsView *view)
{
    if (!view)
        return;
    Helper::sendGadgetsHttpRequest(
        [](GadgetHttpHelper *http) { http->destroyGadget(GadgetRace); },
        [handler = QPointer<GadgetsMessageHandler>(this), race = QPointer<RaceGadgetsView>(view)] {
            if (!handler || !race)
                return;
            GadgetDestroyCmd cmd;
            cmd.type = GadgetsRace;
            if (!Helper::sendGadgetsRtcMessage(&cmd))
                return;
            const int winner = race->getRaceWinnerId();
            // A race that ended with -1 has nobody to announce, so raceChosen is emitted for
            // positive ids only.
            if (winner > 0)
                emit manager()->raceChosen(winner);
            race->restartRacing();
        },
        nullptr);
}

void GadgetsMessageHandler::onTimerGadgetStartButtonClicked(TimerGadgetsView *view)
{
    if (!view)
        return;
    const int seconds = view->getCurrentTime();
    Helper::sendGadgetsHttpRequest(
        [seconds](GadgetHttpHelper *http) { http->sendTimerGadgetStartRequest({seconds}); },
        [handler = QPointer<GadgetsMessageHandler>(this), timer = QPointer<TimerGadgetsView>(view),
         seconds] {
            if (!handler || !timer)
                return;
            TimerGadgetStartCmd cmd;
            cmd.time = seconds;
            if (!Helper::sendGadgetsRtcMessage(&cmd))
                return;
            // The captured time is written back, so the local countdown starts from the number
            // sent to the room even if the view's time changed while the answer was pending.
            timer->setCurrentTime(seconds);
            timer->startCountingDown();
            if (timer->isOwner())
                TimerGadgetsView::setDefaultTime(seconds);
        },
        nullptr);
}

} // namespace LS
