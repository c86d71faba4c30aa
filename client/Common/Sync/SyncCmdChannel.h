#pragma once

#include <QtGlobal>

namespace LS {

// The way each command type travels through the real-time library.
enum class SyncCmdChannel {
    None,     // not a command type
    CtrlMsg,  // room control message
    ChatMsg,  // chat message
    KeyValue, // value in the room's key-value store
};

constexpr SyncCmdChannel SyncCmdChannelOf(qint32 type)
{
    switch (type) {
    case 1:
        return SyncCmdChannel::ChatMsg;
    case 2:
    case 7:
    case 8:
    case 12:
    case 13:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 30:
    case 43:
    case 45:
    case 46:
        return SyncCmdChannel::CtrlMsg;
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 31:
    case 40:
    case 41:
    case 42:
    case 44:
        return SyncCmdChannel::KeyValue;
    default:
        return SyncCmdChannel::None;
    }
}

} // namespace LS
