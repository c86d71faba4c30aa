/*
 * Lets a test script room members and steer the running frame. A Participant acts through a
 * RoomAccess, either in-process or over a socket, while its Recorder receives batches of room
 * tasks, runs them against its own callbacks and stores what they report as Event records for
 * later queries. The free functions go to RoomService to prepare or inspect rooms, or to the
 * current ZoneFrame, under frameMutex, to inject events and devices. Lookups made with find()
 * answer with an empty value when there is no room, and frame calls do nothing or report failure
 * when there is no frame.
 */
#include "ZontraTestControl.h"

#include "Faults.h"
#include "IWBZoneEvent.h"
#include "ReplayPlayer.h"
#include "Room.h"
#include "RoomAccess.h"
#include "ServedRoom.h"
#include "ZoneFrame.h"
#include "ZoneFrameRegistry.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace Zontra {
namespace Test {

using Internal::Room;
using Internal::RoomService;
using Internal::RoomTask;

namespace {

using Event = Participant::Event;

// Writes down every room event a scripted participant receives.
class Recorder : public IWBZoneEvent, public Internal::Endpoint
{
public:
    // Runs the whole batch under one lock, so a reader sees all of its events or none. The tasks
    // call back into the on_ methods, which therefore must not lock m_mutex again; a task that
    // called events() or count() on this recorder would deadlock.
    void deliver(std::vector<RoomTask> batch) override
    {
        // Batches that arrive while listening is off are dropped, not kept for later. The flag is
        // checked once per batch, so a batch already past this point is still recorded after
        // setListening(false).
        if (!m_listening)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (RoomTask &task : batch)
                task(*this);
        }
        // Notified after the lock is released, so a woken waiter does not run straight into a held
        // mutex.
        m_added.notify_all();
    }

