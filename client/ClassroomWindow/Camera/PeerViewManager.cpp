#include "PeerViewManager.h"

namespace LS {

namespace {

PeerViewManager *g_instance = nullptr;

} // namespace

PeerViewManager *PeerViewManager::GetInstance()
{
    if (!g_instance)
        g_instance = new PeerViewManager;
    return g_instance;
}

bool PeerViewManager::roomMicOpenState() const
{
    return m_roomMicOpen;
}

} // namespace LS
