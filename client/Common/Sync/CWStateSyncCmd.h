#pragma once

#include "Common/Sync/BaseCmd.h"

namespace LS {

// The state of one courseware window (command type 5); subclasses fix `cw_cmd_type`.
class CWStateSyncCmd : public BaseCmd
{
public:
    static constexpr qint32 kType = 5;
    CWStateSyncCmd() : BaseCmd(kType) {}

    qint32 cw_cmd_type = 0;
    qint32 cw_id = 0;
    qint32 cw_zorder = 0;

protected:
    CWStateSyncCmd(qint32 cmdType, qint32 cwCmdType) : BaseCmd(cmdType), cw_cmd_type(cwCmdType) {}
};

class MainViewSyncCommand : public CWStateSyncCmd
{
public:
    static constexpr qint32 kCWCmdType = 2;
    MainViewSyncCommand() : CWStateSyncCmd(kType, kCWCmdType) {}
    qint32 pos = 0;
};

class PPTSyncCommand : public CWStateSyncCmd
{
public:
    static constexpr qint32 kCWCmdType = 3;
    PPTSyncCommand() : CWStateSyncCmd(kType, kCWCmdType) {}
    qint32 step = -1;
    qint32 slide = -1;
    qint32 flag = 0;
};

class PDFSyncCommand : public CWStateSyncCmd
{
public:
    static constexpr qint32 kCWCmdType = 4;
    PDFSyncCommand() : CWStateSyncCmd(kType, kCWCmdType) {}
    qint32 page = 0;
    qint32 offset = 0;
};

class MediaSyncCommand : public CWStateSyncCmd
{
public:
    static constexpr qint32 kCWCmdType = 5;
    enum Flag : qint32 { Play = 0x01, Pause = 0x02, Stop = 0x04, Seek = 0x08, Loop = 0x10 };

    MediaSyncCommand() : CWStateSyncCmd(kType, kCWCmdType) {}
    qint32 pos = 0;
    qint32 flag = 0;
    bool necessary = true; // receivers in the room must apply it at once
};

class H5CWSyncCommand : public CWStateSyncCmd
{
public:
    static constexpr qint32 kCWCmdType = 6;
    H5CWSyncCommand() : CWStateSyncCmd(kType, kCWCmdType) {}
    qint32 total_page = 0;
    qint32 curr_page = 0;
    qint32 flag = 0;
};

// The last trigger of a web slide deck (command type 31). Its own `cw_id` names the
// courseware; the base `cw_id` stays 0 and neither base field is sent.
class PPTH5TriggerSyncCommand : public CWStateSyncCmd
{
public:
    static constexpr qint32 kType = 31;
    static constexpr qint32 kCWCmdType = 31;
    PPTH5TriggerSyncCommand() : CWStateSyncCmd(kType, kCWCmdType) {}
    QString xpath;
    qint32 cw_id = -1;
    qint32 slide = 0;
};

} // namespace LS
