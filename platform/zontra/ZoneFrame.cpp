/*
 * Puts an application into a room, in this process or served by a room host, or plays a recording,
 * with made-up devices and synthetic video. Calls copy the current Membership under m_mutex and
 * then ask the room without that lock; an open replay answers the user queries instead. Events
 * come back through a FrameEndpoint and the dispatcher to the registered sink. Every join carries
 * a serial that connect_room and leave_room raise, so that late results of an earlier join are
 * told apart. The camera and screen flags meet in updateCamera, which drives the VideoPump.
 */
#include "ZoneFrame.h"

#include "Faults.h"
#include "IEndpointDevEventCB.h"
#include "IWBZoneEvent.h"
#include "ReplayPlayer.h"
#include "ServedRoom.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Zontra {
namespace Internal {

namespace {

constexpr uint32_t kReplayUid = 88888888;
constexpr size_t kNameBufferSize = 128;
// Stands for the volume when no device is there; the setters cap volumes at 255, so they cannot
// store this value.
constexpr uint32_t kNoVolume = 0xFFFFFFFF;
// In the order of the device kinds used throughout: 0 is the microphone, 1 the speaker, 2 the
// camera.
const char *const kDeviceKindNames[] = {"mic", "speaker", "camera"};

// Capture and send sizes come in multiples of 4.
bool validSize(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width % 4 == 0 && height % 4 == 0;
}

} // namespace

// The frame's place in a room. Detached when the frame leaves, so that late events of
// the room go nowhere, also those already queued for the sinks.
class FrameEndpoint : public Endpoint, public std::enable_shared_from_this<FrameEndpoint>
{
public:
    // The frame is borrowed, not owned. Calls into it are made under m_mutex, so once detach() has
    // returned none is still under way.
    explicit FrameEndpoint(ZoneFrame *frame) : m_frame(frame) {}

    void deliver(std::vector<RoomTask> batch) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_frame)
            return;
        // Every queued task holds the endpoint, which therefore outlives the room's own use of it,
        // and looks at m_attached just before it runs.
        const std::shared_ptr<FrameEndpoint> self = shared_from_this();
        for (RoomTask &task : batch) {
            task = [self, task = std::move(task)](IWBZoneEvent &sink) {
                if (self->m_attached)
                    task(sink);
            };
        }
        m_frame->postRoomTasks(std::move(batch));
    }

    void
    setRemoteStream(uint32_t uid, uint8_t stream, bool on, uint32_t width, uint32_t height) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frame)
            m_frame->setRemoteStream(uid, stream, on, width, height);
    }

    void detach()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frame = nullptr;
        m_attached = false;
    }

private:
    std::mutex m_mutex;
    ZoneFrame *m_frame;
    // Atomic because queued tasks read it without m_mutex. Were the lock held while a task calls
    // the sink, a sink that calls leave_room would lock it a second time in detach().
    std::atomic<bool> m_attached{true};
};

ZoneFrame::ZoneFrame()
{
    m_devices[0].names = {"Built-in Microphone", "USB Microphone"};
    m_devices[1].names = {"Built-in Speakers", "USB Headphones"};
    m_devices[2].names = {"Integrated Camera", "USB Camera"};
}

// The order matters: shutdown() leaves the room and clears the sinks, so that tasks still queued
// find none, and the dispatcher stops while the members that its tasks reach through a plain this
// still exist.
ZoneFrame::~ZoneFrame()
{
    shutdown();
    m_dispatcher.stop();
}

void ZoneFrame::set_data_dir(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dataDir = path;
}

// Only the room sink is required. Without a device sink postDeviceTask() posts nothing, and
// without a callback log() is silent.
int ZoneFrame::register_event(IWBZoneEvent *room_sink,
                              LogCallback log,
                              IEndpointDevEventCB *device_sink,
                              int /*version*/)
{
    if (!room_sink)
        return ERR_INVALID_PARAM;
    m_roomSink = room_sink;
    m_deviceSink = device_sink;
    m_log = log;
    this->log(1, "sinks registered");
    return 0;
}

void ZoneFrame::shutdown()
{
    leave_room();
    m_video.stopAll();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // stopAll() changes the pump alone. With these flags left on, the next updateCamera()
        // would start the pictures again.
        m_preview = m_capture = m_sendingCamera = false;
        m_sendingScreen = m_screenCapture = false;
    }
    // Callbacks still queued may run until the frame is destroyed; they reach no sink.
    m_roomSink = nullptr;
    m_deviceSink = nullptr;
    m_log = nullptr;
}

void ZoneFrame::log(int level, const std::string &text) const
{
    // Loaded once, so that the pointer tested is the pointer called even when shutdown() clears it
    // in between. The frame's methods log without holding m_mutex, so the callback may call back
    // into the frame.
    if (LogCallback callback = m_log.load())
        callback(level, text.c_str());
}

