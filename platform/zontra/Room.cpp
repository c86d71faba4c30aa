/*
 * Holds the state of rooms and passes changes on to the members as tasks on their endpoints. A
 * member's request generally takes the room's mutex, checks the sender, counts the cost against
 * bounds, changes the state, then notifies members and adds a recording line, which keeps one
 * order for them all. A joiner first gets a copy of the state while newer events wait behind it.
 * Recording lines can later rebuild a room's store, graph log, mode and counters. Helpers read
 * fields from the room data text and convert hex, and a process-wide service finds and creates
 * rooms and prepares user profiles.
 */
#include "Room.h"

#include "IWBZoneEvent.h"
#include "Recording.h"
#include "RoomRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Zontra {
namespace Internal {

// Callers walk the bits by shifting from USER_MIC to USER_PEN, so a bit without a callback of its
// own can turn up here and is ignored.
void reportBit(IWBZoneEvent &sink, uint32_t bit, uint32_t uid, bool set)
{
    switch (bit) {
    case USER_MIC:
        sink.on_user_mic_state_change(uid, set);
        break;
    case USER_STAGE:
        sink.on_user_stage_state_change(uid, set);
        break;
    case USER_CHAT:
        sink.on_user_chat_state_change(uid, set);
        break;
    case USER_KICKED:
        sink.on_user_kick_state_change(uid, set);
        break;
    case USER_AUTH:
        sink.on_user_auth_state_change(uid, set);
        break;
    case USER_HEAD:
        sink.on_user_head_state_change(uid, set);
        break;
    case USER_PEN:
        sink.on_user_pen_state_change(uid, set);
        break;
    default:
        break;
    }
}

// Searches the text and does not parse it: "role": 2 gives 2, while a quoted "2" gives 0 because
// atoi stops at the quote. A missing role also gives 0, which profile() turns into ROLE_STUDENT.
int roleFromRoomData(const std::string &roomData)
{
    const std::string::size_type key = roomData.find("\"role\"");
    if (key == std::string::npos)
        return 0;
    std::string::size_type pos = roomData.find(':', key);
    if (pos == std::string::npos)
        return 0;
    ++pos;
    while (pos < roomData.size() && std::isspace(static_cast<unsigned char>(roomData[pos])))
        ++pos;
    return std::atoi(roomData.c_str() + pos);
}

// Looks at the first place where the quoted key occurs and wants a colon and a quoted string after
// it. Anything else gives an empty string, so callers cannot tell a missing value from a refused
// one.
std::string roomDataString(const std::string &roomData, const char *key)
{
    constexpr size_t kLongest = 256;
    const std::string quoted = std::string("\"") + key + '"';
    const std::string::size_type at = roomData.find(quoted);
    if (at == std::string::npos)
        return std::string();
    std::string::size_type pos = at + quoted.size();
    auto skipSpace = [&] {
        while (pos < roomData.size() && std::isspace(static_cast<unsigned char>(roomData[pos])))
            ++pos;
    };
    skipSpace();
    if (pos >= roomData.size() || roomData[pos] != ':')
        return std::string();
    ++pos;
    skipSpace();
    if (pos >= roomData.size() || roomData[pos] != '"')
        return std::string();
    const std::string::size_type end = roomData.find('"', ++pos);
    // The value ends at the next quote, even an escaped one; the backslash left before it then
    // makes the loop below refuse the value.
    if (end == std::string::npos || end - pos > kLongest)
        return std::string();
    std::string value = roomData.substr(pos, end - pos);
    for (const char c : value) {
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return std::string();
    }
    return value;
}

// Writes host and port only on success: "host-1:9000" gives "host-1" and 9000, while "host-1:" or
// ":9000" gives false.
bool servedRoomAddress(const std::string &roomData, std::string &host, uint16_t &port)
{
    const std::string address = roomDataString(roomData, "room_addr");
    // The last colon splits off the port, since an IPv6 host has colons of its own.
    const std::string::size_type colon = address.rfind(':');
    // At most five digits may follow the colon, which keeps the number under 100000 and the sum
    // below from overflowing.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size() ||
        address.size() - colon > 6)
        return false;
    unsigned long number = 0;
    for (std::string::size_type i = colon + 1; i < address.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(address[i])))
            return false;
        number = number * 10 + unsigned(address[i] - '0');
    }
    if (number == 0 || number > 0xFFFF)
        return false;
    std::string name = address.substr(0, colon);
    // Brackets around an IPv6 host are taken off. An empty pair is left as it is and then fails
    // the character check.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':')
            return false;
    }
    host = name;
    port = uint16_t(number);
    return !host.empty();
}

