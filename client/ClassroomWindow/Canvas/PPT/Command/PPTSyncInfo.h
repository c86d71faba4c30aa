#pragma once

#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/CWStateSyncCmd.h"

namespace LS {

// Where the slide window last was as far as the room knows: the positions it last sent,
// last received and found in the room's snapshot, and the last media state. A reloaded or
// re-created page is brought back to lastSyncCmd().
class PPTSyncInfo
{
public:
    void setInitCmd(const PPTSyncCommand &cmd) { m_init = cmd; }
    void setLastSendCmd(const PPTSyncCommand &cmd) { m_lastSend = cmd; }
    void setLastRecivedCmd(const PPTSyncCommand &cmd) { m_lastReceived = cmd; }
    void setMediaCommand(const PPTTriggerSyncCommand &cmd) { m_media = cmd; }

    PPTSyncCommand lastRecivedCmd() const { return m_lastReceived; }
    PPTTriggerSyncCommand lastMediaCommand() const { return m_media; }
    // The first known one of last sent, last received and initial; (-1, -1) without any.
    PPTSyncCommand lastSyncCmd() const;

    static bool isKnown(const PPTSyncCommand &cmd) { return cmd.slide != -1 && cmd.step != -1; }

private:
    PPTSyncCommand m_lastSend;
    PPTSyncCommand m_lastReceived;
    PPTSyncCommand m_init;
    PPTTriggerSyncCommand m_media;
};

} // namespace LS