// The caller holds m_mutex. A kind outside 0 to 2 gets the microphone list instead of an index
// past the array.
ZoneFrame::DeviceList &ZoneFrame::devices(int kind)
{
    return m_devices[kind < 0 || kind > 2 ? 0 : kind];
}

int ZoneFrame::deviceCount(int kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(devices(kind).names.size());
}

// The buffer must hold kNameBufferSize bytes: all of them are written, the name first and zeros
// after it, so the text always ends in a zero.
int ZoneFrame::deviceName(int kind, int index, char *buffer)
{
    if (!buffer)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceList &list = devices(kind);
    // Index -1 asks for the default device. Any lower index turns into a huge number here and is
    // refused below, as is the default of an empty list.
    const size_t at = index == -1 ? list.defaultIndex : size_t(index);
    if (index < -1 || at >= list.names.size())
        return ERR_INVALID_PARAM;
    const std::string &name = list.names[at];
    // A long name is cut on a character boundary, so that the buffer stays UTF-8.
    size_t length = std::min(name.size(), kNameBufferSize - 1);
    // A byte of the form 10xxxxxx continues a character. If position 127 holds the second byte of
    // a two-byte character, the length steps back to 126, where that character starts, and the
    // character is left out whole.
    while (length < name.size() && length > 0 && (uint8_t(name[length]) & 0xC0) == 0x80)
        --length;
    std::memset(buffer, 0, kNameBufferSize);
    std::memcpy(buffer, name.data(), length);
    return 0;
}

// The name is taken by its length and needs no terminating zero. The call is recorded even when no
// device has that name; the selection then stays as it was.
void ZoneFrame::selectDevice(int kind, const char *name, uint32_t length)
{
    if (!name)
        return;
    const std::string wanted(name, length);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceCalls.push_back(std::string("select_") +
                            kDeviceKindNames[kind < 0 || kind > 2 ? 0 : kind] + " " + wanted);
    DeviceList &list = devices(kind);
    for (size_t i = 0; i < list.names.size(); ++i) {
        if (list.names[i] == wanted)
            list.selected = i;
    }
}

int ZoneFrame::get_mic_count()
{
    return deviceCount(0);
}

int ZoneFrame::get_mic_name(int index, char *buffer)
{
    return deviceName(0, index, buffer);
}

void ZoneFrame::select_mic(const char *name, uint32_t length)
{
    selectDevice(0, name, length);
}

int ZoneFrame::get_speaker_count()
{
    return deviceCount(1);
}

int ZoneFrame::get_speaker_name(int index, char *buffer)
{
    return deviceName(1, index, buffer);
}

void ZoneFrame::select_speaker(const char *name, uint32_t length)
{
    selectDevice(1, name, length);
}

int ZoneFrame::get_camera_count()
{
    return deviceCount(2);
}

int ZoneFrame::get_camera_name(int index, char *buffer)
{
    return deviceName(2, index, buffer);
}

void ZoneFrame::select_camera(const char *name, uint32_t length)
{
    selectDevice(2, name, length);
}

// A sine over the steady clock, between 5 and 95, with a swing of about 2.1 seconds. The seed
// shifts the phase, so that several members do not move in step.
uint32_t ZoneFrame::level(uint32_t seed) const
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return uint32_t(50 + 45 * std::sin(seconds * 3.0 + seed));
}

uint32_t ZoneFrame::get_mic_level()
{
    return get_mic_count() > 0 ? level(1) : 0;
}

uint32_t ZoneFrame::get_speaker_level()
{
    return get_speaker_count() > 0 ? level(2) : 0;
}

uint32_t ZoneFrame::get_user_audio_level(uint32_t uid)
{
    // Polled for every seat several times a second: the state alone, not the whole record.
    uint32_t state = 0;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The replay is asked under the lock because the frame is its sole owner, and leave_room()
        // may take it away and destroy it. A room is kept alive by the shared pointer in the
        // Membership copy, so it is asked after the lock is released.
        if (m_replay) {
            if (uid == m_replayUser.uid) {
                state = m_replayUser.state;
                known = true;
            } else {
                known = m_replay->userState(uid, state);
            }
            return known && (state & USER_MIC) ? level(uid) : 0;
        }
    }
    const Membership member = membership();
    if (member.room)
        known = member.room->userState(uid, state);
    return known && (state & USER_MIC) ? level(uid) : 0;
}

uint32_t ZoneFrame::get_mic_volume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices[0].names.empty() ? kNoVolume : m_devices[0].volume;
}

uint32_t ZoneFrame::get_speaker_volume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices[1].names.empty() ? kNoVolume : m_devices[1].volume;
}