std::string toHex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // Read as unsigned so that bytes from 0x80 up do not give a negative index: 0xA7 becomes "a7".
    for (unsigned char c : bytes) {
        text.push_back(digits[c >> 4]);
        text.push_back(digits[c & 0xF]);
    }
    return text;
}

// Stops at the first pair that is not hex and keeps the bytes before it. A single digit at the end
// is dropped, so "41420" gives the bytes 0x41 and 0x42. Capitals are not accepted; toHex() writes
// small letters.
std::string fromHex(const std::string &text)
{
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    for (std::string::size_type i = 0; i + 1 < text.size(); i += 2) {
        const int high = value(text[i]);
        const int low = value(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

// Two clocks are kept: the steady one times the recording's lines, and the system one gives the
// start written in its header.
Room::Room(uint32_t id)
    : m_id(id)
    , m_created(std::chrono::steady_clock::now())
    , m_createdSeconds(std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count())
{
}

// The task owns its copy of the log, so the room may go on appending meanwhile. SYNC_END is sent
// for an empty log too, and tells the sink that nothing more of the log follows.
void Endpoint::deliverRecord(GraphRecord::Copy log)
{
    deliver({[log = std::move(log)](IWBZoneEvent &sink) {
        log.forEach([&sink](uint32_t sender, const char *data, int length) {
            sink.on_graph_sync_data(SYNC_ITEM, sender, data, length);
        });
        sink.on_graph_sync_data(SYNC_END, 0, nullptr, 0);
    }});
}

// Works in three steps: under the lock it takes a snapshot and adds the member, without the lock
// it hands over the graph log, and under the lock again it releases the events that piled up. A
// refusal returns its code before anyone is told.
uint32_t Room::join(const UserInfo &user, const std::shared_ptr<Endpoint> &endpoint)
{
    // Shared by the member's record and this call, so the events are still there if the member is
    // removed during the handover.
    auto waiting = std::make_shared<Waiting>();
    GraphRecord::Copy log;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_members.count(user.uid))
            return ERR_REPEAT_CONNECT;
        if (!keep(user.uid, user.name.size()))
            return ERR_FORBIDDEN_REQUEST;

        std::vector<RoomTask> batch;
        const uint32_t mode = modeWordLocked();
        const uint8_t roomState = static_cast<uint8_t>(m_roomState);
        const uint32_t id = m_id;
        batch.push_back([id, mode, roomState](IWBZoneEvent &sink) {
            sink.on_connect_notify(0, 0, id, mode, roomState);
        });
        // The joiner is not in m_members yet, so this list does not name it. The batch runs in the
        // order connect, users, streams, store.
        for (const auto &entry : m_members) {
            const UserInfo other = entry.second.info;
            batch.push_back([other](IWBZoneEvent &sink) { sink.on_add_user(other); });
        }
        for (const auto &publication : m_publications) {
            const uint32_t sender = publication.first.first;
            const uint8_t stream = publication.first.second;
            // The endpoint learns of the stream and its size before the sink is told that it
            // plays.
            endpoint->setRemoteStream(sender, stream, true, publication.second.width,
                                      publication.second.height);
            batch.push_back(
                [sender, stream](IWBZoneEvent &sink) { sink.on_vch_start_play(stream, sender); });
        }
        // Copies pointers and not values. A later kvSet() puts a new string in the room's store
        // and leaves this snapshot as it was.
        batch.push_back([store = m_store](IWBZoneEvent &sink) {
            for (const auto &item : store)
                sink.on_kv_sync_notify(SYNC_ITEM, item.first, item.second->data(),
                                       int(item.second->size()));
            sink.on_kv_sync_notify(SYNC_END, 0, nullptr, 0);
        });
        // Copied under the same lock that adds the member: later events come by way of the waiting
        // list, so none is missed or sent twice.
        log = m_graphLog.copy();

        // The others hear of the newcomer once the members' records hold it.
        m_members[user.uid] = Member{user, endpoint, {}, waiting};
        setReadersCopy(user);
        broadcast([user](IWBZoneEvent &sink) { sink.on_add_user(user); }, user.uid);
        // Goes straight to the endpoint, because Room::deliver() would put it on the waiting list
        // that has just been set up.
        endpoint->deliver(std::move(batch));
        record("join " + std::to_string(user.uid) + ' ' + std::to_string(user.role) + ' ' +
               std::to_string(user.state) + ' ' + toHex(user.name));
    }

    // The graph log as the joiner came, from the chunks the room wrote it in.
    endpoint->deliverRecord(std::move(log));

    // Then what the room did meanwhile, in order with what comes next. A joiner that has been
    // kicked out since still hears of it.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_members.find(user.uid);
    // The same uid may have left and joined again during the handover. Comparing the lists leaves
    // the newer member's waiting list to its own join() call.
    if (it != m_members.end() && it->second.waiting == waiting)
        it->second.waiting.reset();
    // Done under the lock, so that an event broadcast right after queues behind these.
    if (!waiting->empty())
        endpoint->deliver(std::move(*waiting));
    return 0;
}

void Room::leave(uint32_t uid, const Endpoint *endpoint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_members.find(uid);
    // A late leave from an old connection must not remove a member that has since joined again
    // with another endpoint.
    if (it == m_members.end() || it->second.endpoint.get() != endpoint)
        return;
    removeMember(it);
}

// A member that leaves or is kicked out takes its streams and id blocks with it.
void Room::removeMember(std::map<uint32_t, Member>::iterator it)
{
    // Copied because the erase below destroys the record. Streams are stopped first, so the others
    // hear of that before they hear the user is gone, and the one who leaves is not sent its own
    // removal.
    const UserInfo gone = it->second.info;
    stopPublications(gone.uid);
    m_members.erase(it);
    m_users.take(gone.uid);
    broadcast([gone](IWBZoneEvent &sink) { sink.on_del_user(gone); });
    record("leave " + std::to_string(gone.uid));
}

void Room::stopPublications(uint32_t sender)
{
    for (auto it = m_publications.begin(); it != m_publications.end();) {
        if (it->first.first != sender) {
            ++it;
            continue;
        }
        const uint8_t stream = it->first.second;
        // The erase gives the next position, so the loop goes on without using the erased one.
        it = m_publications.erase(it);
        for (auto &entry : m_members) {
            if (entry.first != sender)
                entry.second.endpoint->setRemoteStream(sender, stream, false, 0, 0);
        }
        broadcast([sender, stream](IWBZoneEvent &sink) { sink.on_vch_stop_play(stream, sender); },
                  sender);
    }
}

// m_users repeats the members' infos for readers that do not take m_mutex. A change to a member's
// info must be followed by this call, or user() and userState() go on giving the old value.
void Room::setReadersCopy(const UserInfo &info)
{
    m_users.set(info);
}

// Does not take the room's mutex, so a reader is not held up by a broadcast in progress.
bool Room::user(uint32_t uid, UserInfo &out) const
{
    return m_users.user(uid, out);
}

bool Room::userState(uint32_t uid, uint32_t &state) const
{
    return m_users.userState(uid, state);
}

std::vector<UserInfo> Room::users() const
{
    return m_users.users();
}

uint16_t Room::modeWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return modeWordLocked();
}

