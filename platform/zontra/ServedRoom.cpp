/*
 * Holds one member's place in a room that is served over TCP. A thread of its own connects, sends
 * the hello and the Join, then reads the host's frames and writes out what the member sends.
 * Events update local records in keep() and go to the endpoint in batches, so lookups and rule
 * checks are answered from those records without a round trip. Operations check what they can,
 * build a frame and hand it to send(), which refuses until the Joined frame has come. Deliveries
 * and hooks run with m_mutex released.
 */
#include "ServedRoom.h"

#include "Room.h"
#include "RoomRules.h"

#include <poll.h>

namespace Zontra {
namespace Internal {

namespace {

using Clock = std::chrono::steady_clock;

// Without a fields function the frame is its type byte alone, as a ping is.
std::string frameOf(Wire::Frame type, const std::function<void(Wire::Writer &)> &fields = {})
{
    std::string frame;
    Wire::Writer writer(frame);
    writer.begin(type);
    if (fields)
        fields(writer);
    writer.end();
    return frame;
}

} // namespace

ServedRoom::ServedRoom(Address address,
                       uint32_t roomId,
                       uint32_t uid,
                       std::string ticket,
                       std::string name,
                       std::shared_ptr<Endpoint> endpoint,
                       Hooks hooks)
    : m_address(std::move(address))
    , m_roomId(roomId)
    , m_uid(uid)
    , m_ticket(std::move(ticket))
    , m_name(std::move(name))
    , m_endpoint(std::move(endpoint))
    , m_hooks(std::move(hooks))
{
    // Started in the body, once the members that run() reads are initialised.
    m_thread = std::thread([this] { run(); });
}

ServedRoom::~ServedRoom()
{
    leave();
}

// May be called again, and from the loop's own thread, where it only sets the flags because a
// thread can't join itself. The lock is released before the join, as the thread needs it to
// finish.
void ServedRoom::leave()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_joined = false;
    }
    // Ends a poll in connect() or converse() early, so that m_stopping is seen at once.
    m_wakeup.wake();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool ServedRoom::stopping() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
}

bool ServedRoom::joined() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_joined;
}

// Tries again until kConnectPatience has passed, so a host that starts a little later is still
// found. The result is negative when that time runs out or the member leaves.
int ServedRoom::connect()
{
    const Clock::time_point deadline = Clock::now() + kConnectPatience;
    while (!stopping()) {
        const int fd = connectTcp(m_address.host, m_address.port, 1000);
        if (fd >= 0 || Clock::now() >= deadline)
            return fd;
        // Pauses up to 200 ms between tries, on the wakeup instead of a sleep so that leave() cuts
        // it short.
        pollfd wait{m_wakeup.fd(), POLLIN, 0};
        ::poll(&wait, 1, 200);
    }
    return -1;
}

// Here ended means that the connection went without the member asking. After leave() it is false,
// and neither a disconnect nor the ended hook follows.
void ServedRoom::run()
{
    const int fd = connect();
    bool ended = false;
    if (fd >= 0) {
        auto connection = std::make_shared<WireConnection>(fd);
        std::string greeting;
        Wire::writeHello(greeting);
        greeting += frameOf(Wire::Frame::Join, [this](Wire::Writer &w) {
            w.u32(m_roomId).u32(m_uid).bytes(m_ticket).bytes(m_name);
        });
        // The Join follows the hello without waiting for the host's own, and SIZE_MAX lifts the
        // limit that send() applies.
        connection->send(greeting, SIZE_MAX);
        {
            // The connection is shared only after the greeting is in it, so no operation can get
            // ahead of that.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connection = connection;
        }
        ended = converse(*connection);
        if (!ended)
            connection->flush(); // what the member sent last, before it left
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection.reset();
    } else {
        ended = !stopping();
    }
    if (!ended)
        return;
    {
        // The member may have left since converse() returned, so m_stopping is read again. With
        // m_lost set, send() refuses from here on.
        std::lock_guard<std::mutex> lock(m_mutex);
        ended = !m_stopping;
        m_lost = true;
        m_joined = false;
    }
    m_users.clear();
    if (!ended)
        return;
    // The member hears how it ended, after whatever came before: a class it was in is lost; a
    // join nobody answered is refused.
    if (m_answer == Answer::Taken) {
        m_batch.push_back([](IWBZoneEvent &sink) { sink.on_disconnect_notify(); });
    } else if (m_answer == Answer::None) {
        // Refused adds nothing: the room's Connect event has already brought the member its code.
        m_batch.push_back(
            [](IWBZoneEvent &sink) { sink.on_connect_notify(ERR_CONNECT_INVALID, 0, 0, 0, 0); });
    }
    if (!m_batch.empty())
        m_endpoint->deliver(std::move(m_batch));
    if (m_hooks.ended)
        m_hooks.ended();
}