void ZoneFrame::set_mic_volume(uint32_t volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceCalls.push_back("set_mic_volume " + std::to_string(volume));
    // The recorded call keeps the value as given: 300 is recorded as 300 and stored as 255.
    m_devices[0].volume = std::min<uint32_t>(volume, 255);
}

void ZoneFrame::set_speaker_volume(uint32_t volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceCalls.push_back("set_speaker_volume " + std::to_string(volume));
    m_devices[1].volume = std::min<uint32_t>(volume, 255);
}

// A return of 0 says that the join has begun, not that the frame is in the room. The uid and the
// room must not be 0, and the frame must have no join under way, no room and no open replay.
int ZoneFrame::connect_room(const ConnectRoomInfo &info)
{
    if (info.uid == 0 || info.room_id == 0)
        return ERR_INVALID_PARAM;
    // The room data of a room that a room host serves names the host and the member's ticket.
    ServedRoom::Address address;
    const bool served = servedRoomAddress(info.room_data, address.host, address.port);
    auto endpoint = std::make_shared<FrameEndpoint>(this);
    uint64_t serial = 0;
    uint32_t fault = 0;
    bool failing = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connecting || m_member.room || m_replay)
            return ERR_REPEAT_CONNECT;
        m_connecting = true;
        // Marks this join. If it gets 5 and leave_room() then raises the counter to 6, the join
        // still on its way finds 5 outdated and undoes itself.
        serial = ++m_connectSerial;
        m_courseId = info.course_id;
        m_roomId = info.room_id;
        failing = takeFault(Test::ConnectRoom, fault);
        // Made under the lock: the room may take the join before this returns.
        if (served && !failing)
            m_joining = Membership{joinServed(info, endpoint, serial), endpoint, info.uid, serial};
    }
    log(1, "connect_room uid=" + std::to_string(info.uid) +
               " room=" + std::to_string(info.room_id) +
               (served ? " served by " + address.host + ':' + std::to_string(address.port)
                       : std::string()));
    if (served && !failing)
        return 0;
    // A served join with a fault pending comes here too, so that the fault is reported like a
    // failed join. The request is copied into the task, since the caller's info may be gone by the
    // time it runs.
    m_dispatcher.post([this, endpoint, request = info, serial, fault] {
        joinInProcess(request, endpoint, serial, fault);
    });
    return 0;
}

// Runs as a dispatcher task. A successful join makes the frame a member; a failed one is told to
// the sink; one that leave_room() overtook is taken back without a word.
void ZoneFrame::joinInProcess(const ConnectRoomInfo &request,
                              const std::shared_ptr<FrameEndpoint> &endpoint,
                              uint64_t serial,
                              uint32_t fault)
{
    RoomService &service = RoomService::instance();
    const UserInfo user = service.profile(request.room_id, request.uid, request.nick_name,
                                          roleFromRoomData(request.room_data));
    std::shared_ptr<Room> room = service.room(request.room_id);
    // Joins without holding m_mutex, so leave_room() can come in between; the serial is compared
    // afterwards for that reason.
    const uint32_t result = fault ? fault : room->join(user, endpoint);
    bool stale = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A leave_room that came while joining: the join is undone below.
        stale = !m_connecting || serial != m_connectSerial;
        if (!stale) {
            // Cleared before the sink hears of a failure, so that it may call connect_room() again
            // from that very callback.
            m_connecting = false;
            if (result == 0)
                m_member = Membership{std::make_shared<LocalRoom>(room, request.uid, endpoint),
                                      endpoint, request.uid, serial};
        }
    }
    if (result == 0 && !stale)
        return;
    // Detached before leaving, so that events of the departure do not reach the sink. A failure is
    // posted straight to the dispatcher below, because a detached endpoint drops what it is given.
    endpoint->detach();
    if (result == 0) {
        room->leave(request.uid, endpoint.get());
        return;
    }
    if (!stale)
        postRoomTasks(
            {[result](IWBZoneEvent &sink) { sink.on_connect_notify(result, 0, 0, 0, 0); }});
}