    // Returns a copy made under the lock, which the caller may walk or change while new events
    // keep arriving.
    std::vector<Event> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_events.begin(), m_events.end()};
    }

    size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events.size();
    }

    // Compares against the events held now, not those added since the call: with 3 events stored,
    // waiting for 3 returns true at once and waiting for 4 needs one more. Returns false when the
    // timeout passes first.
    bool waitForCount(size_t count, std::chrono::milliseconds timeout) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_added.wait_for(lock, timeout, [&] { return m_events.size() >= count; });
    }

    // Waiters are not notified, because they wait only for the count to grow. After this their
    // target is counted from zero again.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

    void setListening(bool on) { m_listening = on; }

    void on_connect_notify(
        uint32_t result, uint8_t, uint32_t room, uint32_t mode, uint8_t state) override
    {
        // The three number fields are taken, so the state goes into the data as decimal text:
        // state 2 is stored as "2". The unnamed second argument is not recorded.
        add("connect_notify", result, room, mode, std::to_string(state));
    }
    void on_disconnect_notify() override { add("disconnect_notify"); }
    // Only the low 32 bits of the code survive; 0x100000001 is recorded as 1.
    void on_reconnect_notify(uint64_t code) override { add("reconnect_notify", uint32_t(code)); }
    void on_add_user(const UserInfo &u) override
    {
        add("add_user", u.uid, u.state, u.role, u.name);
    }
    void on_del_user(const UserInfo &u) override
    {
        add("del_user", u.uid, u.state, u.role, u.name);
    }
    void on_open_local_mic_notify() override { add("open_local_mic_notify"); }
    void on_close_local_mic_notify() override { add("close_local_mic_notify"); }
    void on_open_remote_mic_notify(uint32_t uid) override { add("open_remote_mic_notify", uid); }
    void on_close_remote_mic_notify(uint32_t uid) override { add("close_remote_mic_notify", uid); }
    void on_mic_queue_notify(const uint32_t *, int count) override
    {
        // Only the length of the queue is recorded; the uids in it are not.
        add("mic_queue_notify", uint32_t(count));
    }
    void on_ctrl_message(uint32_t s, uint32_t r, uint8_t p, const char *d, uint16_t l) override
    {
        // Built from pointer and length, so zero bytes inside the payload are kept and the record
        // does not depend on the caller's buffer afterwards.
        add("ctrl_message", s, r, p, std::string(d, l));
    }
    void on_chat_message(uint32_t s, uint32_t r, uint8_t p, const char *d, uint16_t l) override
    {
        add("chat_message", s, r, p, std::string(d, l));
    }
    void on_blob_data(uint32_t s, uint32_t r, uint16_t t, const char *d, int l) override
    {
        add("blob_data", s, r, t, std::string(d, size_t(l)));
    }
    void on_blob_data_progress(int, uint32_t id, uint16_t, int progress, int) override
    {
        add("blob_data_progress", id, uint32_t(progress));
    }
    void on_room_state_notify(uint32_t room, uint16_t mode, uint16_t state) override
    {
        add("room_state_notify", room, mode, state);
    }
    void on_user_state_notify(uint32_t uid, uint32_t state) override
    {
        add("user_state_notify", uid, state);
    }
    void on_user_mic_state_change(uint32_t uid, bool s) override
    {
        // The flag is stored as 1 or 0 in the second number, here and in the other state changes
        // below.
        add("user_mic_state_change", uid, s);
    }
    void on_user_stage_state_change(uint32_t uid, bool s) override
    {
        add("user_stage_state_change", uid, s);
    }
    void on_user_chat_state_change(uint32_t uid, bool s) override
    {
        add("user_chat_state_change", uid, s);
    }
    void on_user_kick_state_change(uint32_t uid, bool s) override
    {
        add("user_kick_state_change", uid, s);
    }
    void on_user_auth_state_change(uint32_t uid, bool s) override
    {
        add("user_auth_state_change", uid, s);
    }
    void on_user_head_state_change(uint32_t uid, bool s) override
    {
        add("user_head_state_change", uid, s);
    }
    void on_user_pen_state_change(uint32_t uid, bool s) override
    {
        add("user_pen_state_change", uid, s);
    }
    void on_kickout_notify(uint32_t uid) override { add("kickout_notify", uid); }
    void on_error(uint32_t code) override { add("error", code); }
    void on_lock_notify() override { add("lock_notify"); }
    void on_graph_data(uint32_t uid, const char *d, int l) override
    {
        add("graph_data", uid, 0, 0, std::string(d, size_t(l)));
    }
    void on_graph_sync_data(SyncStatus s, uint32_t uid, const char *d, int l) override
    {
        // Building a string from a null pointer is not allowed, so null is recorded as empty data.
        // A test cannot tell it from a payload of length zero.
        add("graph_sync_data", uint32_t(s), uid, 0, d ? std::string(d, size_t(l)) : std::string());
    }
    void on_publish_notify(uint8_t key, const char *d, int l) override
    {
        add("publish_notify", key, 0, 0, std::string(d, size_t(l)));
    }
    void on_state_info(const char *info) override { add("state_info", 0, 0, 0, info ? info : ""); }
    void on_vch_connect_notify(int r) override { add("vch_connect_notify", uint32_t(r)); }
    // Signed results are stored unsigned, so -1 reads back as 4294967295 and has to be compared as
    // uint32_t(-1).
    void on_vch_error_notify(int r) override { add("vch_error_notify", uint32_t(r)); }
    void on_vch_disconnect_notify() override { add("vch_disconnect_notify"); }
    void on_vch_start_record(uint8_t pic, int r) override
    {
        add("vch_start_record", pic, uint32_t(r));
    }
    void on_vch_stop_record(uint8_t pic) override { add("vch_stop_record", pic); }
    void on_vch_start_play(uint8_t pic, uint32_t uid) override { add("vch_start_play", pic, uid); }
    void on_vch_stop_play(uint8_t pic, uint32_t uid) override { add("vch_stop_play", pic, uid); }
    void on_vch_state(uint32_t r, uint32_t s) override { add("vch_state", r, s); }
    void on_vch_adjust(uint8_t pic, uint32_t rate, int flag) override
    {
        add("vch_adjust", pic, rate, uint32_t(flag));
    }
    void on_kv_op_notify(KVOperation op, uint32_t key, const char *d, int l) override
    {
        add("kv_op_notify", uint32_t(op), key, 0, d ? std::string(d, size_t(l)) : std::string());
    }
    void on_kv_sync_notify(SyncStatus s, uint32_t key, const char *d, int l) override
    {
        add("kv_sync_notify", uint32_t(s), key, 0, d ? std::string(d, size_t(l)) : std::string());
    }
    void on_class_over_notify() override { add("class_over_notify"); }
    void on_rep_read_notify(int total, int64_t) override
    {
        add("rep_read_notify", uint32_t(total));
    }
    void on_rep_reading(int p) override { add("rep_reading", uint32_t(p)); }
    void on_rep_playing(int p) override { add("rep_playing", uint32_t(p)); }
    void on_rep_seeking(int p) override { add("rep_seeking", uint32_t(p)); }
    void on_rep_seek_notify(int r) override { add("rep_seek_notify", uint32_t(r)); }
    void on_rep_finished_notify() override { add("rep_finished_notify"); }
    void on_atomic_id_notify(uint8_t type, uint32_t first, uint32_t count) override
    {
        add("atomic_id_notify", type, first, count);
    }

