/*
 * Turns room callbacks into bytes and back, with strict checks on the way in. Going out,
 * EventWriter's callbacks pass through put() or putData() to a Writer, which appends a frame and
 * fills in its length last. Coming in, FrameCutter cuts the stream into frames, a Reader walks one
 * frame's fields, decodeEvent() checks them with shapeOf() and numbersFit(), and deliverEvent()
 * makes the matching call on a sink. Nothing on the wire names a field, so the Event values, the
 * shape table and the order in which numbers are written have to agree.
 */
#include "RoomWire.h"

#include "Room.h"

#include <cstring>
#include <initializer_list>

namespace Zontra {
namespace Internal {
namespace Wire {

namespace {

// WithData and MaybeData both have the presence byte on the wire; WithData insists that it is 1.
// NoData has neither the byte nor the data.
enum DataMode : uint8_t { NoData, WithData, MaybeData };

// How decodeEvent() reads one kind. The count of numbers may not exceed 4, the size of
// DecodedEvent::n, which is filled without a further check.
struct Shape
{
    uint8_t numbers;
    DataMode data;
    bool user;
};

// The fields of each event kind after its kind byte, in order: numbers, then the user, then
// the data (with a presence byte where it may be absent).
const Shape *shapeOf(Event kind)
{
    // Rows are found by position: the first belongs to Event value 1. A kind added to the enum
    // needs its row at the same place, or the kinds after it are read with the wrong fields.
    static const Shape shapes[] = {
        {4, NoData, false},    // Connect: result, room, mode word, room state
        {0, NoData, true},     // AddUser
        {0, NoData, true},     // DelUser
        {0, NoData, false},    // OpenLocalMic
        {0, NoData, false},    // CloseLocalMic
        {1, NoData, false},    // OpenRemoteMic: uid
        {1, NoData, false},    // CloseRemoteMic: uid
        {3, WithData, false},  // Ctrl: sender, receiver, priority
        {3, WithData, false},  // Chat
        {3, NoData, false},    // RoomState: room, mode word, state
        {2, NoData, false},    // UserState: uid, bits
        {3, NoData, false},    // UserBit: bit, uid, set
        {1, NoData, false},    // Kickout: uid
        {1, NoData, false},    // Error: code
        {1, WithData, false},  // Graph: sender
        {2, MaybeData, false}, // GraphSync: status, sender
        {2, MaybeData, false}, // KvOp: operation, key
        {2, MaybeData, false}, // KvSync: status, key
        {2, NoData, false},    // StartPlay: stream, uid
        {2, NoData, false},    // StopPlay
        {3, NoData, false},    // AtomicId: type, first, count
    };
    // Kind 0 wraps to the largest size_t and fails the bound below, as does a value past AtomicId;
    // both give null.
    const size_t index = size_t(kind) - 1;
    return index < sizeof(shapes) / sizeof(shapes[0]) ? &shapes[index] : nullptr;
}

// True for one bit within the range. The last test clears the lowest set bit: 6 & 5 leaves 4, so 6
// is refused, while 8 & 7 leaves 0.
bool isUserBit(uint32_t bit)
{
    return bit >= USER_MIC && bit <= USER_PEN && (bit & (bit - 1)) == 0;
}

bool isStatus(uint32_t status)
{
    return status == SYNC_ITEM || status == SYNC_END;
}

// Whether the numbers fit the callback's parameters: a wider value is a broken peer, not one to
// cut.
bool numbersFit(const DecodedEvent &event)
{
    const uint32_t *n = event.n;
    switch (event.kind) {
    // The room state is a uint8_t in the callback. The mode word has the full 32 bits there and
    // needs no bound.
    case Event::Connect:
        return n[3] <= 0xFF;
    // The length is handed on as a uint16_t: 65536 bytes would be told as 0.
    case Event::Ctrl:
    case Event::Chat:
        return n[2] <= 0xFF && event.data.size() <= 0xFFFF;
    case Event::RoomState:
        return n[1] <= 0xFFFF && n[2] <= 0xFFFF;
    case Event::UserBit:
        return isUserBit(n[0]) && n[2] <= 1;
    // An item has to bring data; the end of a snapshot may come without.
    case Event::GraphSync:
    case Event::KvSync:
        return isStatus(n[0]) && (n[0] == SYNC_END || event.hasData);
    // A set needs a value, which may be empty; a delete must not have one.
    case Event::KvOp:
        return (n[0] == KV_SET && event.hasData) || (n[0] == KV_DELETE && !event.hasData);
    case Event::StartPlay:
    case Event::StopPlay:
        return n[0] <= 0xFF;
    case Event::AtomicId:
        return n[0] <= 0xFF;
    // The remaining kinds pass their numbers as uint32_t, so none can be too wide.
    default:
        return true;
    }
}

} // namespace

// Keeps the frame's start as an offset, since the string may move as it grows, and leaves four
// zero bytes for end() to fill. A second begin() before end() would lose the first frame's start.
Writer &Writer::begin(Frame type)
{
    m_start = m_out.size();
    u32(0);
    return u8(uint8_t(type));
}

// The length counts the type byte and the fields but not its own four bytes: a ping takes 5 bytes
// and says 1.
void Writer::end()
{
    const uint32_t length = uint32_t(m_out.size() - m_start - 4);
    for (int i = 0; i < 4; ++i)
        m_out[m_start + size_t(i)] = char((length >> (8 * i)) & 0xFF);
}

Writer &Writer::u8(uint8_t value)
{
    m_out.push_back(char(value));
    return *this;
}

// Low byte first whatever the machine's own order: 0x0102 goes out as 02 01.
Writer &Writer::u16(uint16_t value)
{
    m_out.push_back(char(value & 0xFF));
    m_out.push_back(char(value >> 8));
    return *this;
}

Writer &Writer::u32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_out.push_back(char((value >> (8 * i)) & 0xFF));
    return *this;
}

Writer &Writer::bytes(const char *data, size_t length)
{
    u32(uint32_t(length));
    m_out.append(data ? data : "", data ? length : 0);
    return *this;
}

// Reader::user() reads these in the same order; change both together.
Writer &Writer::user(const UserInfo &info)
{
    return u32(info.uid).u32(info.state).u32(uint32_t(info.role)).bytes(info.name);
}

Writer &Writer::picture(uint8_t stream, bool on, uint32_t width, uint32_t height)
{
    return u8(stream).u8(on ? 1 : 0).u32(width).u32(height);
}

// The other reads come down to this one. Comparing with what is left, rather than moving the
// pointer first, holds for a huge count too. After one failure even a read that would fit is
// refused, so a caller may read several fields and check once at the end.
bool Reader::take(size_t count, const char *&at)
{
    if (!m_ok || count > m_left) {
        m_ok = false;
        return false;
    }
    at = m_data;
    m_data += count;
    m_left -= count;
    return true;
}

uint8_t Reader::u8()
{
    const char *at = nullptr;
    return take(1, at) ? uint8_t(*at) : 0;
}

uint16_t Reader::u16()
{
    const char *at = nullptr;
    if (!take(2, at))
        return 0;
    // Without the casts a byte of 0x80 or more would be negative where char is signed, and its
    // sign would fill the upper bits.
    return uint16_t(uint8_t(at[0]) | uint8_t(at[1]) << 8);
}

// Starts with the last byte, which is the highest: 01 02 00 00 gives 0x0201, or 513.
uint32_t Reader::u32()
{
    const char *at = nullptr;
    if (!take(4, at))
        return 0;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(at[i]);
    return value;
}

// A length over the limit fails the reader even when the frame holds that many bytes. On failure
// the outputs are null and 0.
bool Reader::bytes(uint32_t limit, const char *&data, uint32_t &length)
{
    length = u32();
    if (length > limit)
        m_ok = false;
    if (!m_ok || !take(length, data)) {
        data = nullptr;
        length = 0;
        return false;
    }
    return true;
}

// A failed read and an empty string look alike here; ok() or complete() tells them apart.
std::string Reader::string(uint32_t limit)
{
    const char *data = nullptr;
    uint32_t length = 0;
    return bytes(limit, data, length) ? std::string(data, length) : std::string();
}

UserInfo Reader::user()
{
    UserInfo info;
    info.uid = u32();
    info.state = u32();
    info.role = int32_t(u32());
    info.name = string(kMaxNameBytes);
    return info;
}

// Gives one frame a call, so it is called until it returns Wait or Broken. The fields point into
// the buffer and are good until the next append() or next(). Broken consumes nothing: asking again
// gives the same answer.
FrameCutter::Result FrameCutter::next(uint8_t &type, const char *&fields, size_t &length)
{
    if (held() < 4) {
        // Everything held has been given out, so the buffer starts afresh without moving a byte.
        if (m_read == m_buffer.size()) {
            m_buffer.clear();
            m_read = 0;
        }
        return Wait;
    }
    Reader header(m_buffer.data() + m_read, 4);
    const uint32_t size = header.u32();
    // Judged from the header alone, before the rest is waited for, so that the buffer doesn't grow
    // towards a length that will be refused.
    if (size == 0 || size > kMaxFrameBytes)
        return Broken;
    if (held() < 4 + size_t(size)) {
        // What was read goes, so that the buffer holds at most one frame and the bytes after it.
        if (m_read > 0) {
            m_buffer.erase(0, m_read);
            m_read = 0;
        }
        return Wait;
    }
    // For a size of 10 the type is at offset 4, its 9 bytes of fields start at 5, and m_read moves
    // on by 14.
    type = uint8_t(m_buffer[m_read + 4]);
    fields = m_buffer.data() + m_read + 5;
    length = size - 1;
    m_read += 4 + size_t(size);
    return Frame;
}

void writeHello(std::string &out)
{
    Writer writer(out);
    writer.begin(Frame::Hello).u32(kMagic).u16(kVersion);
    writer.end();
}

// The version has to be equal, neither older nor newer, and bytes after it fail the hello.
bool readHello(Reader &reader)
{
    const uint32_t magic = reader.u32();
    const uint16_t version = reader.u16();
    return reader.complete() && magic == kMagic && version == kVersion;
}

// Asks for ok() and not complete(), since the frame may hold more than the picture; looking for
// leftover bytes is the caller's part. An on byte above 1 is refused, not taken as true.
bool readPicture(Reader &reader, Picture &picture)
{
    picture.stream = reader.u8();
    const uint8_t on = reader.u8();
    picture.width = reader.u32();
    picture.height = reader.u32();
    picture.on = on == 1;
    return reader.ok() && picture.stream <= 1 && on <= 1 && picture.width <= kMaxPictureSide &&
           picture.height <= kMaxPictureSide;
}

// The numbers must match the kind's row in shapeOf() in count and order; nothing here checks that.
void EventWriter::put(Event kind, std::initializer_list<uint32_t> numbers, const UserInfo *user)
{
    Writer writer(m_out);
    writer.begin(Frame::Event).u8(uint8_t(kind));
    for (const uint32_t number : numbers)
        writer.u32(number);
    if (user)
        writer.user(*user);
    writer.end();
}

// Null data is written as a presence byte of 0 with no length after it, while a pointer with
// length 0 gives 1 and an empty string. The reading side keeps the two apart.
void EventWriter::putData(Event kind,
                          std::initializer_list<uint32_t> numbers,
                          const char *data,
                          int length)
{
    Writer writer(m_out);
    writer.begin(Frame::Event).u8(uint8_t(kind));
    for (const uint32_t number : numbers)
        writer.u32(number);
    writer.u8(data ? 1 : 0);
    // A negative length counts as 0; cast to size_t it would become enormous.
    if (data)
        writer.bytes(data, size_t(length < 0 ? 0 : length));
    writer.end();
}

// The second argument doesn't cross; deliverEvent() passes 0 in its place.
void EventWriter::on_connect_notify(
    uint32_t result, uint8_t, uint32_t room_id, uint32_t room_mode, uint8_t room_state)
{
    put(Event::Connect, {result, room_id, room_mode, room_state});
}

void EventWriter::on_add_user(const UserInfo &user)
{
    put(Event::AddUser, {}, &user);
}

void EventWriter::on_del_user(const UserInfo &user)
{
    put(Event::DelUser, {}, &user);
}

void EventWriter::on_open_local_mic_notify()
{
    put(Event::OpenLocalMic, {});
}

void EventWriter::on_close_local_mic_notify()
{
    put(Event::CloseLocalMic, {});
}

void EventWriter::on_open_remote_mic_notify(uint32_t uid)
{
    put(Event::OpenRemoteMic, {uid});
}

void EventWriter::on_close_remote_mic_notify(uint32_t uid)
{
    put(Event::CloseRemoteMic, {uid});
}

// The shape of this kind demands a presence byte of 1, so null becomes an empty string instead of
// absent data. Chat and graph data do the same.
void EventWriter::on_ctrl_message(
    uint32_t sender, uint32_t receiver, uint8_t priority, const char *data, uint16_t length)
{
    putData(Event::Ctrl, {sender, receiver, priority}, data ? data : "", length);
}

void EventWriter::on_chat_message(
    uint32_t sender, uint32_t receiver, uint8_t priority, const char *data, uint16_t length)
{
    putData(Event::Chat, {sender, receiver, priority}, data ? data : "", length);
}

void EventWriter::on_room_state_notify(uint32_t room_id, uint16_t room_mode, uint16_t room_state)
{
    put(Event::RoomState, {room_id, room_mode, room_state});
}

void EventWriter::on_user_state_notify(uint32_t uid, uint32_t state)
{
    put(Event::UserState, {uid, state});
}

// The seven bit callbacks share one event kind, with the bit itself as the first number.
void EventWriter::on_user_mic_state_change(uint32_t uid, bool set)
{
    put(Event::UserBit, {USER_MIC, uid, set});
}

void EventWriter::on_user_stage_state_change(uint32_t uid, bool set)
{
    put(Event::UserBit, {USER_STAGE, uid, set});
}

void EventWriter::on_user_chat_state_change(uint32_t uid, bool set)
{
    put(Event::UserBit, {USER_CHAT, uid, set});
}

void EventWriter::on_user_kick_state_change(uint32_t uid, bool set)
{
    put(Event::UserBit, {USER_KICKED, uid, set});
}

void EventWriter::on_user_auth_state_change(uint32_t uid, bool set)
{
    put(Event::UserBit, {USER_AUTH, uid, set});
}

void EventWriter::on_user_head_state_change(uint32_t uid, bool set)
{
    put(Event::UserBit, {USER_HEAD, uid, set});
}

void EventWriter::on_user_pen_state_change(uint32_t uid, bool set)
{
    put(Event::UserBit, {USER_PEN, uid, set});
}

void EventWriter::on_kickout_notify(uint32_t uid)
{
    put(Event::Kickout, {uid});
}

void EventWriter::on_error(uint32_t code)
{
    put(Event::Error, {code});
}

void EventWriter::on_graph_data(uint32_t uid, const char *data, int length)
{
    putData(Event::Graph, {uid}, data ? data : "", length);
}

// Null stays null here, unlike in on_graph_data(), so a snapshot's end can arrive without data.
void EventWriter::on_graph_sync_data(SyncStatus status, uint32_t uid, const char *data, int length)
{
    putData(Event::GraphSync, {uint32_t(status), uid}, data, length);
}

void EventWriter::on_vch_start_play(uint8_t pic_id, uint32_t uid)
{
    put(Event::StartPlay, {pic_id, uid});
}

void EventWriter::on_vch_stop_play(uint8_t pic_id, uint32_t uid)
{
    put(Event::StopPlay, {pic_id, uid});
}

// A delete has to come with null data, or decodeEvent() refuses it at the other end.
void EventWriter::on_kv_op_notify(KVOperation operation, uint32_t key, const char *data, int length)
{
    putData(Event::KvOp, {uint32_t(operation), key}, data, length);
}

void EventWriter::on_kv_sync_notify(SyncStatus status, uint32_t key, const char *data, int length)
{
    putData(Event::KvSync, {uint32_t(status), key}, data, length);
}

void EventWriter::on_atomic_id_notify(uint8_t type, uint32_t first_id, uint32_t count)
{
    put(Event::AtomicId, {type, first_id, count});
}

// The reads aren't checked one by one: a failed one gives zeros, and complete() at the end turns
// the whole event down. After false the event may be half filled and is not to be used.
bool decodeEvent(Reader &reader, DecodedEvent &event)
{
    // A kind fills only its own fields, so what an earlier event left has to go first.
    event = DecodedEvent();
    event.kind = Event(reader.u8());
    const Shape *shape = shapeOf(event.kind);
    if (!shape)
        return false;
    for (uint8_t i = 0; i < shape->numbers; ++i)
        event.n[i] = reader.u32();
    if (shape->user)
        event.user = reader.user();
    if (shape->data != NoData) {
        const uint8_t present = reader.u8();
        if (present > 1 || (shape->data == WithData && !present))
            return false;
        event.hasData = present == 1;
        if (event.hasData)
            event.data = reader.string(kMaxDataBytes);
    }
    return reader.complete() && numbersFit(event);
}

// Takes only events that decodeEvent() accepted: the narrowing casts rely on the bounds of
// numbersFit(). The data pointer leads into the event, which has to outlive the call.
void deliverEvent(const DecodedEvent &event, IWBZoneEvent &sink)
{
    const uint32_t *n = event.n;
    // Absent data becomes null; empty data keeps a valid pointer and a length of 0.
    const char *data = event.hasData ? event.data.data() : nullptr;
    const int length = int(event.data.size());
    switch (event.kind) {
    case Event::Connect:
        sink.on_connect_notify(n[0], 0, n[1], n[2], uint8_t(n[3]));
        break;
    case Event::AddUser:
        sink.on_add_user(event.user);
        break;
    case Event::DelUser:
        sink.on_del_user(event.user);
        break;
    case Event::OpenLocalMic:
        sink.on_open_local_mic_notify();
        break;
    case Event::CloseLocalMic:
        sink.on_close_local_mic_notify();
        break;
    case Event::OpenRemoteMic:
        sink.on_open_remote_mic_notify(n[0]);
        break;
    case Event::CloseRemoteMic:
        sink.on_close_remote_mic_notify(n[0]);
        break;
    case Event::Ctrl:
        sink.on_ctrl_message(n[0], n[1], uint8_t(n[2]), data, uint16_t(length));
        break;
    case Event::Chat:
        sink.on_chat_message(n[0], n[1], uint8_t(n[2]), data, uint16_t(length));
        break;
    case Event::RoomState:
        sink.on_room_state_notify(n[0], uint16_t(n[1]), uint16_t(n[2]));
        break;
    case Event::UserState:
        sink.on_user_state_notify(n[0], n[1]);
        break;
    case Event::UserBit:
        reportBit(sink, n[0], n[1], n[2] != 0);
        break;
    case Event::Kickout:
        sink.on_kickout_notify(n[0]);
        break;
    case Event::Error:
        sink.on_error(n[0]);
        break;
    case Event::Graph:
        sink.on_graph_data(n[0], data, length);
        break;
    case Event::GraphSync:
        sink.on_graph_sync_data(SyncStatus(n[0]), n[1], data, data ? length : 0);
        break;
    case Event::KvOp:
        sink.on_kv_op_notify(KVOperation(n[0]), n[1], data, data ? length : 0);
        break;
    case Event::KvSync:
        sink.on_kv_sync_notify(SyncStatus(n[0]), n[1], data, data ? length : 0);
        break;
    case Event::StartPlay:
        sink.on_vch_start_play(uint8_t(n[0]), n[1]);
        break;
    case Event::StopPlay:
        sink.on_vch_stop_play(uint8_t(n[0]), n[1]);
        break;
    case Event::AtomicId:
        sink.on_atomic_id_notify(uint8_t(n[0]), n[1], n[2]);
        break;
    }
}

} // namespace Wire
} // namespace Internal
} // namespace Zontra