uint16_t Room::modeWordLocked() const
{
    // The mode fills the low byte and the room bits the high one: mode 2 with bits 3 gives 0x0302.
    // restore() splits the word the same way.
    return static_cast<uint16_t>(m_roomMode | m_roomBits << 8);
}

uint16_t Room::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_roomState;
}

// A dst of 0 reaches everyone but the sender, and another uid that member alone. A message to
// oneself or to someone absent is delivered to nobody, yet it is recorded and returns 0.
int Room::sendMessage(
    uint32_t sender, uint32_t dst, uint16_t priority, const std::string &data, bool chat)
{
    // The callbacks take the length in 16 bits, so this bound must not be raised above 65535.
    if (data.size() > kMaxMessageBytes)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto from = m_members.find(sender);
    if (from == m_members.end())
        return ERR_CONNECT_INVALID;
    if (chat) {
        // Control messages are not subject to the chat rules.
        if (const uint32_t refusal = chatRefusal(from->second.info, m_roomBits))
            return int(refusal);
    }
    if (!keep(sender, data.size()))
        return ERR_FORBIDDEN_REQUEST;
    // Just the low 8 bits of the priority are passed on and recorded.
    const uint8_t pri = static_cast<uint8_t>(priority);
    RoomTask task = [sender, dst, pri, data, chat](IWBZoneEvent &sink) {
        const auto length = static_cast<uint16_t>(data.size());
        if (chat)
            sink.on_chat_message(sender, dst, pri, data.data(), length);
        else
            sink.on_ctrl_message(sender, dst, pri, data.data(), length);
    };
    if (dst == 0)
        broadcast(task, sender);
    else if (dst != sender)
        sendTo(dst, std::move(task));
    // recordLine() checks this as well; asking here saves making the hex text for nothing.
    if (m_recording)
        record(std::string(chat ? "chat " : "ctrl ") + std::to_string(sender) + ' ' +
               std::to_string(dst) + ' ' + std::to_string(pri) + ' ' + toHex(data));
    return 0;
}

