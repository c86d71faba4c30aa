/*
 * Picks the restore position by fixed priority, not by which one came last.
 */
#include "PPTSyncInfo.h"

namespace LS {

PPTSyncCommand PPTSyncInfo::lastSyncCmd() const
{
    for (const PPTSyncCommand *cmd : {&m_lastSend, &m_lastReceived, &m_init}) {
        if (isKnown(*cmd))
            return *cmd;
    }
    return PPTSyncCommand();
}

} // namespace LS
