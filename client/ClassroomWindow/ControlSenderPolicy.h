#pragma once

#include <QtGlobal>

namespace LS {

class BaseCmd;

// A room member as far as the checks of received control messages need it.
struct ControlSender
{
    bool known = false; // the room (or the recording of a replay) knows the uid
    bool host = false;  // the course's host
    int role = 0;
    quint32 state = 0;
};

// Which room member may send which control message. Anybody in a room can send any
// message, so the commands that drive the class (the tools, the answer card, praise,
// slide triggers) are taken only from those who drive it, the notices that speak for a
// user only from that user, and requests to one user only when addressed to that user.
// Every kind the client acts on has its rule here; any other is refused.
class ControlSenderPolicy
{
public:
    // The sender as the room knows it; the host is the open classroom's course host.
    static ControlSender lookUp(quint32 uid);
    static bool isHostOrStaff(const ControlSender &sender);
    // Whether `cmd` may come from `senderUid` to `receiverUid` (0: everybody). A kind
    // without a rule is refused: this client acts on no command it does not know.
    static bool
    allows(const BaseCmd &cmd, quint32 senderUid, quint32 receiverUid, const ControlSender &sender);
    static bool allows(const BaseCmd &cmd, quint32 senderUid, quint32 receiverUid = 0)
    {
        return allows(cmd, senderUid, receiverUid, lookUp(senderUid));
    }
};

} // namespace LS