// Counts what a sender has made the room keep, and refuses without counting when a bound would be
// passed. Once the room's bound is reached, a sender may still go on within an equal share. With a
// room bound of 1000, four members and 990 used, a cost of 20 is granted to one who has used 200,
// as 220 is within 250, but not to one at 240. Leaving does not give anything back.
bool Room::keep(uint32_t sender, size_t bytes)
{
    // The fixed part makes events without data count too.
    const uint64_t cost = uint64_t(bytes) + kKeptEventCost;
    uint64_t &kept = m_kept[sender];
    // join() asks before it adds the member, so the first joiner finds an empty room; at least 1
    // avoids dividing by zero.
    const uint64_t present = std::max<uint64_t>(m_members.size(), 1);
    if (kept + cost > m_memberKeep ||
        (m_keptInAll + cost > m_roomKeep && kept + cost > m_roomKeep / present))
        return false;
    kept += cost;
    m_keptInAll += cost;
    return true;
}

// Tells the sender through on_error as well as by the return value. Needs m_mutex held, since it
// looks up the member.
int Room::refuse(uint32_t sender, uint32_t code)
{
    sendTo(sender, [code](IWBZoneEvent &sink) { sink.on_error(code); });
    return int(code);
}

// 0 when the sender may make the change, else the code it is refused with.
int Room::checkStateChange(uint32_t sender, int32_t operation, uint32_t uid, uint32_t value)
{
    // Throws if the sender is not a member, so stateOp() checks that first. The visitor lets the
    // rules look at the members' states without knowing how the room stores them.
    return stateChangeRefusal(m_members.at(sender).info, operation, uid, value, m_maxStageCount,
                              [this](const auto &visit) {
                                  for (const auto &entry : m_members)
                                      visit(entry.first, entry.second.info.state);
                              });
}

// Handles changes to users and to the room. For user bits, a uid of 0 means all members.
int Room::stateOp(uint32_t sender, int32_t operation, uint32_t uid, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_members.count(sender))
        return ERR_CONNECT_INVALID;
    if (const int refusal = checkStateChange(sender, operation, uid, value))
        return refuse(sender, uint32_t(refusal));
    if (!keep(sender, 0))
        return ERR_FORBIDDEN_REQUEST;

    const bool userOp =
        operation == STATE_OP_SET_USER_BITS || operation == STATE_OP_CLEAR_USER_BITS;
    if (userOp) {
        auto apply = [&](Member &member) {
            const uint32_t old = member.info.state;
            // With an old state of 0101 and a value of 0011 in binary, setting gives 0111 and
            // clearing gives 0100.
            changeUserBits(member,
                           operation == STATE_OP_SET_USER_BITS ? old | value : old & ~value);
        };
        if (uid == 0) {
            for (auto &entry : m_members)
                apply(entry.second);
        } else {
            auto it = m_members.find(uid);
            if (it == m_members.end())
                return ERR_INVALID_PARAM;
            apply(it->second);
        }
        // A kicked member has heard of it; now it is out of the room.
        for (const uint32_t kicked : m_kicked) {
            // Removal waits until here because taking a member out inside the loop over m_members
            // would break its iterator.
            auto it = m_members.find(kicked);
            if (it != m_members.end())
                removeMember(it);
        }
        m_kicked.clear();
        return 0;
    }

    switch (operation) {
    case STATE_OP_ROOM_STATE:
        m_roomState = static_cast<uint16_t>(value);
        break;
    case STATE_OP_ROOM_MODE:
        m_roomMode = static_cast<uint8_t>(value);
        break;
    case STATE_OP_SET_ROOM_BITS:
        m_roomBits |= static_cast<uint8_t>(value);
        break;
    case STATE_OP_CLEAR_ROOM_BITS:
        // Clears the given bits and keeps the others. Room bits are 8 wide, so higher bits of the
        // value are lost.
        m_roomBits &= static_cast<uint8_t>(~value);
        break;
    default:
        return ERR_INVALID_PARAM;
    }
    const uint32_t id = m_id;
    // Read after the switch, so that members and the recording get the new word.
    const uint16_t mode = modeWordLocked();
    const uint16_t roomState = m_roomState;
    broadcast([id, mode, roomState](IWBZoneEvent &sink) {
        sink.on_room_state_notify(id, mode, roomState);
    });
    record("room " + std::to_string(mode) + ' ' + std::to_string(roomState));
    return 0;
}