// Called with the frame's lock held.
std::shared_ptr<RoomAccess> ZoneFrame::joinServed(const ConnectRoomInfo &request,
                                                  const std::shared_ptr<FrameEndpoint> &endpoint,
                                                  uint64_t serial)
{
    ServedRoom::Address address;
    servedRoomAddress(request.room_data, address.host, address.port);
    // The hooks lock m_mutex, which is held here, so they must not be called on this thread during
    // construction. On another thread they wait until connect_room() has filled in m_joining.
    ServedRoom::Hooks hooks;
    // The room took the join: from now on the frame is in it.
    hooks.joined = [this, serial] {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The answer may come after leave_room(), or even after a newer connect_room(); in both
        // cases the serial no longer fits and the frame's state is left alone.
        if (!m_connecting || serial != m_connectSerial || m_joining.serial != serial)
            return;
        // The serial moves along with the membership, which is how the ended hook finds it later.
        m_member = m_joining;
        m_joining = Membership();
        m_connecting = false;
    };
    // Lost or refused: the frame is in no room. The link goes on another thread than its own.
    hooks.ended = [this, serial] {
        std::shared_ptr<RoomAccess> ended;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The link can end before the room took the join or at any time after it, so both
            // places are searched. Comparing serials keeps the end of an old link from dropping a
            // newer room.
            if (m_joining.serial == serial && m_joining.room) {
                ended = std::move(m_joining.room);
                m_joining = Membership();
                m_connecting = false;
            } else if (m_member.serial == serial && m_member.room) {
                ended = std::move(m_member.room);
                m_member = Membership();
            }
        }
        // Moved, not copied: the task that the dispatcher drops at once may hold the last one.
        if (ended)
            m_dispatcher.post([ended = std::move(ended)] {});
    };
    return std::make_shared<ServedRoom>(address, request.room_id, request.uid,
                                        roomDataString(request.room_data, "room_token"),
                                        request.nick_name, endpoint, std::move(hooks));
}

// The frame owns the player; the returned pointer is good until leave_room(), which destroys it.
// The result is null when a join, a room or another replay is in the way, or when the path holds
// no recording.
IReplayPlayer *ZoneFrame::open_replay(const ConnectRoomInfo &info)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connecting || m_member.room || m_replay)
            return nullptr;
    }
    auto player =
        ReplayPlayer::open(info.replay_path, info.room_id, [this](std::vector<RoomTask> batch) {
            postRoomTasks(std::move(batch));
        });
    if (!player) {
        log(3, "open_replay: not a recording: " + info.replay_path);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replayUser = UserInfo();
    // The uid must not stay 0, since get_user_map() takes a uid of 0 to mean that no replay is
    // open.
    m_replayUser.uid = info.uid ? info.uid : kReplayUid;
    m_replayUser.role = ROLE_STUDENT;
    m_replayUser.name = info.nick_name;
    m_courseId = info.course_id;
    m_roomId = info.room_id;
    m_replay = std::move(player);
    return m_replay.get();
}

// Ends whatever is going on: a membership, a join under way or a replay. All of it is taken out of
// the members under the lock and torn down after it is released, so that no thread is joined and
// no room called while m_mutex is held. With nothing open, the call does no harm.
void ZoneFrame::leave_room()
{
    Membership member;
    Membership joining;
    std::unique_ptr<ReplayPlayer> replay;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        member = std::move(m_member);
        // Moving empties the pointers but merely copies the uid and the serial; a fresh value
        // resets those too.
        m_member = Membership();
        joining = std::move(m_joining);
        m_joining = Membership();
        m_connecting = false;
        ++m_connectSerial;
        replay = std::move(m_replay);
        m_sendingCamera = m_sendingScreen = false;
    }
    replay.reset(); // joins the playback thread
    // Drops the other members' pictures along with the local ones. updateCamera() then turns the
    // camera back on when a preview or a capture still wants it.
    m_video.stopAll();
    updateCamera();
    if (joining.room) {
        joining.endpoint->detach();
        joining.room->leave();
    }
    if (!member.room)
        return;
    // Detached first, so that what the room sends because of this departure does not reach the
    // sink.
    member.endpoint->detach();
    member.room->leave();
    log(1, "leave_room room=" + std::to_string(member.room->roomId()));
}

std::string ZoneFrame::get_course_id()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_courseId;
}

uint32_t ZoneFrame::get_room_id()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // 0 while a join is still under way, although m_roomId is already set then.
    return m_member.room || m_replay ? m_roomId : 0;
}

// The copy holds a reference to the room, so a caller can go on using it without m_mutex even if
// leave_room() runs meanwhile. A replay is not a membership, so callers that serve both look at
// m_replay first.
ZoneFrame::Membership ZoneFrame::membership() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_member;
}

int ZoneFrame::get_local_user(UserInfo &user)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_replay) {
            user = m_replayUser;
            return 0;
        }
    }
    const Membership member = membership();
    if (!member.room)
        return ERR_CONNECT_INVALID;
    // The record is fetched from the room at each call rather than kept here, so the state bits
    // are the room's own.
    return member.room->user(member.uid, user) ? 0 : int(ERR_CONNECT_INVALID);
}

