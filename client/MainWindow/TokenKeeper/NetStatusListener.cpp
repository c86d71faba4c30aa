/*
 * Waits for the network layer to report that it is up and then runs the stored action, if listen()
 * has armed it.
 */
#include "NetStatusListener.h"

#include "Http/Global/GlobalNetworkManager.h"

namespace LS {

NetStatusListener::NetStatusListener(const std::function<void()> &action, QObject *parent)
    : QObject(parent), m_action(action)
{
    GlobalNetworkManager *manager = GlobalNetworkManager::GetInstance();
    connect(manager, &GlobalNetworkManager::netWorkStateChanged, this,
            [this](GlobalNetworkManager::HttpState state) { slotNetStatusChanged(state); });
    connect(manager, &GlobalNetworkManager::httpFatalErrorOccurred, this,
            &NetStatusListener::httpFatalErrorOccurred);
}

// A network that is already up does not run the action at once; it takes a later change.
void NetStatusListener::listen()
{
    m_armed = true;
}

void NetStatusListener::slotNetStatusChanged(int stateCdoe)
{
    if (stateCdoe != GlobalNetworkManager::NetworkUp || !m_armed)
        return;
    // Calling an empty std::function would throw.
    if (m_action)
        m_action();
    // Disarmed after the action, so an action that re-arms is not run again.
    m_armed = false;
}

} // namespace LS
