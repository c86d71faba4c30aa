#pragma once

#include "ClassroomWindow/Canvas/Gadgets/GadgetsView.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace LS {

class BaseCmd;
class GadgetsMessageHandler;
struct GadgetsInitialState;

// The local user's part in the tools: the teacher drives them, students press the race
// button, observers only watch.
enum GadgetsIdentity {
    IdentityTeacher = 1,
    IdentityStudent = 2,
    IdentityObserver = 3,
};

// Creates, finds and closes the classroom's tool windows over the canvas, restores them
// on entering a class and hands received tool commands to its message handler.
class GadgetsManager : public QObject
{
    Q_OBJECT
public:
    static GadgetsManager *getInstance();

    void setContainer(QWidget *container);
    void setIdentity(GadgetsIdentity identity);
    GadgetsIdentity identity() const { return m_identity; }
    bool isTeacher() const { return m_identity == IdentityTeacher; }
    bool isStudent() const { return m_identity == IdentityStudent; }
    bool isObserver() const { return m_identity == IdentityObserver; }

    void setInitialState(const LS::GadgetsInitialState &state);

    // The open window of that kind, raised, or a new one; null until the restore began.
    GadgetsView *createGadget(GadgetsId id);
    GadgetsView *getGadget(GadgetsId id) const;
    void removeGadget(GadgetsId id);
    void dispatchGadgetMessage(const BaseCmd *cmd);
    // Back to before the restore: the windows go, the race's presses are forgotten.
    void reset();

    GadgetsMessageHandler *messageHandler() const { return m_messageHandler; }

signals:
    void raceChosen(int userId);

public slots:
    void onGadgetViewDestroyed(QObject *window);

private:
    GadgetsManager();
    ~GadgetsManager() override;

    GadgetsView *newGadget(GadgetsId id);
    static void showAndRaise(GadgetsView *view);

    bool m_initialized = false;
    bool m_initializing = false;
    QPointer<QWidget> m_container;
    GadgetsIdentity m_identity = IdentityObserver;
    QHash<int, GadgetsView *> m_gadgets;
    GadgetsMessageHandler *m_messageHandler = nullptr;
};

} // namespace LS