// Sends the whole new state first, then one notice for each changed bit, then the microphone
// notices. A kick is merely noted in m_kicked, and stateOp() removes the member afterwards. Needs
// m_mutex held.
void Room::changeUserBits(Member &member, uint32_t newBits)
{
    const uint32_t uid = member.info.uid;
    const uint32_t changed = member.info.state ^ newBits;
    member.info.state = newBits;
    // Setting a bit that is already set, or clearing one that is not, is neither sent nor
    // recorded.
    if (!changed)
        return;
    setReadersCopy(member.info);
    broadcast([uid, newBits](IWBZoneEvent &sink) { sink.on_user_state_notify(uid, newBits); });
    for (uint32_t bit = USER_MIC; bit <= USER_PEN; bit <<= 1) {
        if (!(changed & bit))
            continue;
        const bool set = newBits & bit;
        broadcast([bit, uid, set](IWBZoneEvent &sink) { reportBit(sink, bit, uid, set); });
    }
    if (changed & USER_MIC) {
        const bool open = newBits & USER_MIC;
        // The user gets the notice about its own microphone, the others the one about a remote
        // microphone.
        sendTo(uid, [open](IWBZoneEvent &sink) {
            open ? sink.on_open_local_mic_notify() : sink.on_close_local_mic_notify();
        });
        broadcast(
            [open, uid](IWBZoneEvent &sink) {
                open ? sink.on_open_remote_mic_notify(uid) : sink.on_close_remote_mic_notify(uid);
            },
            uid);
    }
    record("state " + std::to_string(uid) + ' ' + std::to_string(newBits));
    // True only when the bit goes from clear to set, so a repeated kick gives no second notice.
    if (changed & newBits & USER_KICKED) {
        sendTo(uid, [uid](IWBZoneEvent &sink) { sink.on_kickout_notify(uid); });
        m_kicked.push_back(uid);
    }
}

int Room::kvSet(uint32_t sender, uint32_t key, const std::string &data)
{
    // Made before the lock to keep the copying out of it. The store and all the notices share this
    // one string, and a later set does not alter it for tasks still to run.
    const auto value = std::make_shared<const std::string>(data);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_members.count(sender))
        return ERR_CONNECT_INVALID;
    if (!keep(sender, data.size()))
        return ERR_FORBIDDEN_REQUEST;
    m_store[key] = value;
    broadcast([key, value](IWBZoneEvent &sink) {
        sink.on_kv_op_notify(KV_SET, key, value->data(), int(value->size()));
    });
    if (m_recording)
        record("kv " + std::to_string(key) + ' ' + toHex(data));
    return 0;
}

// Deleting a key that is not there is still counted, broadcast and recorded.
int Room::kvDelete(uint32_t sender, uint32_t key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_members.count(sender))
        return ERR_CONNECT_INVALID;
    if (!keep(sender, 0))
        return ERR_FORBIDDEN_REQUEST;
    m_store.erase(key);
    broadcast([key](IWBZoneEvent &sink) { sink.on_kv_op_notify(KV_DELETE, key, nullptr, 0); });
    record("kvdel " + std::to_string(key));
    return 0;
}

// An event that is not reliable just goes to the other members: it is not counted, logged or
// recorded, so a later joiner does not get it.
int Room::graph(uint32_t sender, bool reliable, const std::string &data)
{
    // Made before the lock, which every member's frame also takes to read its own user: it is
    // held for the order of events only. The members share one copy of the bytes.
    const auto bytes = std::make_shared<const std::string>(data);
    const RoomTask task = [sender, bytes](IWBZoneEvent &sink) {
        sink.on_graph_data(sender, bytes->data(), int(bytes->size()));
    };
    // The hex text is made before the lock because it grows with the data. recordLine() puts the
    // time in front once the lock is held, which keeps the lines in order.
    std::string line;
    if (reliable) {
        if (data.size() > GraphRecord::kMaxEventBytes)
            return ERR_INVALID_PARAM;
        if (m_recording)
            line = "graph " + std::to_string(sender) + ' ' + toHex(data);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_members.count(sender))
        return ERR_CONNECT_INVALID;
    if (reliable && !keep(sender, data.size()))
        return ERR_FORBIDDEN_REQUEST;
    if (reliable) {
        m_graphLog.append(sender, data.data(), data.size());
        if (!line.empty())
            recordLine(std::move(line));
    }
    broadcast(task, sender);
    return 0;
}