// The error tells the cases apart: ERR_CONNECT_INVALID when the frame is in no room,
// ERR_INVALID_PARAM when nobody there has that uid.
int ZoneFrame::get_user(uint32_t uid, UserInfo &user)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_replay) {
            if (uid == m_replayUser.uid) {
                user = m_replayUser;
                return 0;
            }
            return m_replay->user(uid, user) ? 0 : int(ERR_INVALID_PARAM);
        }
    }
    const Membership member = membership();
    if (!member.room)
        return ERR_CONNECT_INVALID;
    return member.room->user(uid, user) ? 0 : int(ERR_INVALID_PARAM);
}

// Gives the other members, without the local user. The caller's map is left untouched when the
// call fails.
int ZoneFrame::get_user_map(std::map<uint32_t, UserInfo> &users)
{
    std::vector<UserInfo> list;
    uint32_t self = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_replay) {
            list = m_replay->users();
            self = m_replayUser.uid;
        }
    }
    // Still 0 means that no replay is open. A member's own uid cannot be 0, because connect_room()
    // refuses it.
    if (!self) {
        const Membership member = membership();
        if (!member.room)
            return ERR_CONNECT_INVALID;
        list = member.room->users();
        self = member.uid;
    }
    users.clear();
    for (const UserInfo &user : list) {
        if (user.uid != self)
            users[user.uid] = user;
    }
    return 0;
}

int ZoneFrame::get_user_list(std::list<uint32_t> &uids)
{
    std::map<uint32_t, UserInfo> others;
    UserInfo self;
    if (get_user_map(others) != 0 || get_local_user(self) != 0)
        return ERR_CONNECT_INVALID;
    // The local user goes in through the map, which keeps the list in rising order without
    // duplicates: others 3 and 9 with self 5 give 3, 5, 9.
    others[self.uid] = self;
    uids.clear();
    for (const auto &entry : others)
        uids.push_back(entry.first);
    return 0;
}

// The four audio calls leave just a log line. The levels reported elsewhere depend on the USER_MIC
// bit and the clock, not on these calls.
void ZoneFrame::open_local_audio()
{
    log(1, "open_local_audio");
}

void ZoneFrame::close_local_audio()
{
    log(1, "close_local_audio");
}

void ZoneFrame::open_remote_audio(uint32_t uid)
{
    log(1, "open_remote_audio uid=" + std::to_string(uid));
}

void ZoneFrame::close_remote_audio(uint32_t uid)
{
    log(1, "close_remote_audio uid=" + std::to_string(uid));
}

int ZoneFrame::sendMessage(
    uint32_t dst_uid, uint16_t priority, const char *data, uint32_t length, bool chat)
{
    const Membership member = membership();
    if (!member.room)
        return ERR_CONNECT_INVALID;
    // Null data with length 0 is allowed and goes out as an empty message. The length decides what
    // is copied, so the data may contain zero bytes.
    if (!data && length)
        return ERR_INVALID_PARAM;
    uint32_t fault = 0;
    // Tested after the membership and the arguments, so a pending fault is not used up by a call
    // that fails anyway.
    if (takeFault(chat ? Test::SendChatMessage : Test::SendCtrlMessage, fault))
        return int(fault);
    return member.room->sendMessage(dst_uid, priority, std::string(data ? data : "", length), chat);
}

int ZoneFrame::send_ctrl_message(uint32_t dst_uid,
                                 uint16_t priority,
                                 const char *data,
                                 uint32_t length)
{
    return sendMessage(dst_uid, priority, data, length, false);
}

int ZoneFrame::send_chat_message(uint32_t dst_uid,
                                 uint16_t priority,
                                 const char *data,
                                 uint32_t length)
{
    return sendMessage(dst_uid, priority, data, length, true);
}

int ZoneFrame::state_op(int32_t operation, uint32_t uid, uint32_t value)
{
    const Membership member = membership();
    if (!member.room)
        return ERR_CONNECT_INVALID;
    return member.room->stateOp(operation, uid, value);
}

int ZoneFrame::send_graph_data(uint8_t reliable, const char *data, uint32_t length)
{
    const Membership member = membership();
    if (!member.room)
        return ERR_CONNECT_INVALID;
    // Unlike a message, graph data must not be empty.
    if (!data || !length)
        return ERR_INVALID_PARAM;
    return member.room->graph(reliable != 0, std::string(data, length));
}

void ZoneFrame::pre_open_camera()
{
    log(1, "pre_open_camera");
    recordDeviceCall("pre_open_camera");
}

// Every change to the flags or sizes is followed by a call to this, with m_mutex released because
// it is locked again here.
void ZoneFrame::updateCamera()
{
    bool camera = false;
    bool screen = false;
    uint32_t width = 0, height = 0, screenWidth = 0, screenHeight = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Any of the three uses keeps the camera on, so stopping the preview does not darken a
        // camera that is being sent. The screen needs both sending and capture, which may start in
        // either order.
        camera = m_preview || m_capture || m_sendingCamera;
        screen = m_sendingScreen && m_screenCapture;
        width = m_captureWidth;
        height = m_captureHeight;
        screenWidth = m_screenWidth;
        screenHeight = m_screenHeight;
    }
    m_video.setLocalStream(0, camera, width, height);
    m_video.setLocalStream(1, screen, screenWidth, screenHeight);
}

