/*
 * Declares the callbacks through which a zone frame tells its client about the connection,
 * participants, messages, graph and key-value data, and replay. An implementation is handed to
 * IZoneFrame::register_event as the room sink. Since the callbacks share one thread, a handler
 * that blocks holds up the events behind it. All of them are pure virtual, so a callback added
 * here must also be defined in every concrete sink.
 */
#pragma once

#include "ZontraTypes.h"

namespace Zontra {

// Room events. Every callback comes on the zone frame's own thread, one after the
// other in the order the room produced them.
class IWBZoneEvent
{
public:
    virtual ~IWBZoneEvent() = default;

    // Mode and state are 32 and 8 bits wide here but 16 bits each in on_room_state_notify, so a
    // field fed by both needs 32 bits for the mode and 16 for the state.
    virtual void on_connect_notify(uint32_t result,
                                   uint8_t reserved,
                                   uint32_t room_id,
                                   uint32_t room_mode,
                                   uint8_t room_state) = 0;
    virtual void on_disconnect_notify() = 0;
    virtual void on_reconnect_notify(uint64_t code) = 0;
    virtual void on_add_user(const UserInfo &user) = 0;
    virtual void on_del_user(const UserInfo &user) = 0;
    virtual void on_open_local_mic_notify() = 0;
    virtual void on_close_local_mic_notify() = 0;
    virtual void on_open_remote_mic_notify(uint32_t uid) = 0;
    virtual void on_close_remote_mic_notify(uint32_t uid) = 0;
    // The array carries no end marker; count is its only bound.
    virtual void on_mic_queue_notify(const uint32_t *uids, int count) = 0;
    // The 16-bit length limits one message to 65535 bytes; on_blob_data takes an int instead.
    virtual void on_ctrl_message(uint32_t sender,
                                 uint32_t receiver,
                                 uint8_t priority,
                                 const char *data,
                                 uint16_t length) = 0;
    virtual void on_chat_message(uint32_t sender,
                                 uint32_t receiver,
                                 uint8_t priority,
                                 const char *data,
                                 uint16_t length) = 0;
    virtual void on_blob_data(
        uint32_t sender, uint32_t receiver, uint16_t token, const char *data, int length) = 0;
    virtual void on_blob_data_progress(
        int type, uint32_t id, uint16_t token, int progress, int estimate_length) = 0;
    virtual void
    on_room_state_notify(uint32_t room_id, uint16_t room_mode, uint16_t room_state) = 0;
    virtual void on_user_state_notify(uint32_t uid, uint32_t state) = 0;
    // One callback serves both directions, with set telling whether the state was turned on or
    // off, as in the similar callbacks below.
    virtual void on_user_mic_state_change(uint32_t uid, bool set) = 0;
    virtual void on_user_stage_state_change(uint32_t uid, bool set) = 0;
    virtual void on_user_chat_state_change(uint32_t uid, bool set) = 0;
    virtual void on_user_kick_state_change(uint32_t uid, bool set) = 0;
    virtual void on_user_auth_state_change(uint32_t uid, bool set) = 0;
    virtual void on_user_head_state_change(uint32_t uid, bool set) = 0;
    virtual void on_user_pen_state_change(uint32_t uid, bool set) = 0;
    virtual void on_kickout_notify(uint32_t uid) = 0;
    virtual void on_error(uint32_t code) = 0;
    virtual void on_lock_notify() = 0;
    // GraphRecord refuses events over 0x7FFFFFFF bytes, the largest 32-bit int, so a recorded
    // event's length fits this parameter.
    virtual void on_graph_data(uint32_t uid, const char *data, int length) = 0;
    virtual void
    on_graph_sync_data(SyncStatus status, uint32_t uid, const char *data, int length) = 0;
    virtual void on_publish_notify(uint8_t key, const char *data, int length) = 0;
    virtual void on_state_info(const char *info) = 0;
    virtual void on_vch_connect_notify(int result) = 0;
    virtual void on_vch_error_notify(int result) = 0;
    virtual void on_vch_disconnect_notify() = 0;
    virtual void on_vch_start_record(uint8_t pic_id, int result) = 0;
    virtual void on_vch_stop_record(uint8_t pic_id) = 0;
    virtual void on_vch_start_play(uint8_t pic_id, uint32_t uid) = 0;
    virtual void on_vch_stop_play(uint8_t pic_id, uint32_t uid) = 0;
    virtual void on_vch_state(uint32_t recv_bandwidth, uint32_t send_bandwidth) = 0;
    virtual void on_vch_adjust(uint8_t pic_id, uint32_t rate, int flag) = 0;
    virtual void
    on_kv_op_notify(KVOperation operation, uint32_t key, const char *data, int length) = 0;
    virtual void
    on_kv_sync_notify(SyncStatus status, uint32_t key, const char *data, int length) = 0;
    virtual void on_class_over_notify() = 0;
    virtual void on_rep_read_notify(int total_ms, int64_t start_ts) = 0;
    virtual void on_rep_reading(int per_mille) = 0;
    virtual void on_rep_playing(int current_ms) = 0;
    // Progress comes in thousandths, while IReplayPlayer::seek takes milliseconds, so the two
    // values can't be compared directly.
    virtual void on_rep_seeking(int per_mille) = 0;
    virtual void on_rep_seek_notify(int result) = 0;
    virtual void on_rep_finished_notify() = 0;
    // The grant is a contiguous block: first_id 101 with count 50 covers 101 to 150.
    virtual void on_atomic_id_notify(uint8_t type, uint32_t first_id, uint32_t count) = 0;
};

} // namespace Zontra
