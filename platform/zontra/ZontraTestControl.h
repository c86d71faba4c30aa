#pragma once

// Test control of the in-process room service. Tests use it to script other
// participants and to look into rooms; the client never includes it.

#include "ZontraTypes.h"
#include "zontra_export.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zontra {

class IWBZoneEvent;
class IEndpointDevEventCB;

namespace Test {

// A participant that joins a room without a zone frame. It records every room event
// it receives, in order.
class ZONTRA_API Participant
{
public:
    struct Event
    {
        std::string kind; // the callback's name without "on_", e.g. "ctrl_message"
        uint32_t a = 0;
        uint32_t b = 0;
        uint32_t c = 0;
        std::string data;
    };

    // Joins at once; the role and state bits are the participant's start values. By
    // default it may chat, as the service lets students chat until they are banned.
    Participant(uint32_t room_id,
                uint32_t uid,
                int32_t role,
                const std::string &name,
                uint32_t state = USER_CHAT);
    // Joins a room that a room host serves (ZontraRoomHost.h), over a socket, with a ticket the
    // host issued for that uid and room, which also gives the role; returns once the room took
    // the join or refused it. Its operations go out without waiting for the room; what it
    // receives is recorded as the room sends it.
    Participant(const std::string &host,
                uint16_t port,
                uint32_t room_id,
                uint32_t uid,
                const std::string &ticket,
                const std::string &name);
    ~Participant();
    Participant(const Participant &) = delete;
    Participant &operator=(const Participant &) = delete;

    uint32_t uid() const;
    // Whether the room took the join, until the participant leaves.
    bool joined() const;
    void leave();

    int sendCtrl(uint32_t dst_uid, const std::string &data, uint16_t priority = 0);
    int sendChat(uint32_t dst_uid, const std::string &data, uint16_t priority = 0);
    int stateOp(int32_t operation, uint32_t uid, uint32_t value);
    int kvSet(uint32_t key, const std::string &data);
    int kvDelete(uint32_t key);
    int sendGraph(bool reliable, const std::string &data);
    int requestAtomicId(uint8_t type, uint32_t count);
    // Starts or stops sending a stream (0 camera, 1 screen): every zone frame in the room
    // gets its synthetic frames in its remote filters. Camera frames are 320x240 whatever
    // the size; a screen has the given size.
    void publish(uint8_t stream, bool on, uint32_t width = 1280, uint32_t height = 720);