// Stream 0 is the camera and stream 1 the screen. A fault is both returned and sent to the sink,
// and leaves the flags as they were.
int ZoneFrame::start_video_record(uint8_t stream)
{
    if (stream > 1)
        return ERR_INVALID_PARAM;
    uint32_t fault = 0;
    if (takeFault(Test::StartVideoRecord, fault)) {
        postRoomTasks({[stream, fault](IWBZoneEvent &sink) {
            sink.on_vch_start_record(stream, int(fault));
        }});
        return int(fault);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (stream == 0 ? m_sendingCamera : m_sendingScreen) = true;
    }
    updateCamera();
    // Does nothing outside a room, while the flag set above turns on the local camera picture all
    // the same.
    publish(stream, true);
    postRoomTasks({[stream](IWBZoneEvent &sink) { sink.on_vch_start_record(stream, 0); }});
    return 0;
}

void ZoneFrame::stop_video_record(uint8_t stream)
{
    if (stream > 1)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (stream == 0 ? m_sendingCamera : m_sendingScreen) = false;
    }
    // The camera picture goes on for the local filters when a preview or a capture still wants it;
    // publish() tells the room that sending has ended.
    updateCamera();
    publish(stream, false);
    postRoomTasks({[stream](IWBZoneEvent &sink) { sink.on_vch_stop_record(stream); }});
}

// Others see the camera at 320x240 and the screen at the size being captured.
void ZoneFrame::publish(uint8_t stream, bool on)
{
    const Membership member = membership();
    if (!member.room)
        return;
    uint32_t width = 320, height = 240;
    if (stream == 1) {
        // Locked only now because membership() takes the same lock, which is not recursive.
        std::lock_guard<std::mutex> lock(m_mutex);
        width = m_screenWidth;
        height = m_screenHeight;
    }
    member.room->publish(stream, on, width, height);
}

int ZoneFrame::start_local_preview()
{
    // Recorded before the checks, so that attempts that fail show up in deviceCalls() as well.
    recordDeviceCall("start_local_preview");
    if (get_camera_count() <= 0)
        return ERR_INVALID_PARAM;
    uint32_t fault = 0;
    if (takeFault(Test::StartLocalPreview, fault))
        return int(fault);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_preview = true;
    }
    updateCamera();
    return 0;
}

void ZoneFrame::stop_local_preview()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Appended directly: recordDeviceCall() would lock m_mutex a second time.
        m_deviceCalls.push_back("stop_local_preview");
        m_preview = false;
    }
    updateCamera();
}

int ZoneFrame::start_video_capture(const int32_t rect[4])
{
    if (get_camera_count() <= 0)
        return ERR_INVALID_PARAM;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_capture = true;
        // Width and height are the last two numbers of the rectangle. Without a rectangle, or with
        // a size that is not positive, the capture starts at the size set before.
        if (rect && rect[2] > 0 && rect[3] > 0) {
            m_captureWidth = uint32_t(rect[2]);
            m_captureHeight = uint32_t(rect[3]);
        }
    }
    updateCamera();
    return 0;
}

void ZoneFrame::set_video_resolution(const int32_t rect[4])
{
    // Other sizes are ignored without an error: 640x360 is taken, while 642x360 leaves the old
    // size because 642 is no multiple of 4.
    if (!rect || !validSize(rect[2], rect[3]))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_captureWidth = uint32_t(rect[2]);
        m_captureHeight = uint32_t(rect[3]);
    }
    updateCamera();
}

void ZoneFrame::stop_video_capture()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_capture = false;
    }
    updateCamera();
}

int ZoneFrame::start_screen_capture(const int32_t rect[4])
{
    if (!rect || !validSize(rect[2], rect[3]))
        return ERR_INVALID_PARAM;
    uint32_t fault = 0;
    if (takeFault(Test::StartScreenCapture, fault))
        return int(fault);
    bool sending = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenCapture = true;
        // The whole rectangle is kept for screenCapture(), while the pump and the room get just
        // the width and height.
        std::copy(rect, rect + 4, m_screenRect);
        m_screenWidth = uint32_t(rect[2]);
        m_screenHeight = uint32_t(rect[3]);
        sending = m_sendingScreen;
    }
    updateCamera();
    // The room was told a size when sending began. A capture that starts or changes after that has
    // to be published again, or the others would keep the old size.
    if (sending)
        publish(1, true);
    return 0;
}