namespace {

// Board object ids are 16 bits wide; their keys in the store are 0x64000000 | id.
constexpr uint32_t kMaxObjectId = 0xFFFF;
constexpr uint32_t kObjectKeySpace = 0x64000000;

} // namespace

// The first id of a run of `count` ids from `from` on that no member holds and no stored
// board object uses; 0 when there is none below the id limit.
uint32_t Room::freeObjectIds(uint32_t from, uint32_t count) const
{
    std::vector<bool> used(kMaxObjectId + 1, false);
    // Id 0 is not handed out, as 0 is the answer for no free run.
    used[0] = true;
    for (const auto &entry : m_members) {
        for (const auto &block : entry.second.idBlocks) {
            for (uint32_t id = block.first; id < block.first + block.second && id <= kMaxObjectId;
                 ++id)
                used[id] = true;
        }
    }
    for (const auto &item : m_store) {
        // The top byte of a key names its space and the rest is the id: 0x64000012 marks id 18 as
        // used. Keys from other spaces, and ids above 16 bits, are passed over.
        const uint32_t id = item.first & 0x00FFFFFF;
        if ((item.first & 0xFF000000) == kObjectKeySpace && id <= kMaxObjectId)
            used[id] = true;
    }
    uint32_t run = 0;
    // Counts free ids in a row and starts over at a used one. From 5 with a count of 3 and 6 in
    // use, the run begins again at 7, is full at 9, and 9 - 3 + 1 gives 7.
    for (uint32_t id = std::max<uint32_t>(from, 1); id <= kMaxObjectId; ++id) {
        run = used[id] ? 0 : run + 1;
        if (run == count)
            return id - count + 1;
    }
    return 0;
}

// The granted ids reach the sender through on_atomic_id_notify; the return value says only whether
// the request was accepted. Type 0 asks for object ids, any other accepted type for z-orders.
int Room::atomicId(uint32_t sender, uint8_t type, uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto member = m_members.find(sender);
    if (member == m_members.end())
        return ERR_CONNECT_INVALID;
    if (const uint32_t refusal = atomicIdRefusal(type, count))
        return int(refusal);
    if (!keep(sender, 0))
        return ERR_FORBIDDEN_REQUEST;
    uint32_t first = 0;
    if (type == 0) {
        // Go on from the last grant; once that no longer fits, take the lowest free run.
        first = m_nextObjectId <= kMaxObjectId ? freeObjectIds(m_nextObjectId, count) : 0;
        // With the next id at 65530 and a count of 10, just six ids are left at the top, so the
        // search starts again from 1.
        if (!first)
            first = freeObjectIds(1, count);
        if (!first)
            return ERR_INVALID_PARAM;
        m_nextObjectId = first + count;
        // Remembered so that ids granted but not yet in the store are not given to someone else.
        // The block goes when the member is removed.
        member->second.idBlocks.emplace_back(first, count);
    } else {
        // Z-orders just count up; they are not searched for gaps or taken back.
        first = m_nextZOrder;
        m_nextZOrder += count;
    }
    // A room taken up again after a restart goes on from where its counters stood.
    record("ids " + std::to_string(type) + ' ' +
           std::to_string(type == 0 ? m_nextObjectId : m_nextZOrder));
    sendTo(sender, [type, first, count](IWBZoneEvent &sink) {
        sink.on_atomic_id_notify(type, first, count);
    });
    return 0;
}

void Room::setNextAtomicId(uint8_t type, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    (type == 0 ? m_nextObjectId : m_nextZOrder) = value;
}

// Turns a stream on or off, or gives it a new size. Requests from someone outside the room are
// ignored, and so is turning off a stream that is not on.
void Room::publish(uint32_t sender, uint8_t stream, bool on, uint32_t width, uint32_t height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_members.count(sender))
        return;
    const auto key = std::make_pair(sender, stream);
    const bool wasOn = m_publications.count(key) != 0;
    if (!on) {
        if (!wasOn)
            return;
        m_publications.erase(key);
    } else {
        m_publications[key] = Picture{width, height};
    }
    // The endpoints are told of a new size too, although the sinks hear only of a start or a stop.
    for (auto &entry : m_members) {
        if (entry.first != sender)
            entry.second.endpoint->setRemoteStream(sender, stream, on, width, height);
    }
    if (on == wasOn) // only the size changed
        return;
    broadcast(
        [sender, stream, on](IWBZoneEvent &sink) {
            on ? sink.on_vch_start_play(stream, sender) : sink.on_vch_stop_play(stream, sender);
        },
        sender);
}

