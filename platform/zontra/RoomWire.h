#pragma once

#include "IWBZoneEvent.h"
#include "ZontraTypes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// The room's wire: what a member and the service that holds the room say to each other over a
// socket. Every frame is a 4-byte little-endian length (of what follows), a type byte and the
// type's fields: little-endian integers, and byte strings as a 4-byte length and the bytes.
// Each side starts with a hello that names the version it speaks. A length beyond the bounds
// below, a field that runs past its frame or a frame with bytes left over is a broken peer:
// the connection ends.
namespace Zontra {
namespace Internal {
namespace Wire {

constexpr uint32_t kMagic = 0x4D52525A; // "ZRRM" as it reads on the wire
constexpr uint16_t kVersion = 1;

// A frame's type byte and fields together. The largest a member sends is a key's value: this
// client's records are a few kilobytes and the room's own intake takes up to 256 KB.
constexpr uint32_t kMaxFrameBytes = 1u << 20;
constexpr uint32_t kMaxDataBytes = kMaxFrameBytes - 64;
constexpr uint32_t kMaxNameBytes = 1024;
constexpr uint32_t kMaxTicketBytes = 128;
constexpr uint32_t kMaxPeekUsers = 4096;

// Each side says something (a ping at least) every second; a peer silent for this long is gone
// (a process that ends is seen at once: its socket closes).
constexpr auto kPingPeriod = std::chrono::milliseconds(1000);
constexpr auto kSilence = std::chrono::milliseconds(6000);

enum class Frame : uint8_t {
    // Both ways.
    Hello = 1, // u32 magic, u16 version
    Ping = 2,  // nothing: keeps a quiet connection known to be alive
    // A member to the service.
    Join = 10,    // u32 room, u32 uid, bytes ticket, bytes name
    Message = 11, // u32 receiver, u16 priority, u8 chat, bytes data
    StateOp = 12, // i32 operation, u32 uid, u32 value
    KvSet = 13,   // u32 key, bytes data
    KvDelete = 14,
    Graph = 15,    // u8 reliable, bytes data
    AtomicId = 16, // u8 type, u32 count
    Publish = 17,  // u8 stream, u8 on, u32 width, u32 height
    Peek = 18,     // u32 peeker, u16 count, count x u32 uid
    // The service to a member.
    Joined = 40,    // the member's own record (user), i32 largest stage count
    Stream = 41,    // u32 uid, u8 stream, u8 on, u32 width, u32 height
    PeekRooms = 42, // u16 count, count x (u32 uid, u32 room)
    Event = 64,     // u8 kind, then the kind's fields: a room callback
};

// Room callbacks as they cross: the ones a room sends its members.
enum class Event : uint8_t {
    Connect = 1,
    AddUser,
    DelUser,
    OpenLocalMic,
    CloseLocalMic,
    OpenRemoteMic,
    CloseRemoteMic,
    Ctrl,
    Chat,
    RoomState,
    UserState,
    UserBit, // u32 bit, u32 uid, u8 set: one of the on_user_*_state_change callbacks
    Kickout,
    Error,
    Graph,
    GraphSync,
    KvOp,
    KvSync,
    StartPlay,
    StopPlay,
    AtomicId,
};

// Appends frames to a byte string.
class Writer
{
public:
    explicit Writer(std::string &out) : m_out(out) {}
    // Opens a frame; end() writes its length.
    Writer &begin(Frame type);
    void end();
    Writer &u8(uint8_t value);
    Writer &u16(uint16_t value);
    Writer &u32(uint32_t value);
    Writer &bytes(const char *data, size_t length);
    Writer &bytes(const std::string &data) { return bytes(data.data(), data.size()); }
    Writer &user(const UserInfo &info);
    Writer &picture(uint8_t stream, bool on, uint32_t width, uint32_t height);

private:
    std::string &m_out;
    size_t m_start = 0;
};

// Reads the fields of one frame. A read past the end, or a string over its bound, fails the
// reader for good and gives zeros.
class Reader
{
public:
    Reader(const char *data, size_t length) : m_data(data), m_left(length) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    // A byte string of at most `limit` bytes, pointing into the frame.
    bool bytes(uint32_t limit, const char *&data, uint32_t &length);
    std::string string(uint32_t limit);
    UserInfo user();
    // Whether every read so far succeeded and nothing is left over.
    bool complete() const { return m_ok && m_left == 0; }
    bool ok() const { return m_ok; }

private:
    bool take(size_t count, const char *&at);