void ZoneFrame::stop_screen_capture()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_sendingScreen stays as it is, so a later start_screen_capture() brings the picture
        // back and publishes it again.
        m_screenCapture = false;
    }
    updateCamera();
}

// The caller's array must hold 4 numbers; it is not written to when no capture runs.
bool ZoneFrame::screenCapture(int32_t rect[4]) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_screenCapture)
        return false;
    std::copy(m_screenRect, m_screenRect + 4, rect);
    return true;
}

// What others publish arrives by itself; playing only logs which picture is wanted.
void ZoneFrame::play_user_video(uint32_t uid, uint8_t stream)
{
    log(1, "play_user_video uid=" + std::to_string(uid) + " stream=" + std::to_string(stream));
}

void ZoneFrame::stop_user_video(uint32_t uid, uint8_t stream)
{
    log(1, "stop_user_video uid=" + std::to_string(uid) + " stream=" + std::to_string(stream));
}

// Called by the endpoint under its own lock. It goes straight to the pump, without m_mutex and
// without a detour over the dispatcher.
void ZoneFrame::setRemoteStream(
    uint32_t uid, uint8_t stream, bool on, uint32_t width, uint32_t height)
{
    m_video.setRemoteStream(uid, stream, on, width, height);
}

void ZoneFrame::reset_video_sender()
{
    log(1, "reset_video_sender");
}

void ZoneFrame::reset_video_receiver()
{
    log(1, "reset_video_receiver");
}

int ZoneFrame::start_mic_test(int loopback)
{
    recordDeviceCall("start_mic_test " + std::to_string(loopback));
    if (get_mic_count() <= 0)
        return ERR_INVALID_PARAM;
    uint32_t fault = 0;
    if (takeFault(Test::StartMicTest, fault))
        return int(fault);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_micTest = true;
    return 0;
}

int ZoneFrame::start_speaker_test(const char *sound_path)
{
    recordDeviceCall(std::string("start_speaker_test ") + (sound_path ? sound_path : ""));
    if (!sound_path || get_speaker_count() <= 0)
        return ERR_INVALID_PARAM;
    uint32_t fault = 0;
    if (takeFault(Test::StartSpeakerTest, fault))
        return int(fault);
    // Opening the file just shows that it can be read; nothing is played.
    FILE *file = std::fopen(sound_path, "rb");
    if (!file)
        return ERR_INVALID_PARAM;
    std::fclose(file);
    return 0;
}

void ZoneFrame::stop_mic_test()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceCalls.push_back("stop_mic_test");
    m_micTest = false;
}

void ZoneFrame::stop_speaker_test()
{
    recordDeviceCall("stop_speaker_test");
}

int ZoneFrame::kv_set(uint32_t key, const char *data, uint32_t length)
{
    const Membership member = membership();
    if (!member.room)
        return ERR_CONNECT_INVALID;
    // As with messages, null data is accepted when the length is 0 and passed on as an empty
    // value.
    if (!data && length)
        return ERR_INVALID_PARAM;
    uint32_t fault = 0;
    if (takeFault(Test::KvSet, fault))
        return int(fault);
    return member.room->kvSet(key, std::string(data ? data : "", length));
}

int ZoneFrame::kv_delete(uint32_t key)
{
    const Membership member = membership();
    if (!member.room)
        return ERR_CONNECT_INVALID;
    return member.room->kvDelete(key);
}

void ZoneFrame::add_local_video_filter(ILocalVideoFilter *filter)
{
    // The pump keeps the bare pointer, so the filter has to be removed before it is destroyed.
    m_video.addFilter(filter);
}

void ZoneFrame::remove_local_video_filter(ILocalVideoFilter *filter)
{
    // Waits for a delivery running on the pump's thread, so after the return the filter is not
    // called again. From within a filter's own callback it does not wait, as that thread already
    // holds the lock.
    m_video.removeFilter(filter);
}

void ZoneFrame::add_remote_video_filter(IRemoteVideoFilter *filter)
{
    m_video.addFilter(filter);
}

void ZoneFrame::remove_remote_video_filter(IRemoteVideoFilter *filter)
{
    m_video.removeFilter(filter);
}

void ZoneFrame::set_face_beauty(bool on)
{
    recordDeviceCall(std::string("set_face_beauty ") + (on ? "1" : "0"));
    log(1, std::string("set_face_beauty ") + (on ? "on" : "off"));
}

void ZoneFrame::set_mirror(bool on)
{
    recordDeviceCall(std::string("set_mirror ") + (on ? "1" : "0"));
    log(1, std::string("set_mirror ") + (on ? "on" : "off"));
}

int ZoneFrame::request_atomic_id(uint8_t type, uint32_t count)
{
    const Membership member = membership();
    if (!member.room)
        return ERR_CONNECT_INVALID;
    return member.room->atomicId(type, count);
}