std::map<uint32_t, std::string> Room::store() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<uint32_t, std::string> store;
    for (const auto &item : m_store)
        store.emplace(item.first, *item.second);
    return store;
}

// Only the copy is taken under the lock; building the strings, which takes longer for a long log,
// happens after it.
std::vector<std::pair<uint32_t, std::string>> Room::graphLog() const
{
    GraphRecord::Copy copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        copy = m_graphLog.copy();
    }
    std::vector<std::pair<uint32_t, std::string>> log;
    copy.forEach([&log](uint32_t sender, const char *data, int length) {
        log.emplace_back(sender, std::string(data, size_t(length)));
    });
    return log;
}

// Fills the log directly: members are not told, nothing is recorded and keep() does not count it.
void Room::appendGraphLog(std::vector<std::pair<uint32_t, std::string>> events)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &event : events)
        m_graphLog.append(event.first, event.second.data(), event.second.size());
}

void Room::appendGraphRun(uint32_t sender, std::string event, uint64_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_graphLog.append(sender, event.data(), event.size(), count);
}

// Calls `next` with the room's mutex held until it returns false, so `next` must not call a method
// of this room that locks.
void Room::appendGraphEvents(const std::function<bool(uint32_t &, std::string &)> &next)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uint32_t sender = 0;
    std::string event;
    while (next(sender, event))
        m_graphLog.append(sender, event.data(), event.size());
}

size_t Room::graphLogCapacity() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_graphLog.capacity();
}

void Room::setMaxStageCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxStageCount = count;
}

// Applies from the next request on. What has been counted so far stays, so a lower bound may
// refuse a sender at once.
void Room::setKeepBounds(uint64_t member, uint64_t room)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memberKeep = member;
    m_roomKeep = room;
}

void Room::setRecording(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recording = on;
}

int Room::maxStageCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxStageCount;
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier recording
// at that path as it was. The room is locked throughout, which holds up its events while the file
// is written.
bool Room::saveRecording(const std::string &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << recordingHeader(m_createdSeconds);
        for (const std::string &chunk : m_timeline.chunks())
            out << chunk;
        // Flushed and checked before the rename, so that a failed write, as on a full disk, is
        // noticed. The block then closes the file.
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A uid that is not in the room is passed over silently, so callers that need to know must look
// first.
void Room::sendTo(uint32_t uid, RoomTask task)
{
    auto it = m_members.find(uid);
    if (it != m_members.end())
        deliver(it->second, {std::move(task)});
}

// An `except` of 0 leaves nobody out. Each member gets its own copy of the task, which is why
// larger data is better captured through a shared pointer.
void Room::broadcast(const RoomTask &task, uint32_t except)
{
    for (auto &entry : m_members) {
        if (except != 0 && entry.first == except)
            continue;
        deliver(entry.second, std::vector<RoomTask>(1, task));
    }
}

// A joiner's events wait until its copy of the graph log has been handed over.
void Room::deliver(Member &member, std::vector<RoomTask> batch)
{
    if (member.waiting) {
        for (RoomTask &task : batch)
            member.waiting->push_back(std::move(task));
        return;
    }
    member.endpoint->deliver(std::move(batch));
}

void RecordingLines::append(const std::string &line)
{
    // A buffer is filled, then left as it is: growing one would copy what it holds.
    constexpr size_t kChunkBytes = 1 << 20;
    // The 1 is for the line end. A chunk has 1048576 bytes or more reserved, and a longer line
    // gets a chunk of its own size, so the appends below do not have to reallocate.
    if (m_chunks.empty() || m_chunks.back().size() + line.size() + 1 > m_chunks.back().capacity()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(std::max(kChunkBytes, line.size() + 1));
    }
    m_chunks.back() += line;
    m_chunks.back() += '\n';
}

void Room::record(const std::string &line)
{
    recordLine(std::string(line));
}

void Room::recordLine(std::string line)
{
    if (!m_recording)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - m_created)
                        .count();
    // Turns "leave 7" into "1500 leave 7" when 1500 ms have passed since the start.
    line.insert(0, std::to_string(ms) + ' ');
    // Called with the room's mutex held and given the line without its end, so the sink must not
    // call back into the room's locking methods.
    if (m_recordSink)
        m_recordSink(line);
    m_timeline.append(line);
}