private:
    // Called from deliver() only, with the lock held.
    void add(const char *kind,
             uint32_t a = 0,
             uint32_t b = 0,
             uint32_t c = 0,
             std::string data = std::string())
    {
        // What a, b and c mean depends on the kind: they follow the order in which the matching
        // on_ method passes them, and unused ones stay 0.
        m_events.push_back(Event{kind, a, b, c, std::move(data)});
    }

    // Atomic because deliver() reads it without taking m_mutex, possibly while another thread
    // switches it.
    std::atomic<bool> m_listening{true};
    // Mutable, like the condition below, so that the const queries can lock and wait.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_added;
    // A deque: a participant of a long class records under the room's lock without moving
    // what it holds.
    std::deque<Event> m_events;
};

} // namespace

// The state behind a Participant. The recorder is shared with the room side, so it can still
// receive a batch while the participant is being torn down.
struct Participant::Impl
{
    std::shared_ptr<Internal::RoomAccess> room;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    uint32_t uid = 0;
    // The outcome of the join as seen when the constructor ended, cleared by leave(). It does not
    // follow a later kick or a lost connection; those show up only as recorded events.
    bool joined = false;
};

// Joins in-process and synchronously: the outcome is known when the constructor returns. A refused
// join does not throw, so a test has to look at joined().
Participant::Participant(
    uint32_t room_id, uint32_t uid, int32_t role, const std::string &name, uint32_t state)
    : d(std::make_shared<Impl>())
{
    const std::shared_ptr<Room> room = RoomService::instance().room(room_id);
    // Set up whether or not the join below succeeds, because leave(), and with it the destructor,
    // uses d->room without a check.
    d->room = std::make_shared<Internal::LocalRoom>(room, uid, d->recorder);
    d->uid = uid;
    UserInfo user;
    user.uid = uid;
    user.role = role;
    user.name = name;
    user.state = state;
    // A result of 0 means the room took the member.
    d->joined = room->join(user, d->recorder) == 0;
}

// Joins over a socket and blocks until the link reports that it joined or ended, for at most 20
// seconds. The hooks run on the link's thread and wake this one through a promise.
Participant::Participant(const std::string &host,
                         uint16_t port,
                         uint32_t room_id,
                         uint32_t uid,
                         const std::string &ticket,
                         const std::string &name)
    : d(std::make_shared<Impl>())
{
    d->uid = uid;
    auto answered = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::once_flag>();
    // Both hooks can fire in turn, first joined and later ended, and a second set_value() would
    // throw, hence the once_flag. Promise and flag are held by shared_ptr because a hook may still
    // fire after a timed-out constructor has returned.
    const auto answer = [answered, once] { std::call_once(*once, [&] { answered->set_value(); }); };
    Internal::ServedRoom::Hooks hooks;
    hooks.joined = answer;
    hooks.ended = answer;
    auto served =
        std::make_shared<Internal::ServedRoom>(Internal::ServedRoom::Address{host, port}, room_id,
                                               uid, ticket, name, d->recorder, std::move(hooks));
    d->room = served;
    // The result of the wait is ignored on purpose: after a refusal or a timeout, joined() on the
    // next line gives false by itself.
    answered->get_future().wait_for(std::chrono::seconds(20));
    d->joined = served->joined();
}

Participant::~Participant()
{
    // Also runs after an explicit leave(), so RoomAccess::leave() has to bear being called twice.
    leave();
}

uint32_t Participant::uid() const
{
    return d->uid;
}

bool Participant::joined() const
{
    return d->joined;
}

void Participant::leave()
{
    d->joined = false;
    d->room->leave();
}

// Differs from sendChat() only in the final flag, which selects a control message instead of a
// chat message. The room's result code is passed on unchanged.
int Participant::sendCtrl(uint32_t dst_uid, const std::string &data, uint16_t priority)
{
    return d->room->sendMessage(dst_uid, priority, data, false);
}

