/*
 * Tracks at most one window per gadget kind and connects each window to the message handler.
 * Container and identity have to be set before setInitialState, because new windows take their
 * parent from one and their signal connections from the other. setInitialState rebuilds the
 * gadgets already open in the room and unlocks createGadget for later calls; messages from the
 * room go straight to the handler. reset drops the windows and locks creation until the next
 * initial state.
 */
#include "GadgetsManager.h"

#include "ClassroomWindow/Canvas/Gadgets/DiceGadgetsView.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsMessageHandler.h"
#include "ClassroomWindow/Canvas/Gadgets/RaceGadgetsView.h"
#include "ClassroomWindow/Canvas/Gadgets/TimerGadgetsView.h"
#include "ClassroomWindow/Helper.h"
#include "Http/Gadget/GadgetRecords.h"

#include <QDebug>
#include <QTimer>

namespace LS {
namespace {

constexpr int kDefaultRaceTotalTime = 5;
constexpr int kDefaultRacePrepareTime = 3;
constexpr int kDefaultTimerTime = 60;
// Marks a gadget that is not open; 0 is a real value for the dice and the timer.
constexpr int kNotOpen = -1;

// A 0 in the room's state counts as unset: a race time of 0 becomes 5, while 8 stays 8.
int orDefault(int value, int fallback)
{
    return value == 0 ? fallback : value;
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

GadgetsManager *GadgetsManager::getInstance()
{
    static GadgetsManager instance;
    return &instance;
}

GadgetsManager::GadgetsManager() : m_messageHandler(new GadgetsMessageHandler(this)) {}

GadgetsManager::~GadgetsManager() = default;

void GadgetsManager::setContainer(QWidget *container)
{
    m_container = container;
}

void GadgetsManager::setIdentity(GadgetsIdentity identity)
{
    m_identity = identity;
}

// While this first runs, m_initializing lets createGadget work and m_initialized is still false,
// so that newGadget can tell a restored window from one opened in class.
void GadgetsManager::setInitialState(const GadgetsInitialState &state)
{
    qInfo() << "GadgetsManager::setInitialState";
    m_initializing = true;

    RaceGadgetsView::setRaceTotalTime(orDefault(state.raceTotalTime, kDefaultRaceTotalTime));
    RaceGadgetsView::setRacePrepareTime(orDefault(state.racePrepareTime, kDefaultRacePrepareTime));
    if (isTeacher())
        TimerGadgetsView::setDefaultTime(orDefault(state.timerDefaultTime, kDefaultTimerTime));

    if (state.diceNumber != kNotOpen) {
        if (auto dice = qobject_cast<DiceGadgetsView *>(createGadget(GadgetsDice)))
            dice->modifyDice(state.diceNumber);
    }

    if (isTeacher() && state.raceRemainTime != kNotOpen) {
        if (auto race = qobject_cast<RaceGadgetsView *>(createGadget(GadgetsRace))) {
            // A known winner means that the race is over, so the result is set at once.
            if (state.raceWinnerId != 0) {
                race->setRaceWinnerId(state.raceWinnerId);
                race->setRaceWinnerName(RtcHelper::getUserName(state.raceWinnerId));
                race->finishRacing();
            } else {
                // The race is still running on the service: draw when it runs out, from the
                // presses the service kept.
                race->hide();
                m_messageHandler->setRaceParticipantIdList(state.raceParticipantIdList);
                // The remaining seconds become milliseconds, 4 giving 4000. With the window as
                // context, the call is dropped if the window is destroyed first. Emitting
                // raceFinished reaches the handler through the connection made in newGadget.
                QTimer::singleShot(state.raceRemainTime * 1000, race, [race] {
                    race->show();
                    emit race->raceFinished();
                });
            }
        }
    }

    if (state.timerCurrentTime != kNotOpen) {
        if (auto timer = qobject_cast<TimerGadgetsView *>(createGadget(GadgetsTimer))) {
            // 0 means that the countdown has already run out.
            if (state.timerCurrentTime != 0) {
                timer->setCurrentTime(state.timerCurrentTime);
                timer->setCurrentStatus(TimerGadgetsView::Running);
                timer->startCountingDown();
            } else {
                timer->setCurrentStatus(TimerGadgetsView::Finished);
            }
        }
    }

    m_initialized = true;
    m_initializing = false;
}

// Returns the window of that kind, opening it if needed. A visible one is raised, and shaken for
// the teacher; a hidden one is shown again. Before setInitialState, and after reset, the result is
// null.
GadgetsView *GadgetsManager::createGadget(GadgetsId id)
{
    if (!m_initialized && !m_initializing) {
        qWarning().noquote().nospace()
            << "createGadget failed, m_initialized: " << boolText(m_initialized)
            << ",m_initializing: " << boolText(m_initializing);
        return nullptr;
    }
    if (GadgetsView *open = getGadget(id)) {
        if (open->isVisible()) {
            open->raise();
            if (isTeacher())
                open->shake();
        } else {
            showAndRaise(open);
        }
        return open;
    }

    GadgetsView *view = newGadget(id);
    if (isObserver()) {
        // An observer's window carries both marks; for the others ownership follows the teacher's
        // role.
        view->setOwner(true);
        view->setObserver(true);
    } else {
        view->setOwner(isTeacher());
    }
    m_gadgets.insert(view->getId(), view);
    // Drops the entry when the window is destroyed, so getGadget does not return a dangling
    // pointer.
    connect(view, &QObject::destroyed, this, &GadgetsManager::onGadgetViewDestroyed);
    if (isTeacher()) {
        GadgetsMessageHandler *handler = m_messageHandler;
        connect(view, &GadgetsView::closed, handler,
                [handler, view] { handler->onGadgetClosed(view); });
    }
    // Shown after newGadget has made its connections, so the dice's shown signal can reach the
    // handler.
    showAndRaise(view);
    return view;
}

// Makes the window of that kind and ties its signals to the current message handler.
GadgetsView *GadgetsManager::newGadget(GadgetsId id)
{
    // The handler is the context of each connection made here, so they end when reset deletes it.
    GadgetsMessageHandler *handler = m_messageHandler;
    const bool teacher = isTeacher();
    switch (id) {
    case GadgetsTimer: {
        auto timer = new TimerGadgetsView(m_container);
        if (teacher)
            connect(timer, &TimerGadgetsView::startButtonClicked, handler,
                    [handler, timer] { handler->onTimerGadgetStartButtonClicked(timer); });
        return timer;
    }
    case GadgetsRace: {
        auto race = new RaceGadgetsView(m_container);
        connect(race, &RaceGadgetsView::raceStarted, handler,
                [handler, race] { handler->onRaceGadgetStartButtonClicked(race); });
        if (teacher) {
            connect(race, &RaceGadgetsView::raceChosen, handler,
                    [handler, race] { handler->onRaceGadgetChosenButtonClicked(race); });
            connect(race, &RaceGadgetsView::raceFinished, handler,
                    [handler, race] { handler->onRaceGadgetFinishButtonClicked(race); });
        }
        return race;
    }
    // Any id other than timer and race gives a dice.
    default: {
        auto dice = new DiceGadgetsView(m_container);
        if (teacher) {
            connect(dice, &DiceGadgetsView::diceClicked, handler,
                    [handler, dice] { handler->onDiceGadgetDiceClicked(dice); });
            // A restored dice was already announced; only one opened in class is news.
            if (m_initialized)
                connect(dice, &GadgetsView::shown, handler,
                        [handler, dice] { handler->onDiceGadgetShown(dice); });
        }
        return dice;
    }
    }
}

void GadgetsManager::showAndRaise(GadgetsView *view)
{
    view->show();
    view->raise();
}

GadgetsView *GadgetsManager::getGadget(GadgetsId id) const
{
    return m_gadgets.value(id, nullptr);
}

void GadgetsManager::removeGadget(GadgetsId id)
{
    // The entry is not erased here; it goes when the window is destroyed.
    if (GadgetsView *view = getGadget(id))
        view->close();
}

void GadgetsManager::dispatchGadgetMessage(const BaseCmd *cmd)
{
    m_messageHandler->handleGadgetMessage(cmd);
}

void GadgetsManager::reset()
{
    m_container = nullptr;
    m_initialized = false;
    m_initializing = false;
    // deleteLater leaves the old handler and windows alive until control returns to the event
    // loop. The map is cleared at once, so when the windows are destroyed onGadgetViewDestroyed
    // finds none of them, and new windows stay listed.
    m_messageHandler->deleteLater();
    m_messageHandler = new GadgetsMessageHandler(this);
    for (GadgetsView *view : qAsConst(m_gadgets))
        view->deleteLater();
    m_gadgets.clear();
}

void GadgetsManager::onGadgetViewDestroyed(QObject *window)
{
    // Compared by address: a window of the same kind opened since then stays known.
    for (auto it = m_gadgets.begin(); it != m_gadgets.end();) {
        if (it.value() == window)
            it = m_gadgets.erase(it);
        else
            ++it;
    }
}

} // namespace LS
