#pragma once

// Serving the rooms of this process to members in other processes: the local service hosts
// the class's rooms with it, so that clients started apart (or on other machines) meet in one
// room. The client never includes it.
//
// A member joins with a ticket that the host issued for its uid and room (the service hands
// it out with the room's data to a user it knows by its login session); the ticket also gives
// the member's role. A member that sends what is not a frame of the room's wire, a frame longer
// than any bound, or anything before a valid ticket is disconnected, and a member that does not
// read what the room sends it is disconnected once that passes its share.

#include "zontra_export.h"

#include <cstdint>
#include <string>

namespace Zontra {
namespace Host {

// Listens on a numeric address ("127.0.0.1" by default; "0.0.0.0" for every network) and port
// (0: the system chooses). False, with `error` set, when it cannot; a running host stops first.
ZONTRA_API bool
start(const std::string &address = "127.0.0.1", uint16_t port = 0, std::string *error = nullptr);
// Disconnects every member (each leaves its room) and stops listening. The rooms stay.
ZONTRA_API void stop();
// The port it listens on; 0 when it does not run.
ZONTRA_API uint16_t port();

// A ticket for `uid` to join `room_id` with that role, valid for ten minutes and any number of
// joins in that time (a reconnect asks for a new one).
ZONTRA_API std::string issueTicket(uint32_t room_id, uint32_t uid, int32_t role);
// Lets a peeker that names itself by this uid ask in which rooms the users it watches are.
ZONTRA_API void allowPeeker(uint32_t uid);

// Where each room's recording is written as it happens ("<folder>/room-<id>.rec", the format
// open_replay plays) and read back by restoreRooms; empty: nowhere.
ZONTRA_API void setRecordingFolder(const std::string &folder);
// Rebuilds the rooms from the recordings in the folder, as they stood when the host last ran
// (keys, graph record, room state, id counters), for members that join again after a restart.
// The number of rooms restored.
ZONTRA_API int restoreRooms();

} // namespace Host
} // namespace Zontra
