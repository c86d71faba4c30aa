/*
 * Declares the client-side frame behind IZoneFrame, which joins a room, tracks simulated devices
 * and passes work to a dispatcher thread. Registration supplies the sinks and the log callback,
 * which sit in atomics so that they can be read without the mutex. A connect goes through either
 * an in-process join or a join over a socket; its room and endpoint are then held together as a
 * Membership. Message, media and device calls share this one object's state, and the public
 * members below the interface let other code in the process post tasks or change devices.
 */
#pragma once

#include "Dispatcher.h"
#include "IZoneFrame.h"
#include "Room.h"
#include "RoomAccess.h"
#include "VideoPump.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zontra {

class IEndpointDevEventCB;

namespace Internal {

class FrameEndpoint;
class ReplayPlayer;

// The zone frame: one member of one room at a time, with synthetic devices. Room
// events reach the sinks on the frame's dispatcher thread.
class ZoneFrame : public IZoneFrame
{
public:
    ZoneFrame();
    // Declared here without a body because m_replay is a unique_ptr to ReplayPlayer, which is
    // incomplete in this header; an implicit inline destructor could not delete it.
    ~ZoneFrame() override;

    void set_data_dir(const std::string &path) override;
    int register_event(IWBZoneEvent *room_sink,
                       LogCallback log,
                       IEndpointDevEventCB *device_sink,
                       int version) override;
    void shutdown() override;

    int get_mic_count() override;
    int get_mic_name(int index, char *buffer) override;
    void select_mic(const char *name, uint32_t length) override;
    int get_speaker_count() override;
    int get_speaker_name(int index, char *buffer) override;
    void select_speaker(const char *name, uint32_t length) override;
    int get_camera_count() override;
    int get_camera_name(int index, char *buffer) override;
    void select_camera(const char *name, uint32_t length) override;
    uint32_t get_mic_level() override;
    uint32_t get_speaker_level() override;
    uint32_t get_user_audio_level(uint32_t uid) override;
    uint32_t get_mic_volume() override;
    uint32_t get_speaker_volume() override;
    void set_mic_volume(uint32_t volume) override;
    void set_speaker_volume(uint32_t volume) override;

    int connect_room(const ConnectRoomInfo &info) override;
    IReplayPlayer *open_replay(const ConnectRoomInfo &info) override;
    void leave_room() override;
    std::string get_course_id() override;
    uint32_t get_room_id() override;

    int get_local_user(UserInfo &user) override;
    int get_user(uint32_t uid, UserInfo &user) override;
    int get_user_map(std::map<uint32_t, UserInfo> &users) override;
    int get_user_list(std::list<uint32_t> &uids) override;

    void open_local_audio() override;
    void close_local_audio() override;
    void open_remote_audio(uint32_t uid) override;
    void close_remote_audio(uint32_t uid) override;

    int send_ctrl_message(uint32_t dst_uid,
                          uint16_t priority,
                          const char *data,
                          uint32_t length) override;
    int send_chat_message(uint32_t dst_uid,
                          uint16_t priority,
                          const char *data,
                          uint32_t length) override;
    int state_op(int32_t operation, uint32_t uid, uint32_t value) override;
    int send_graph_data(uint8_t reliable, const char *data, uint32_t length) override;
    void pre_open_camera() override;

    int start_video_record(uint8_t stream) override;
    void stop_video_record(uint8_t stream) override;
    int start_local_preview() override;
    void stop_local_preview() override;
    int start_video_capture(const int32_t rect[4]) override;
    void set_video_resolution(const int32_t rect[4]) override;
    void stop_video_capture() override;
    int start_screen_capture(const int32_t rect[4]) override;
    void stop_screen_capture() override;
    void play_user_video(uint32_t uid, uint8_t stream) override;
    void stop_user_video(uint32_t uid, uint8_t stream) override;
    void reset_video_sender() override;
    void reset_video_receiver() override;

    int start_mic_test(int loopback) override;
    int start_speaker_test(const char *sound_path) override;
    void stop_mic_test() override;
    void stop_speaker_test() override;

    int kv_set(uint32_t key, const char *data, uint32_t length) override;
    int kv_delete(uint32_t key) override;

    void add_local_video_filter(ILocalVideoFilter *filter) override;
    void remove_local_video_filter(ILocalVideoFilter *filter) override;
    void add_remote_video_filter(IRemoteVideoFilter *filter) override;
    void remove_remote_video_filter(IRemoteVideoFilter *filter) override;

    void set_face_beauty(bool on) override;
    void set_mirror(bool on) override;
    int request_atomic_id(uint8_t type, uint32_t count) override;
    int get_max_stage_count() override;