// Talks with the host until the member leaves (false) or the connection ends (true).
bool ServedRoom::converse(WireConnection &connection)
{
    Clock::time_point nextPing = Clock::now() + Wire::kPingPeriod;
    const std::string ping = frameOf(Wire::Frame::Ping);
    for (;;) {
        // POLLOUT is asked for only while bytes wait. A socket is writable most of the time, and
        // poll would return at once on every turn.
        pollfd polled[2] = {
            {m_wakeup.fd(), POLLIN, 0},
            {connection.fd(), short(POLLIN | (connection.waitingBytes() ? POLLOUT : 0)), 0}};
        // A ping already due gives a negative time, which poll takes as no timeout at all, hence
        // the max with 0.
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - Clock::now());
        ::poll(polled, 2, int(std::max<int64_t>(0, wait.count())));
        // Cleared before the flags are read: a wake that comes in between stays pending for the
        // next poll, where the other order could swallow it.
        if (polled[0].revents)
            m_wakeup.clear();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return false;
            if (m_lost)
                return true; // more waited to be sent than the host took
        }
        if (polled[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const WireConnection::Read read =
                connection.read(256 * 1024, [this](uint8_t type, Wire::Reader &reader) {
                    return handle(type, reader);
                });
            // One read's events go as one batch, in order, and before its result is looked at, so
            // what came just before the connection ended is still heard.
            if (!m_batch.empty()) {
                m_endpoint->deliver(std::move(m_batch));
                m_batch.clear();
            }
            if (read != WireConnection::Read::Open)
                return true;
        }
        if (!connection.flush())
            return true;
        const Clock::time_point now = Clock::now();
        // Silence is looked at once a ping, so a quiet host is given up after six to about seven
        // seconds.
        if (now >= nextPing) {
            if (now - connection.heard > Wire::kSilence)
                return true;
            connection.send(ping, SIZE_MAX);
            nextPing = now + Wire::kPingPeriod;
        }
    }
}

