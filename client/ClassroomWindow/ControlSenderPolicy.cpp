#include "ControlSenderPolicy.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCard.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"

namespace LS {
namespace {

template<typename Cmd> const Cmd *as(const BaseCmd &cmd)
{
    return dynamic_cast<const Cmd *>(&cmd);
}

// A notice that speaks for a user counts only when that user sent it.
template<typename Cmd> bool fromNamedUser(const BaseCmd &cmd, quint32 senderUid)
{
    const Cmd *c = as<Cmd>(cmd);
    return c && quint32(c->uid) == senderUid;
}

} // namespace

ControlSender ControlSenderPolicy::lookUp(quint32 uid)
{
    ControlSender sender;
    UserInfo user;
    if (!ZoneFrameWrapper::GetInstance()->GetUserInfo(uid, user))
        return sender;
    sender.known = true;
    sender.role = user.role;
    sender.state = user.state;
    if (const ClassroomWindow *room = ClassroomWindow::GetCurrentClassroom())
        sender.host = room->GetCourseInfo().host_uid != 0 && room->GetCourseInfo().host_uid == uid;
    return sender;
}

bool ControlSenderPolicy::isHostOrStaff(const ControlSender &sender)
{
    return sender.known && (sender.host || IsTeacher(sender.role) || IsStaff(sender.role));
}

bool ControlSenderPolicy::allows(const BaseCmd &cmd,
                                 quint32 senderUid,
                                 quint32 receiverUid,
                                 const ControlSender &sender)
{
    switch (cmd.type) {
    case HandupCmd::kType:
        return fromNamedUser<HandupCmd>(cmd, senderUid);
    case UserAFKStateChangedCmd::kType:
        return fromNamedUser<UserAFKStateChangedCmd>(cmd, senderUid);
    case ScoreSyncCmd::kType:
        return fromNamedUser<ScoreSyncCmd>(cmd, senderUid);
    case RaceGadgetStartCmd::kType: {
        const auto *race = as<RaceGadgetStartCmd>(cmd);
        if (!race)
            return false;
        // A student's press speaks for the student; a start drives the class.
        if (race->student == 1)
            return quint32(race->uid) == senderUid;
        return isHostOrStaff(sender);
    }
    case AnswerCardSyncCmd::kType: {
        const auto *card = as<AnswerCardSyncCmd>(cmd);
        if (!card)
            return false;
        // Any member may tell that an answer was committed.
        return card->type == AnswerCardCommitted || isHostOrStaff(sender);
    }
    case PPTTriggerSyncCommand::kType:
        // A student who may operate the board also steps its slides.
        return isHostOrStaff(sender) ||
               (sender.known && HasStateBit(sender.state, UserStateBit::Board));
    case ReportEchoCmd::kType: {
        // A request of the one who runs the class, made to the user it names alone.
        const auto *echo = as<ReportEchoCmd>(cmd);
        return echo && isHostOrStaff(sender) && receiverUid != 0 &&
               quint32(echo->uid) == receiverUid;
    }
    case UserDeviceAuthorizationStateCmd::kType:
        // The bits are the sender's own; the room must know the sender.
        return sender.known;
    case GadgetDestroyCmd::kType:
    case DiceGadgetPlayCmd::kType:
    case RaceGadgetFinishCmd::kType:
    case TimerGadgetStartCmd::kType:
    case PraiseCmd::kType:
    case PreOpenCameraCmd::kType:
        return isHostOrStaff(sender);
    default:
        return false;
    }
}

} // namespace LS
