#pragma once

#include "ZontraTypes.h"
#include "zontra_export.h"

#include <list>
#include <map>
#include <string>

namespace Zontra {

class IWBZoneEvent;
class IEndpointDevEventCB;
class ILocalVideoFilter;
class IRemoteVideoFilter;

// Log lines of the library: level 1 info, 2 warning, 3 error.
typedef void (*LogCallback)(int level, const char *text);

// Playback of a recorded room, owned by the zone frame until the room is left.
class IReplayPlayer
{
public:
    enum State { STATE_LOADING = 1, STATE_PLAYING = 2, STATE_PAUSED = 4, STATE_FINISHED = 8 };

    virtual void seek(uint32_t position_ms) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual int state() const = 0;

protected:
    virtual ~IReplayPlayer() = default;
};

// The one room connection of the process. Operations return 0 on success where they
// return an int. Events come through the sinks given to register_event.
class IZoneFrame
{
public:
    virtual void set_data_dir(const std::string &path) = 0;
    virtual int register_event(IWBZoneEvent *room_sink,
                               LogCallback log,
                               IEndpointDevEventCB *device_sink,
                               int version) = 0;
    virtual void shutdown() = 0;

    // Devices; names are NUL-terminated UTF-8 in zero-filled 128-byte buffers, and index -1
    // names the system's default device. Levels are 0..100 in the low 16 bits.
    virtual int get_mic_count() = 0;
    virtual int get_mic_name(int index, char *buffer) = 0;
    virtual void select_mic(const char *name, uint32_t length) = 0;
    virtual int get_speaker_count() = 0;
    virtual int get_speaker_name(int index, char *buffer) = 0;
    virtual void select_speaker(const char *name, uint32_t length) = 0;
    virtual int get_camera_count() = 0;
    virtual int get_camera_name(int index, char *buffer) = 0;
    virtual void select_camera(const char *name, uint32_t length) = 0;
    virtual uint32_t get_mic_level() = 0;
    virtual uint32_t get_speaker_level() = 0;
    virtual uint32_t get_user_audio_level(uint32_t uid) = 0;
    virtual uint32_t get_mic_volume() = 0; // 0..255, 0xFFFFFFFF without a device
    virtual uint32_t get_speaker_volume() = 0;
    virtual void set_mic_volume(uint32_t volume) = 0;
    virtual void set_speaker_volume(uint32_t volume) = 0;

    // Rooms. connect_room answers through on_connect_notify when it returns 0.
    virtual int connect_room(const ConnectRoomInfo &info) = 0;
    virtual IReplayPlayer *open_replay(const ConnectRoomInfo &info) = 0;
    virtual void leave_room() = 0;
    virtual std::string get_course_id() = 0;
    virtual uint32_t get_room_id() = 0;

    virtual int get_local_user(UserInfo &user) = 0;
    virtual int get_user(uint32_t uid, UserInfo &user) = 0;
    virtual int get_user_map(std::map<uint32_t, UserInfo> &users) = 0; // the others
    virtual int get_user_list(std::list<uint32_t> &uids) = 0;          // everybody

    virtual void open_local_audio() = 0;
    virtual void close_local_audio() = 0;
    virtual void open_remote_audio(uint32_t uid) = 0;
    virtual void close_remote_audio(uint32_t uid) = 0;

    // Messages to one participant, or to all others with uid 0.
    virtual int
    send_ctrl_message(uint32_t dst_uid, uint16_t priority, const char *data, uint32_t length) = 0;
    virtual int
    send_chat_message(uint32_t dst_uid, uint16_t priority, const char *data, uint32_t length) = 0;
    virtual int state_op(int32_t operation, uint32_t uid, uint32_t value) = 0;
    virtual int send_graph_data(uint8_t reliable, const char *data, uint32_t length) = 0;
    virtual void pre_open_camera() = 0;

    // Video: stream 0 camera, 1 screen. Rectangles are {x, y, width, height}, x from the
    // left and y from the bottom of the screen; sizes are multiples of 4. A started
    // stream reaches the other zone frames of the room until it stops or its sender leaves.
    virtual int start_video_record(uint8_t stream) = 0;
    virtual void stop_video_record(uint8_t stream) = 0;
    virtual int start_local_preview() = 0;
    virtual void stop_local_preview() = 0;
    virtual int start_video_capture(const int32_t rect[4]) = 0;
    virtual void set_video_resolution(const int32_t rect[4]) = 0;
    virtual void stop_video_capture() = 0;
    virtual int start_screen_capture(const int32_t rect[4]) = 0;
    virtual void stop_screen_capture() = 0;
    virtual void play_user_video(uint32_t uid, uint8_t stream) = 0;
    virtual void stop_user_video(uint32_t uid, uint8_t stream) = 0;
    virtual void reset_video_sender() = 0;
    virtual void reset_video_receiver() = 0;

    virtual int start_mic_test(int loopback) = 0;
    virtual int start_speaker_test(const char *sound_path) = 0;
    virtual void stop_mic_test() = 0;
    virtual void stop_speaker_test() = 0;

    virtual int kv_set(uint32_t key, const char *data, uint32_t length) = 0;
    virtual int kv_delete(uint32_t key) = 0;

    // A removed filter is never called again once the call returns.
    virtual void add_local_video_filter(ILocalVideoFilter *filter) = 0;
    virtual void remove_local_video_filter(ILocalVideoFilter *filter) = 0;
    virtual void add_remote_video_filter(IRemoteVideoFilter *filter) = 0;
    virtual void remove_remote_video_filter(IRemoteVideoFilter *filter) = 0;

    virtual void set_face_beauty(bool on) = 0;
    virtual void set_mirror(bool on) = 0;
    // Type 0 a block of object ids within 1..65535, 1 z-order values; granted by
    // on_atomic_id_notify as (first id, count). 901 when no free block of that size is left.
    virtual int request_atomic_id(uint8_t type, uint32_t count) = 0;
    virtual int get_max_stage_count() = 0;

protected:
    virtual ~IZoneFrame() = default;
};

// One zone frame per process: a second create returns the same one.
ZONTRA_API IZoneFrame *create_zone_frame();
ZONTRA_API void destroy_zone_frame();

} // namespace Zontra