int Participant::sendChat(uint32_t dst_uid, const std::string &data, uint16_t priority)
{
    return d->room->sendMessage(dst_uid, priority, data, true);
}

int Participant::stateOp(int32_t operation, uint32_t uid, uint32_t value)
{
    return d->room->stateOp(operation, uid, value);
}

int Participant::kvSet(uint32_t key, const std::string &data)
{
    return d->room->kvSet(key, data);
}

int Participant::kvDelete(uint32_t key)
{
    return d->room->kvDelete(key);
}

int Participant::sendGraph(bool reliable, const std::string &data)
{
    return d->room->graph(reliable, data);
}

int Participant::requestAtomicId(uint8_t type, uint32_t count)
{
    return d->room->atomicId(type, count);
}

void Participant::publish(uint8_t stream, bool on, uint32_t width, uint32_t height)
{
    // Only streams 0 and 1 exist here; other numbers are ignored without an error.
    if (stream > 1)
        return;
    // Stream 0 has a fixed size whatever the caller asks for: publish(0, true, 1280, 720) goes out
    // as 320 x 240, while stream 1 keeps 1280 x 720.
    d->room->publish(stream, on, stream == 0 ? 320 : width, stream == 0 ? 240 : height);
}

std::vector<Participant::Event> Participant::events() const
{
    return d->recorder->events();
}

std::vector<Participant::Event> Participant::eventsOf(const std::string &kind) const
{
    std::vector<Event> matching;
    // The loop walks a temporary copy, so moving events out of it leaves the recorder's own list
    // intact. The order of arrival is kept.
    for (Event &event : d->recorder->events()) {
        if (event.kind == kind)
            matching.push_back(std::move(event));
    }
    return matching;
}

size_t Participant::eventCount() const
{
    return d->recorder->count();
}

// To wait for news, pass a target above eventCount(), or call clearEvents() first, since events
// already stored count towards it.
bool Participant::waitForEventCount(size_t count, int timeoutMs) const
{
    return d->recorder->waitForCount(count, std::chrono::milliseconds(timeoutMs));
}

void Participant::clearEvents()
{
    d->recorder->clear();
}

void Participant::setListening(bool on)
{
    d->recorder->setListening(on);
}

void presetUser(uint32_t room_id, uint32_t uid, int32_t role, uint32_t state)
{
    RoomService::instance().preset(room_id, uid, role, state);
}

void presetGraphLog(uint32_t room_id, std::vector<std::pair<uint32_t, std::string>> events)
{
    RoomService::instance().room(room_id)->appendGraphLog(std::move(events));
}

void presetGraphRun(uint32_t room_id, uint32_t sender, std::string event, uint64_t count)
{
    RoomService::instance().room(room_id)->appendGraphRun(sender, std::move(event), count);
}

void presetGraphEvents(uint32_t room_id, const std::function<bool(uint32_t &, std::string &)> &next)
{
    RoomService::instance().room(room_id)->appendGraphEvents(next);
}

size_t roomGraphLogCapacity(uint32_t room_id)
{
    const auto room = RoomService::instance().find(room_id);
    // Zero can also mean that the room does not exist.
    return room ? room->graphLogCapacity() : 0;
}

void setMaxStageCount(uint32_t room_id, int count)
{
    RoomService::instance().room(room_id)->setMaxStageCount(count);
}

void setKeepBounds(uint32_t room_id, uint64_t member, uint64_t room)
{
    RoomService::instance().room(room_id)->setKeepBounds(member, room);
}

void setRecording(uint32_t room_id, bool on)
{
    RoomService::instance().room(room_id)->setRecording(on);
}

void setNextAtomicId(uint32_t room_id, uint8_t type, uint32_t value)
{
    RoomService::instance().room(room_id)->setNextAtomicId(type, value);
}

// Besides the rooms this resets the faults and the replay speed, which would otherwise carry over
// from one test into the next.
void resetRooms()
{
    RoomService::instance().reset();
    Internal::clearFaults();
    Internal::ReplayPlayer::setSpeed(1.0);
}

void setReplaySpeed(double factor)
{
    Internal::ReplayPlayer::setSpeed(factor);
}

bool screenCapture(int32_t rect[4])
{
    // Held until the frame has answered, not just while the pointer is fetched, so the frame is
    // used under the same lock that guards its lookup. The other frame functions below follow this
    // pattern.
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *frame = Internal::currentFrame();
    return frame && rect && frame->screenCapture(rect);
}