    // For the room service and the test control.
    void postRoomTasks(std::vector<RoomTask> batch);
    // The task may run after the caller has returned, so whatever it captures must live until
    // then; capture by value or through a shared_ptr rather than by reference to locals.
    void postTask(std::function<void()> task) { m_dispatcher.post(std::move(task)); }
    // The task takes the sink by reference, so it can only be run when a device sink exists.
    bool postDeviceTask(std::function<void(IEndpointDevEventCB &)> task);
    // The answer is a snapshot: another thread can replace the sink right after the load, so do
    // not rely on it to use the sink later.
    bool hasRoomSink() const { return m_roomSink.load() != nullptr; }
    // destroy_zone_frame asks this before deleting, since ending the dispatcher from its own
    // thread would mean waiting for itself.
    bool isDispatcherThread() const { return m_dispatcher.isOwnThread(); }
    bool addDevice(int kind, const std::string &name);
    bool removeDevice(int kind, const std::string &name);
    bool setDefaultDevice(int kind, const std::string &name);
    std::string selectedDevice(int kind);
    // Returns a copy, so the caller can walk the list while further calls are being recorded.
    std::vector<std::string> deviceCalls() const;
    void clearDeviceCalls();
    void setRemoteStream(uint32_t uid, uint8_t stream, bool on, uint32_t width, uint32_t height);
    bool screenCapture(int32_t rect[4]) const;

private:
    struct DeviceList
    {
        std::vector<std::string> names;
        // Both this and defaultIndex are positions in names, so a removal must adjust them. With
        // names A, B, C and selected 2, removing A leaves C at 1. In an empty list 0 names
        // nothing, so check the size first.
        size_t selected = 0;     // the device in use
        size_t defaultIndex = 0; // the system's default device, named by index -1
        uint32_t volume = 200;
    };

    // The room the frame is in (or is joining, over a socket), and where its events go.
    struct Membership
    {
        // Both pointers are null in a default-constructed Membership, which therefore stands for
        // no room.
        std::shared_ptr<RoomAccess> room;
        std::shared_ptr<FrameEndpoint> endpoint;
        uint32_t uid = 0;
        uint64_t serial = 0; // the connect it came from
    };

    void log(int level, const std::string &text) const;
    int
    sendMessage(uint32_t dst_uid, uint16_t priority, const char *data, uint32_t length, bool chat);
    // Both join paths carry the serial of the connect that started them, so that a late result can
    // be told from the current one.
    void joinInProcess(const ConnectRoomInfo &request,
                       const std::shared_ptr<FrameEndpoint> &endpoint,
                       uint64_t serial,
                       uint32_t fault);
    std::shared_ptr<RoomAccess> joinServed(const ConnectRoomInfo &request,
                                           const std::shared_ptr<FrameEndpoint> &endpoint,
                                           uint64_t serial);
    void publish(uint8_t stream, bool on);
    // Returns a copy whose shared pointers keep the room and endpoint alive while the caller uses
    // them, even if another thread leaves the room meanwhile.
    Membership membership() const;
    DeviceList &devices(int kind);
    int deviceCount(int kind);
    // The index is signed because -1 names the default device: with names A, B and defaultIndex 1,
    // it means B.
    int deviceName(int kind, int index, char *buffer);
    void selectDevice(int kind, const char *name, uint32_t length);
    uint32_t level(uint32_t seed) const;
    void updateCamera();
    void recordDeviceCall(std::string call);

    // Load the pointer once into a local and test that; a second load may give a different value.
    // The atomic covers the pointer only, not the lifetime of the object behind it.
    std::atomic<IWBZoneEvent *> m_roomSink{nullptr};
    std::atomic<IEndpointDevEventCB *> m_deviceSink{nullptr};
    std::atomic<LogCallback> m_log{nullptr};

    // Mutable so that const methods such as membership() can lock it. It is not recursive, so
    // calling a sink with it held would deadlock once the sink called back into a method that
    // locks.
    mutable std::mutex m_mutex;
    std::string m_dataDir;
    Membership m_member;
    Membership m_joining; // a join over a socket that the room has not taken yet
    bool m_connecting = false;
    // For example, a join started with serial 3 that ends when this is 4 belongs to a connect no
    // longer wanted.
    uint64_t m_connectSerial = 0; // tells a pending connect that it was left or replaced
    std::string m_courseId;
    uint32_t m_roomId = 0;
    // The frame owns the player, so resetting or replacing this leaves earlier raw pointers to it
    // dangling.
    std::unique_ptr<ReplayPlayer> m_replay;
    UserInfo m_replayUser;
    // One list per device kind, so a valid kind is 0 to 2.
    DeviceList m_devices[3];
    bool m_preview = false;
    bool m_capture = false;
    bool m_sendingCamera = false;
    uint32_t m_captureWidth = 320;
    uint32_t m_captureHeight = 240;
    bool m_sendingScreen = false;
    bool m_screenCapture = false;
    // Code that counts rows from the top must flip y: on a screen 1080 high, y 100 lies 980 below
    // the top.
    int32_t m_screenRect[4] = {0, 0, 0, 0}; // as given: y counts from the screen's bottom
    uint32_t m_screenWidth = 640;
    uint32_t m_screenHeight = 360;
    bool m_micTest = false;
    std::vector<std::string> m_deviceCalls;

    VideoPump m_video;
    // A field declared after this one would be destroyed while tasks could still be using it.
    Dispatcher m_dispatcher; // last: stopped first, before the rest goes
};

} // namespace Internal
} // namespace Zontra
