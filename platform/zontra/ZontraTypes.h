#pragma once

#include <cstdint>
#include <string>

namespace Zontra {

// One participant of a room.
struct UserInfo
{
    uint32_t uid = 0;
    uint32_t state = 0; // 0x1 mic, 0x2 stage, 0x4 chat, 0x8 kicked, 0x10 board, 0x20 head, 0x40 pen
    int32_t role = 0;   // 9 teacher, 6 student, 12 assistant
    std::string name;   // UTF-8
};

// What a client hands over to join a room or to open a recording of one.
struct ConnectRoomInfo
{
    uint32_t uid = 0;
    uint32_t room_id = 0;
    std::string course_id;
    std::string course_name;
    std::string room_data;
    std::string nick_name;
    bool flag = true;
    bool replay = false;
    std::string replay_path; // local 8-bit encoding
};

// One I420 picture; the planes are valid during the call that hands it over only.
struct VideoFrame
{
    const uint8_t *y = nullptr;
    const uint8_t *u = nullptr;
    const uint8_t *v = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t y_stride = 0;
    int32_t u_stride = 0;
    int32_t v_stride = 0;
};

enum SyncStatus : int32_t { SYNC_ITEM = 1, SYNC_END = 2 };

enum KVOperation : int32_t { KV_SET = 1, KV_DELETE = 2 };

enum EndpointDevState : uint32_t {
    DEV_STATE_ACTIVE = 0x1,
    DEV_STATE_DISABLED = 0x2,
    DEV_STATE_NOTPRESENT = 0x4,
    DEV_STATE_UNPLUGGED = 0x8
};

enum EndpointDevFlow : uint32_t { DEV_FLOW_RENDER = 0, DEV_FLOW_CAPTURE = 1 };

enum EndpointDevRole : uint32_t {
    DEV_ROLE_CONSOLE = 0,
    DEV_ROLE_MULTIMEDIA = 1,
    DEV_ROLE_COMMUNICATIONS = 2
};

// Roles the service gives to room members.
enum UserRole : int32_t { ROLE_STUDENT = 6, ROLE_TEACHER = 9, ROLE_ASSISTANT = 12 };

// Room bits (the high byte of the mode word).
enum RoomBit : uint8_t { ROOM_CHAT_FORBIDDEN = 0x1, ROOM_MIC_OPEN = 0x2, ROOM_ANSWER_SHEET = 0x4 };

// User state bits.
enum UserStateBit : uint32_t {
    USER_MIC = 0x1,
    USER_STAGE = 0x2,
    USER_CHAT = 0x4,
    USER_KICKED = 0x8,
    USER_AUTH = 0x10,
    USER_HEAD = 0x20,
    USER_PEN = 0x40
};

// Operations of IZoneFrame::state_op.
enum StateOperation : int32_t {
    STATE_OP_ROOM_STATE = 1,
    STATE_OP_ROOM_MODE = 2,
    STATE_OP_SET_USER_BITS = 3,
    STATE_OP_CLEAR_USER_BITS = 4,
    STATE_OP_SET_ROOM_BITS = 5,
    STATE_OP_CLEAR_ROOM_BITS = 6
};

// Error codes the library reports.
enum ErrorCode : uint32_t {
    ERR_CONNECT_INVALID = 101,
    ERR_ROOM_NOT_EXIST = 107,
    ERR_REPEAT_CONNECT = 110,
    ERR_UP_MIC_FULL = 113,       // the stage holds as many as the room allows
    ERR_TEXT_CHAT_LIMITED = 121, // the sender may not chat
    ERR_TEXT_CHAT_LOCKED = 122,  // the room's chat is closed
    ERR_INVALID_PARAM = 901,
    ERR_FORBIDDEN_REQUEST = 902
};

} // namespace Zontra