std::map<uint32_t, std::string> roomStore(uint32_t room_id)
{
    const auto room = RoomService::instance().find(room_id);
    return room ? room->store() : std::map<uint32_t, std::string>();
}

std::vector<std::pair<uint32_t, std::string>> roomGraphLog(uint32_t room_id)
{
    const auto room = RoomService::instance().find(room_id);
    return room ? room->graphLog() : std::vector<std::pair<uint32_t, std::string>>();
}

std::vector<UserInfo> roomUsers(uint32_t room_id)
{
    const auto room = RoomService::instance().find(room_id);
    return room ? room->users() : std::vector<UserInfo>();
}

// Keeps the room's hand-over lock taken until the last copy of the returned token is dropped. Null
// means there was no such room and nothing is locked; a caller that discards the result releases
// the lock at once.
std::shared_ptr<void> holdRoom(uint32_t room_id)
{
    const auto room = RoomService::instance().find(room_id);
    if (!room)
        return nullptr;
    room->handOverLock().lock();
    // The token deletes nothing: its deleter only unlocks, and the captured room keeps the lock's
    // owner alive until then. If creating the token throws, shared_ptr still runs the deleter, so
    // the lock is not left held.
    return std::shared_ptr<void>(room.get(), [room](void *) { room->handOverLock().unlock(); });
}

uint16_t roomModeWord(uint32_t room_id)
{
    const auto room = RoomService::instance().find(room_id);
    return room ? room->modeWord() : 0;
}

// False covers both a room that does not exist and a recording that could not be saved.
bool saveRecording(uint32_t room_id, const std::string &path)
{
    const auto room = RoomService::instance().find(room_id);
    return room && room->saveRecording(path);
}

// Posts a marker task to the frame and blocks until it has run. Tasks posted earlier are done by
// then as far as the queue runs in order.
void drain()
{
    std::future<void> handed;
    {
        // Released before the wait: a queued task that needs frameMutex could not finish while
        // this thread held it and waited.
        std::lock_guard<std::mutex> lock(Internal::frameMutex());
        Internal::ZoneFrame *frame = Internal::currentFrame();
        // On the dispatcher thread the marker could not run until this function returned, so
        // waiting would never end.
        if (!frame || frame->isDispatcherThread())
            return;
        // This local share ends with the block, leaving the posted task as the holder of the
        // promise. A share kept alive past the block would stop a dropped queue from ending the
        // wait.
        auto marker = std::make_shared<std::promise<void>>();
        handed = marker->get_future();
        frame->postTask([marker] { marker->set_value(); });
    }
    // A queue dropped meanwhile breaks the promise, which ends the wait as well.
    handed.wait();
}

// True means the call was handed to the frame, not that the sink has heard it; use drain() before
// checking effects. Whatever the call captures by reference must live until then.
bool fireRoomEvent(const std::function<void(IWBZoneEvent &)> &call)
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *frame = Internal::currentFrame();
    if (!frame || !frame->hasRoomSink())
        return false;
    frame->postRoomTasks({call});
    return true;
}

bool fireDeviceEvent(const std::function<void(IEndpointDevEventCB &)> &call)
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *frame = Internal::currentFrame();
    // False when there is no frame or when the frame does not take the task.
    return frame && frame->postDeviceTask(call);
}

bool addDevice(DeviceKind kind, const std::string &name)
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *frame = Internal::currentFrame();
    return frame && frame->addDevice(kind, name);
}

bool removeDevice(DeviceKind kind, const std::string &name)
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *frame = Internal::currentFrame();
    return frame && frame->removeDevice(kind, name);
}

bool setDefaultDevice(DeviceKind kind, const std::string &name)
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *frame = Internal::currentFrame();
    return frame && frame->setDefaultDevice(kind, name);
}

std::string selectedDevice(DeviceKind kind)
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *frame = Internal::currentFrame();
    // An empty name is also the answer when there is no frame.
    return frame ? frame->selectedDevice(kind) : std::string();
}

std::vector<std::string> deviceCalls()
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *frame = Internal::currentFrame();
    return frame ? frame->deviceCalls() : std::vector<std::string>();
}

void clearDeviceCalls()
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    if (Internal::ZoneFrame *frame = Internal::currentFrame())
        frame->clearDeviceCalls();
}

} // namespace Test
} // namespace Zontra