bool ServedRoom::handle(uint8_t type, Wire::Reader &reader)
{
    using Frame = Wire::Frame;
    // The first frame has to be a matching hello. A later one falls to the default below and is
    // refused.
    if (!m_greeted) {
        m_greeted = Frame(type) == Frame::Hello && Wire::readHello(reader);
        return m_greeted;
    }
    switch (Frame(type)) {
    case Frame::Ping:
        return reader.complete();
    case Frame::Joined: {
        const UserInfo self = reader.user();
        const uint32_t maxStage = reader.u32();
        // Kept as an int, a larger count would turn negative, which stateChangeRefusal() takes as
        // no limit.
        if (!reader.complete() || self.uid != m_uid || maxStage > 0x7FFFFFFF)
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_joined)
                return false;
            // The member's own record is in place before m_joined is set, since the rule checks
            // look it up.
            m_users.set(self);
            m_maxStageCount = int(maxStage);
            m_joined = true;
        }
        // Called after the lock is released: a hook that sends would lock m_mutex again, and
        // std::mutex isn't recursive.
        if (m_hooks.joined)
            m_hooks.joined();
        return true;
    }
    case Frame::Stream: {
        const uint32_t uid = reader.u32();
        Wire::Picture picture;
        if (!Wire::readPicture(reader, picture) || !reader.complete())
            return false;
        // Takes effect at once, while events of the same read wait for their batch.
        m_endpoint->setRemoteStream(uid, picture.stream, picture.on, picture.width,
                                    picture.height);
        return true;
    }
    case Frame::Event: {
        Wire::DecodedEvent event;
        if (!Wire::decodeEvent(reader, event))
            return false;
        // Comes before the move that empties the event. A sink that asks for users() while hearing
        // this event finds it counted already, perhaps with later ones.
        keep(event);
        m_batch.push_back(
            [event = std::move(event)](IWBZoneEvent &sink) { Wire::deliverEvent(event, sink); });
        return true;
    }
    default:
        return false;
    }
}

// The records reads and rules answer from, kept as the room's events arrive.
void ServedRoom::keep(const Wire::DecodedEvent &event)
{
    using Event = Wire::Event;
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (event.kind) {
    case Event::Connect:
        m_answer = event.n[0] == 0 ? Answer::Taken : Answer::Refused;
        if (event.n[0] != 0) {
            m_joined = false;
            m_users.clear();
        } else {
            // The room's bits are the second byte of the mode word: 0x0305 gives 3.
            m_roomBits = uint8_t(event.n[2] >> 8);
        }
        break;
    case Event::RoomState:
        m_roomBits = uint8_t(event.n[1] >> 8);
        break;
    case Event::AddUser:
        // The member's own record came with Joined and isn't replaced or removed by these events;
        // without it chat and state changes would be refused.
        if (event.user.uid != m_uid)
            m_users.set(event.user);
        break;
    case Event::DelUser:
        if (event.user.uid != m_uid)
            m_users.take(event.user.uid);
        break;
    // The kept bits follow this event; a UserBit event is passed to the sink but leaves the
    // records alone.
    case Event::UserState:
        m_users.setState(event.n[0], event.n[1]);
        break;
    case Event::Kickout:
        // The room lets a kicked member go once it has heard of it.
        if (event.n[0] == m_uid) {
            // Operations are refused from now on, though the loop reads on until the connection
            // ends.
            m_joined = false;
            m_users.clear();
        }
        break;
    default:
        break;
    }
}

bool ServedRoom::user(uint32_t uid, UserInfo &out) const
{
    return m_users.user(uid, out);
}

bool ServedRoom::userState(uint32_t uid, uint32_t &state) const
{
    return m_users.userState(uid, state);
}

std::vector<UserInfo> ServedRoom::users() const
{
    return m_users.users();
}

int ServedRoom::maxStageCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxStageCount;
}

// A result of 0 doesn't say that the host has received or accepted the operation.
int ServedRoom::send(const std::string &frame)
{
    std::shared_ptr<WireConnection> connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_joined || !m_connection || m_lost)
            return ERR_CONNECT_INVALID;
        connection = m_connection;
        // With bytes already waiting the loop polls for POLLOUT and needs no wake; with none it
        // could sleep until the next ping.
        const bool idle = connection->waitingBytes() == 0;
        // Past kOutgoingBytes the connection counts as lost: the wake below lets converse() see
        // m_lost and end it.
        if (!connection->send(frame, kOutgoingBytes))
            m_lost = true;
        else if (!idle)
            return 0;
    }
    m_wakeup.wake();
    return 0;
}