// Gives the new sink the lines recorded so far before any new one. The lock is held throughout, so
// none is skipped or repeated in between. An empty function ends the passing on.
void Room::setRecordSink(std::function<void(const std::string &)> sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordSink = std::move(sink);
    if (!m_recordSink)
        return;
    m_timeline.forEach(
        [this](const char *line, size_t length) { m_recordSink(std::string(line, length)); });
}

int64_t Room::recordingStart() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_createdSeconds;
}

// Rebuilds the store, graph log, mode and counters without telling anyone. Joins, leaves, states
// and messages merely go into the timeline, so the room comes back without members. The lines must
// have been read with their text kept, as that is what the timeline gets.
void Room::restore(int64_t startSeconds, const std::vector<RecordedLine> &lines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The recording's clock goes on from its start.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    m_createdSeconds = startSeconds;
    // Put back by the time since the recording began: with a start at 1000 s and now at 1600 s,
    // the next line is stamped 600000 ms or later. The 0 covers a system clock that now stands
    // before the start.
    m_created = std::chrono::steady_clock::now() -
                std::chrono::seconds(std::max<int64_t>(0, now - startSeconds));
    for (const RecordedLine &line : lines) {
        const std::vector<uint32_t> &n = line.numbers;
        if (line.kind == "kv") {
            m_store[n[0]] = std::make_shared<const std::string>(line.data);
        } else if (line.kind == "kvdel") {
            m_store.erase(n[0]);
        } else if (line.kind == "graph") {
            m_graphLog.append(n[0], line.data.data(), line.data.size());
        } else if (line.kind == "room") {
            // Undoes modeWordLocked(): 0x0302 gives mode 2 and room bits 3.
            m_roomMode = static_cast<uint8_t>(n[0] & 0xFF);
            m_roomBits = static_cast<uint8_t>(n[0] >> 8);
            m_roomState = static_cast<uint16_t>(n[1]);
        } else if (line.kind == "ids") {
            (n[0] == 0 ? m_nextObjectId : m_nextZOrder) = n[1];
        }
        // Added as it stands, since recordLine() would put a second time in front and pass the
        // line to the sink.
        m_timeline.append(line.text);
    }
}

RoomService &RoomService::instance()
{
    // Made on first use; the language sees to it that concurrent first calls make just one.
    static RoomService service;
    return service;
}

// Creates the room when the id is new, unlike find(), which gives null.
std::shared_ptr<Room> RoomService::room(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<Room> &room = m_rooms[id];
    if (!room)
        room = std::make_shared<Room>(id);
    return room;
}

std::shared_ptr<Room> RoomService::find(uint32_t id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rooms.find(id);
    return it == m_rooms.end() ? nullptr : it->second;
}

// Asks the rooms one by one and gives 0 when none holds the user. Room::user() does not take the
// room's mutex, so a busy room does not hold up this search.
uint32_t RoomService::roomOf(uint32_t uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    UserInfo user;
    for (const auto &entry : m_rooms) {
        if (entry.second->user(uid, user))
            return entry.first;
    }
    return 0;
}

// Starts from the given role, or student for 0, with chat allowed. A preset for this room and user
// then replaces both the role and the state, even a role the caller passed.
UserInfo
RoomService::profile(uint32_t roomId, uint32_t uid, const std::string &name, int32_t role) const
{
    UserInfo user;
    user.uid = uid;
    user.name = name;
    user.role = role ? role : int32_t(ROLE_STUDENT);
    user.state = USER_CHAT;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_presets.find({roomId, uid});
    if (it != m_presets.end()) {
        user.role = it->second.first;
        user.state = it->second.second;
    }
    return user;
}

// Replaces an earlier preset for the same pair. It shows in profiles made from now on; users
// already in a room keep what they have.
void RoomService::preset(uint32_t roomId, uint32_t uid, int32_t role, uint32_t state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_presets[{roomId, uid}] = {role, state};
}

// Forgets the rooms, but one that somebody still holds by its shared pointer lives on. Asking for
// its id afterwards gives a new, empty room.
void RoomService::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rooms.clear();
    m_presets.clear();
}

} // namespace Internal
} // namespace Zontra
