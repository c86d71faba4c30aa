#pragma once

#include <QString>

namespace LS {
namespace Test {

class DemoState;

// The classes' rooms held by the service (the real-time stand-in's room host), so that clients
// started apart meet in one room: the room service's answers then name the host and give each
// logged-in user a ticket. The rooms are recorded into `recordingFolder` as they go on and taken
// up again from there at the next start.
struct RoomHosting
{
    QString listenAddress = QStringLiteral("127.0.0.1"); // numeric
    quint16 port = 0;                                    // 0: the system chooses
    QString recordingFolder;                             // empty: the rooms are not kept
};

// Starts the host and tells the demo routes its port; false, with `error` set, when it cannot
// listen. Call before the service takes requests.
bool startRoomHosting(DemoState &state, const RoomHosting &hosting, QString *error = nullptr);
// Every member leaves its room; the rooms' recordings are written out.
void stopRoomHosting(DemoState &state);

} // namespace Test
} // namespace LS