int ServedRoom::sendMessage(uint32_t dst, uint16_t priority, const std::string &data, bool chat)
{
    if (data.size() > kMaxMessageBytes)
        return ERR_INVALID_PARAM;
    if (chat) {
        UserInfo self;
        // Held for this block only, because send() takes the same mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_joined || !m_users.user(m_uid, self))
            return ERR_CONNECT_INVALID;
        if (const uint32_t refusal = chatRefusal(self, m_roomBits))
            return int(refusal);
    }
    return send(frameOf(Wire::Frame::Message, [&](Wire::Writer &w) {
        w.u32(dst).u16(priority).u8(chat ? 1 : 0).bytes(data);
    }));
}

int ServedRoom::stateOp(int32_t operation, uint32_t uid, uint32_t value)
{
    int refusal = 0;
    bool told = false;
    {
        UserInfo self;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_joined || !m_users.user(m_uid, self))
            return ERR_CONNECT_INVALID;
        // With a limit of 4, three on stage and a request to put everyone (uid 0) there while two
        // are not, 3 + 2 exceeds 4 and the change is refused.
        refusal = stateChangeRefusal(
            self, operation, uid, value, m_maxStageCount,
            [this](const auto &visit) { m_users.forEachState(visit); });
        told = refusal != 0;
        const bool userOp =
            operation == STATE_OP_SET_USER_BITS || operation == STATE_OP_CLEAR_USER_BITS;
        // These are only returned, not told as an error, and come after the rules: a student
        // naming an unknown uid gets ERR_FORBIDDEN_REQUEST. A uid of 0 needs no record.
        if (!refusal && ((userOp && uid != 0 && !m_users.contains(uid)) ||
                         operation < STATE_OP_ROOM_STATE || operation > STATE_OP_CLEAR_ROOM_BITS))
            refusal = ERR_INVALID_PARAM;
    }
    // As the room does, a refused change is also told as an error.
    if (told) {
        const uint32_t code = uint32_t(refusal);
        m_endpoint->deliver({[code](IWBZoneEvent &sink) { sink.on_error(code); }});
    }
    if (refusal)
        return refusal;
    return send(frameOf(Wire::Frame::StateOp,
                        [&](Wire::Writer &w) { w.u32(uint32_t(operation)).u32(uid).u32(value); }));
}

// An empty value is allowed. The bound leaves 64 bytes of the frame free, and 9 are used: type,
// key and length.
int ServedRoom::kvSet(uint32_t key, const std::string &data)
{
    if (data.size() > Wire::kMaxDataBytes)
        return ERR_INVALID_PARAM;
    return send(frameOf(Wire::Frame::KvSet, [&](Wire::Writer &w) { w.u32(key).bytes(data); }));
}

int ServedRoom::kvDelete(uint32_t key)
{
    return send(frameOf(Wire::Frame::KvDelete, [&](Wire::Writer &w) { w.u32(key); }));
}

// Unlike a key's value, graph data may not be empty.
int ServedRoom::graph(bool reliable, const std::string &data)
{
    if (data.empty() || data.size() > Wire::kMaxDataBytes)
        return ERR_INVALID_PARAM;
    return send(
        frameOf(Wire::Frame::Graph, [&](Wire::Writer &w) { w.u8(reliable ? 1 : 0).bytes(data); }));
}

// The ids themselves arrive later in an AtomicId event. A count of 70000 is refused for type 0,
// whose ids end at 65535, but passes for type 1.
int ServedRoom::atomicId(uint8_t type, uint32_t count)
{
    if (!joined())
        return ERR_CONNECT_INVALID;
    if (const uint32_t refusal = atomicIdRefusal(type, count))
        return int(refusal);
    return send(frameOf(Wire::Frame::AtomicId, [&](Wire::Writer &w) { w.u8(type).u32(count); }));
}

// Before the join this has no effect, and nothing is kept to send later.
void ServedRoom::publish(uint8_t stream, bool on, uint32_t width, uint32_t height)
{
    send(frameOf(Wire::Frame::Publish,
                 [&](Wire::Writer &w) { w.picture(stream, on, width, height); }));
}

} // namespace Internal
} // namespace Zontra