    std::vector<Event> events() const;
    std::vector<Event> eventsOf(const std::string &kind) const;
    size_t eventCount() const;
    // Waits until at least `count` events are recorded; false when the time ran out.
    bool waitForEventCount(size_t count, int timeoutMs) const;
    void clearEvents();
    // Whether it records what it receives (it does until told otherwise): what the members
    // of a flood hear is not looked at, and writing it all down would be the test's work.
    void setListening(bool on);

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

// The role and state a zone frame's user gets when it joins that room (role 6 and the
// chat bit otherwise, unless the room data is a JSON object with a numeric "role").
ZONTRA_API void presetUser(uint32_t room_id, uint32_t uid, int32_t role, uint32_t state);
// Above 0, setting the stage bit on one more member than this answers on_error(113).
ZONTRA_API void setMaxStageCount(uint32_t room_id, int count);
// Whether the room writes what happens into its recording (it does until told otherwise): a
// test that floods a room turns it off, so that the heap shows what the client keeps.
ZONTRA_API void setRecording(uint32_t room_id, bool on);
// What each member may add to what the room keeps, and what the room keeps before only members
// under their even share add more (bytes; the room's own bounds until told otherwise).
ZONTRA_API void setKeepBounds(uint32_t room_id, uint64_t member, uint64_t room);
// Where the next grant of an id type (0 object ids, 1 z-order) starts looking.
ZONTRA_API void setNextAtomicId(uint32_t room_id, uint8_t type, uint32_t value);
// Adds (sender, bytes) graph events to the room's record, as if sent reliably before
// anybody now in the room joined; nobody is told, and the recording leaves them out.
ZONTRA_API void presetGraphLog(uint32_t room_id,
                               std::vector<std::pair<uint32_t, std::string>> events);
// Adds `count` copies of one event to the room's record in the same way, kept as one entry:
// a record of tens of millions of events costs no more than its event. roomGraphLog lists
// every copy.
ZONTRA_API void
presetGraphRun(uint32_t room_id, uint32_t sender, std::string event, uint64_t count);
// Adds the events `next` gives (a sender and bytes each) in the same way, until it returns
// false: a long synthetic record made without a list of it in memory.
ZONTRA_API void presetGraphEvents(uint32_t room_id,
                                  const std::function<bool(uint32_t &, std::string &)> &next);
// The memory the room's graph record takes; 0 when there is no such room.
ZONTRA_API size_t roomGraphLogCapacity(uint32_t room_id);
// Forgets every room, preset and scripted failure, and plays replays at normal speed;
// participants and zone frames should have left.
ZONTRA_API void resetRooms();

// Operations of the client's side that failNext can make fail.
enum Operation {
    StartVideoRecord,   // returns the code; on_vch_start_record carries it too
    StartScreenCapture, // returns the code; nothing is captured
    StartLocalPreview,  // returns the code
    SendChatMessage,    // returns the code; nothing is delivered
    SendCtrlMessage,    // returns the code; nothing is delivered
    KvSet,              // returns the code; nothing is stored
    ConnectRoom,        // returns 0; on_connect_notify carries the code, nobody joins
    ReplaySeek,         // on_rep_seek_notify carries the code; the position stays
    CreatePeeker,       // create_peeker returns null (the code is not used)
    PeekerStart,        // the peeker's start returns the code
    StartMicTest,       // returns the code; no test runs
    StartSpeakerTest,   // returns the code; nothing plays
};
// The next `times` calls of the operation fail with the code.
ZONTRA_API void failNext(Operation operation, uint32_t code, int times = 1);

// Replays advance `factor` times faster than the clock; positions stay in recording time.
ZONTRA_API void setReplaySpeed(double factor);

// The rectangle of the running screen capture as the client gave it (x from the left,
// y from the bottom of the screen); false when none runs.
ZONTRA_API bool screenCapture(int32_t rect[4]);

ZONTRA_API std::map<uint32_t, std::string> roomStore(uint32_t room_id);
ZONTRA_API std::vector<std::pair<uint32_t, std::string>> roomGraphLog(uint32_t room_id);
ZONTRA_API std::vector<UserInfo> roomUsers(uint32_t room_id);
// Holds the room as it is held while it hands an event to its members, until the handle is
// dropped: a test of what must not wait for a busy room. Null when there is no such room.
ZONTRA_API std::shared_ptr<void> holdRoom(uint32_t room_id);
ZONTRA_API uint16_t roomModeWord(uint32_t room_id);

// Writes what happened in the room so far as a recording that open_replay plays.
ZONTRA_API bool saveRecording(uint32_t room_id, const std::string &path);

// Returns once every room event queued for the zone frame's sinks before the call has
// been handed to them (at once without a zone frame, or on the sinks' own thread).
ZONTRA_API void drain();

// Runs a callback of the zone frame's sinks on its own thread, in order with the
// rest; false when there is no zone frame or no sink.
ZONTRA_API bool fireRoomEvent(const std::function<void(IWBZoneEvent &)> &call);
ZONTRA_API bool fireDeviceEvent(const std::function<void(IEndpointDevEventCB &)> &call);

enum DeviceKind { Microphone, Speaker, Camera };
// Plug a synthetic device in or out; the device sink hears of it.
ZONTRA_API bool addDevice(DeviceKind kind, const std::string &name);
ZONTRA_API bool removeDevice(DeviceKind kind, const std::string &name);
// Makes a present device the system's default of its kind (the one index -1 names).
ZONTRA_API bool setDefaultDevice(DeviceKind kind, const std::string &name);
// The device of a kind that the zone frame uses; empty without a zone frame or device.
ZONTRA_API std::string selectedDevice(DeviceKind kind);
// The device operations made on the zone frame since the last clear, in order, each
// as the operation's name and its argument: "select_mic USB Microphone",
// "set_speaker_volume 128", "start_mic_test 1", "start_speaker_test <path>",
// "stop_mic_test", "stop_speaker_test", "start_local_preview", "stop_local_preview",
// "pre_open_camera", "set_mirror 1", "set_face_beauty 0".
ZONTRA_API std::vector<std::string> deviceCalls();
ZONTRA_API void clearDeviceCalls();

} // namespace Test
} // namespace Zontra
