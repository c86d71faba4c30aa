#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace LS {

class BaseCmd;
class GadgetHttpHelper;

// Small shared steps of the classroom's tools.
namespace Helper {

// Draws one uid, earlier pressers weighing more: the k-th of n uids weighs n - k.
// -1 for an empty list.
int chooseUser(const QList<int> &uids);

// Sends the command to the whole room as a control message; false when the room refused it.
bool sendGadgetsRtcMessage(const BaseCmd *cmd);

// Records a tool action with the course service for the open class, then runs onOk or
// onError once with the answer. The service client lives for that one answer.
void sendGadgetsHttpRequest(const std::function<void(GadgetHttpHelper *)> &request,
                            const std::function<void()> &onOk,
                            const std::function<void()> &onError);

// A random number for dice faces and race draws.
quint32 randomNumber();
// Replaces the source of randomNumber(); an empty function restores the system's.
void setRandomSource(const std::function<quint32()> &source);

// A participant's name as the classroom shows it: runs of white space become one blank
// and the ends are trimmed.
QString displayUserName(const QString &name);

// The local user's uid; 0 while there is no room or the room cannot tell.
quint32 getUserId();
// Empty for -1; the room's name of the participant, or "UID:<uid>" for a uid the room
// does not know.
QString getUserName(int uid);
// The participant's ChatDisplayView::ChatIdentityType by role: teacher, assistant, and
// student for every other role and for uids the room does not know.
int getUserIdentity(int uid);
// Sends a chat line to the whole room, cut to what the chat command holds; true only
// when the room took it.
bool sendChatMessage(const QString &text);

} // namespace Helper

// What the tools ask of the room.
namespace RtcHelper {

// The local user's uid; 0 when the room cannot tell.
int getUserId();
// Students (role 6) in the room.
int getUserCount();
// Empty for -1; "UID:<uid>" for somebody not in the room.
QString getUserName(int uid);

} // namespace RtcHelper

} // namespace LS