int ZoneFrame::get_max_stage_count()
{
    const Membership member = membership();
    return member.room ? member.room->maxStageCount() : 0;
}

// Uses the sink pointer and the dispatcher but not m_mutex, so an endpoint may call it under its
// own lock. The whole batch is posted in one call.
void ZoneFrame::postRoomTasks(std::vector<RoomTask> batch)
{
    std::vector<Dispatcher::Task> tasks;
    tasks.reserve(batch.size());
    for (RoomTask &task : batch) {
        tasks.push_back([this, task = std::move(task)] {
            // Looked up when the task runs, not when it is queued, so that shutdown() also
            // silences what is still waiting.
            if (IWBZoneEvent *sink = m_roomSink.load())
                task(*sink);
        });
    }
    m_dispatcher.post(std::move(tasks));
}

bool ZoneFrame::postDeviceTask(std::function<void(IEndpointDevEventCB &)> task)
{
    if (!m_deviceSink.load())
        return false;
    // The sink may be cleared between the test above and this task's turn, so it is loaded again;
    // true therefore means queued, not delivered.
    m_dispatcher.post([this, task = std::move(task)] {
        if (IEndpointDevEventCB *sink = m_deviceSink.load())
            task(*sink);
    });
    return true;
}

// Names are unique within a kind, since selecting, removing and setting the default all find a
// device by its name. A name already known is refused and causes no event.
bool ZoneFrame::addDevice(int kind, const std::string &name)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DeviceList &list = devices(kind);
        for (const std::string &known : list.names) {
            if (known == name)
                return false;
        }
        list.names.push_back(name);
    }
    // Posted after the lock is released. The task carries its own copy of the name, so the text
    // the sink gets is valid during the callback even though the caller's string may be gone.
    postDeviceTask([name](IEndpointDevEventCB &sink) { sink.on_dev_added(name.c_str()); });
    return true;
}

// Both indexes point into the list, so they have to be moved along with the names when one of them
// goes.
bool ZoneFrame::removeDevice(int kind, const std::string &name)
{
    std::string newDefault;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DeviceList &list = devices(kind);
        const auto found = std::find(list.names.begin(), list.names.end(), name);
        if (found == list.names.end())
            return false;
        const size_t at = size_t(found - list.names.begin());
        const bool wasDefault = list.defaultIndex == at;
        list.names.erase(found);
        // The system falls back to its first device; a removed choice falls back to it.
        if (wasDefault)
            list.defaultIndex = 0;
        else if (list.defaultIndex > at)
            --list.defaultIndex;
        // Comes after the default was corrected, because a removed choice takes the new default.
        // With A, B, C, default 2 and selected 1, removing B leaves A, C; the default moves to 1,
        // and so does the choice, which is now C.
        if (list.selected == at)
            list.selected = list.defaultIndex;
        else if (list.selected > at)
            --list.selected;
        // When the last device went, both indexes may point at nothing; deviceName() and
        // selectedDevice() compare them with the size of the list.
        if (wasDefault && !list.names.empty())
            newDefault = list.names[list.defaultIndex];
    }
    postDeviceTask([name](IEndpointDevEventCB &sink) { sink.on_dev_removed(name.c_str()); });
    // A change of default is announced for microphones and speakers but not for cameras. An empty
    // name means that the default stayed or that no device is left.
    if (!newDefault.empty() && kind != 2) {
        const EndpointDevFlow flow = kind == 0 ? DEV_FLOW_CAPTURE : DEV_FLOW_RENDER;
        postDeviceTask([newDefault, flow](IEndpointDevEventCB &sink) {
            sink.on_default_device_changed(newDefault.c_str(), flow, DEV_ROLE_COMMUNICATIONS);
        });
    }
    return true;
}

// Changes the default alone: the selected device stays, and no event is posted.
bool ZoneFrame::setDefaultDevice(int kind, const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DeviceList &list = devices(kind);
    const auto found = std::find(list.names.begin(), list.names.end(), name);
    if (found == list.names.end())
        return false;
    list.defaultIndex = size_t(found - list.names.begin());
    return true;
}

std::string ZoneFrame::selectedDevice(int kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceList &list = devices(kind);
    // Empty when the list has no device left.
    return list.selected < list.names.size() ? list.names[list.selected] : std::string();
}

void ZoneFrame::recordDeviceCall(std::string call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceCalls.push_back(std::move(call));
}

// A copy in the order the calls were made, so the caller can go through it while other threads add
// more.
std::vector<std::string> ZoneFrame::deviceCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceCalls;
}

void ZoneFrame::clearDeviceCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceCalls.clear();
}

} // namespace Internal
} // namespace Zontra