    const char *m_data;
    size_t m_left;
    bool m_ok = true;
};

// Cuts a byte stream into frames, refusing one whose length is beyond the bound.
class FrameCutter
{
public:
    void append(const char *data, size_t length) { m_buffer.append(data, length); }
    enum Result { Frame, Wait, Broken };
    // The next whole frame, its type byte and fields in `frame`; Broken for a length of 0 or
    // over the bound.
    Result next(uint8_t &type, const char *&fields, size_t &length);
    // Bytes held for frames not yet whole.
    size_t held() const { return m_buffer.size() - m_read; }

private:
    std::string m_buffer;
    size_t m_read = 0;
};

void writeHello(std::string &out);
bool readHello(Reader &reader);

// A published picture's fields (Publish, Stream): false when the stream is neither the camera
// (0) nor the screen (1), or a side is beyond kMaxPictureSide.
constexpr uint32_t kMaxPictureSide = 16384;
struct Picture
{
    uint8_t stream = 0;
    bool on = false;
    uint32_t width = 0;
    uint32_t height = 0;
};
bool readPicture(Reader &reader, Picture &picture);

// Encodes the room callbacks it is given as frames onto `out`.
class EventWriter : public IWBZoneEvent
{
public:
    explicit EventWriter(std::string &out) : m_out(out) {}

    void on_connect_notify(uint32_t result,
                           uint8_t reserved,
                           uint32_t room_id,
                           uint32_t room_mode,
                           uint8_t room_state) override;
    void on_disconnect_notify() override {}
    void on_reconnect_notify(uint64_t) override {}
    void on_add_user(const UserInfo &user) override;
    void on_del_user(const UserInfo &user) override;
    void on_open_local_mic_notify() override;
    void on_close_local_mic_notify() override;
    void on_open_remote_mic_notify(uint32_t uid) override;
    void on_close_remote_mic_notify(uint32_t uid) override;
    void on_mic_queue_notify(const uint32_t *, int) override {}
    void on_ctrl_message(uint32_t sender,
                         uint32_t receiver,
                         uint8_t priority,
                         const char *data,
                         uint16_t length) override;
    void on_chat_message(uint32_t sender,
                         uint32_t receiver,
                         uint8_t priority,
                         const char *data,
                         uint16_t length) override;
    void on_blob_data(uint32_t, uint32_t, uint16_t, const char *, int) override {}
    void on_blob_data_progress(int, uint32_t, uint16_t, int, int) override {}
    void on_room_state_notify(uint32_t room_id, uint16_t room_mode, uint16_t room_state) override;
    void on_user_state_notify(uint32_t uid, uint32_t state) override;
    void on_user_mic_state_change(uint32_t uid, bool set) override;
    void on_user_stage_state_change(uint32_t uid, bool set) override;
    void on_user_chat_state_change(uint32_t uid, bool set) override;
    void on_user_kick_state_change(uint32_t uid, bool set) override;
    void on_user_auth_state_change(uint32_t uid, bool set) override;
    void on_user_head_state_change(uint32_t uid, bool set) override;
    void on_user_pen_state_change(uint32_t uid, bool set) override;
    void on_kickout_notify(uint32_t uid) override;
    void on_error(uint32_t code) override;
    void on_lock_notify() override {}
    void on_graph_data(uint32_t uid, const char *data, int length) override;
    void on_graph_sync_data(SyncStatus status, uint32_t uid, const char *data, int length) override;
    void on_publish_notify(uint8_t, const char *, int) override {}
    void on_state_info(const char *) override {}
    void on_vch_connect_notify(int) override {}
    void on_vch_error_notify(int) override {}
    void on_vch_disconnect_notify() override {}
    void on_vch_start_record(uint8_t, int) override {}
    void on_vch_stop_record(uint8_t) override {}
    void on_vch_start_play(uint8_t pic_id, uint32_t uid) override;
    void on_vch_stop_play(uint8_t pic_id, uint32_t uid) override;
    void on_vch_state(uint32_t, uint32_t) override {}
    void on_vch_adjust(uint8_t, uint32_t, int) override {}
    void
    on_kv_op_notify(KVOperation operation, uint32_t key, const char *data, int length) override;
    void on_kv_sync_notify(SyncStatus status, uint32_t key, const char *data, int length) override;
    void on_class_over_notify() override {}
    void on_rep_read_notify(int, int64_t) override {}
    void on_rep_reading(int) override {}
    void on_rep_playing(int) override {}
    void on_rep_seeking(int) override {}
    void on_rep_seek_notify(int) override {}
    void on_rep_finished_notify() override {}
    void on_atomic_id_notify(uint8_t type, uint32_t first_id, uint32_t count) override;

private:
    // An event of that kind: its numbers, then a member's record or (putData) its data, with
    // the byte that says whether there is any.
    void put(Event kind, std::initializer_list<uint32_t> numbers, const UserInfo *user = nullptr);
    void
    putData(Event kind, std::initializer_list<uint32_t> numbers, const char *data, int length);

    std::string &m_out;
};

// The room event one Event frame carries, checked and ready to be told to a sink.
struct DecodedEvent
{
    Event kind = Event::Connect;
    uint32_t n[4] = {0, 0, 0, 0};
    UserInfo user;
    std::string data;
    bool hasData = false; // a null data pointer otherwise, as the end of a snapshot has
};

// Reads an Event frame's fields; false when they are not a room event of this version.
bool decodeEvent(Reader &reader, DecodedEvent &event);
// Tells the event to a sink, as the room would have.
void deliverEvent(const DecodedEvent &event, IWBZoneEvent &sink);

} // namespace Wire
} // namespace Internal
} // namespace Zontra
