#pragma once

#include "Common/Sync/BaseCmd.h"
#include "Common/Zone/GraphSnapshot.h"
#include "Common/Zone/RoomEventQueue.h"
#include "Common/Zone/RoomIntake.h"
#include "Common/Zone/RoomUser.h"
#include "IEndpointDevEventCB.h"
#include "IWBZoneEvent.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace Zontra {
class IZoneFrame;
}

Q_DECLARE_METATYPE(Zontra::UserInfo)
Q_DECLARE_METATYPE(Zontra::VideoFrame)

namespace LS {

class RotateStageManager;

// Signal arguments carry the names the value types are registered under.
using UserInfo = Zontra::UserInfo;
using VideoFrame = Zontra::VideoFrame;

// The client's one bridge to the real-time library. It owns the zone frame, turns every
// event of the library into one signal and offers the room operations that several parts of
// the client share. Operations run on the GUI thread; the callbacks come on the library's
// thread. The room's events wait in one line, in the order in which they came, and are told
// on the GUI thread a share of each turn of its event loop, so that every receiver meets them
// in that order (members' state bits and microphones as each member's latest word in a run of
// them); what the room tells of its members (who is there, with which rights) is kept as it
// stands at the event being told. What it takes and refuses as events arrive is RoomIntake's
// rule.
class ZoneFrameWrapper : public QObject,
                         public Zontra::IWBZoneEvent,
                         public Zontra::IEndpointDevEventCB
{
    Q_OBJECT

public:
    static ZoneFrameWrapper *GetInstance();
    static void DestroyInstance();

    bool Init();
    void UnInit();
    Zontra::IZoneFrame *GetZoneFrameInterface() const;
    QString GetErrorCodeDetail(unsigned int code);

    bool IsSelfTeacher();
    bool IsSelfAuthorized();
    bool IsSelfPenAuthorized();
    int GetStudentCount();
    // The room's participants as the views show them: names bounded and on one line. The
    // library's own interface gives them as their owners wrote them.
    bool GetUserInfo(unsigned int uid, Zontra::UserInfo &out);
    bool GetLocalUserInfo(Zontra::UserInfo &out);
    bool GetUserMap(std::map<uint32_t, Zontra::UserInfo> &out);

    // Whether the room sent something that has not been told yet.
    bool hasPendingRoomEvents() const;
    // The room's events that wait now, and the most that waited since the last call.
    int roomEventsWaiting() const;
    int takeMostRoomEventsWaiting();
    // Looks ahead in the room's waiting events, and takes out what a look marked, as
    // RoomEventQueue does: for a receiver that applies several of them together.
    bool lookAheadInRoomEvents(
        const std::function<RoomEventQueue::Look(const RoomEventQueue::Event &)> &look,
        int limit,
        RoomEventQueue::Marked *marked) const;
    void takeOutRoomEvents(const RoomEventQueue::Marked &marked);
    // Which waiting events commute with every graph event, as the receiver that applies them
    // knows: those are told before the graph events waiting ahead of them
    // (RoomEventQueue::takeOvertaking), for as long as `context` lives. Asked on the GUI thread
    // with the line locked: it only reads.
    void SetCommutesWithGraphEvents(QObject *context,
                                    std::function<bool(const RoomEventQueue::Event &)> commutes);
    // The place in the line of the event being told, 0 outside a telling (GUI thread). A
    // stroke's segment may be told before other members' segments that came ahead of it: its
    // receiver places its ink by this place. The room's record that a rebuild hands over lies
    // at the places just before the notice that tells it, one per event.
    quint64 TellingPlace() const { return m_tellingPlace; }
    // Whether the graph event being told is of a member with little waiting, whose segments
    // need not wait behind others' (RoomEventQueue::Event::prompt).
    bool TellingPrompt() const { return m_tellingPrompt; }
    // Beyond these the waiting events are told in longer shares until half of them are left.
    static constexpr int kLongLineEvents = 500;
    static constexpr qint64 kLongLineBytes = 4 << 20;
    // Replaces the clock (milliseconds, steady) that members' rates are measured with; it is
    // read on the library's thread. Empty restores the steady clock.
    void SetRateClock(const std::function<qint64()> &clock);

    void SetUserStageState(unsigned int uid, bool onStage, bool withMic);
    void SetUserMicState(unsigned int uid, bool open);
    void SetUserAuthorizeState(unsigned int uid, bool grant);
    void SetUserPenState(unsigned int uid, bool grant);
    void SetUserSpeakState(unsigned int uid, bool allow);
    void SetUserHeadState(unsigned int uid, bool show);
    void KickOutUser(unsigned int uid);

    void SetRoomChatState(bool allow);
    void SetRoomMicState(bool allOpen);
    void SetRoomAnswerSheetFlag(bool running);
    void SetRoomMode(unsigned int mode);
    void SetRoomState(unsigned int state);

    int SendCtrlMsg(quint32 dstUid, quint16 priority, const LS::BaseCmd *cmd);
    int SendChatMsg(unsigned int dstUid, unsigned short priority, const LS::ChatEvent *msg);
    int KVSet(quint32 key, const LS::BaseCmd *cmd);
    int KVDelete(quint32 key);
    bool SetHandup();
    void GivePraise(unsigned int uid);
    int ReportEcho(unsigned int uid);
    void sendPreOpenCameraMsg(unsigned int uid);

    void OnUserHandup(unsigned int uid);
    void OnUserPraised(unsigned int uid);
    void handlePreOpenCameraMsg();

    void RequestBoardObjectIdBlock();
    void RequestBoardObjectZOrder();

    bool StartRotateStage(int seconds, const QVector<uint> &uids);
    void StopRotateStage();
    bool LockUserForRotate(unsigned int uid);
    bool UnlockUserForRotate(unsigned int uid);
    void SetRotateStageState(bool running);
    bool IsRotatingStage() const;

    // Room events.
    void on_connect_notify(uint32_t result,
                           uint8_t reserved,
                           uint32_t room_id,
                           uint32_t room_mode,
                           uint8_t room_state) override;
    void on_disconnect_notify() override;
    void on_reconnect_notify(uint64_t code) override;
    void on_add_user(const Zontra::UserInfo &user) override;
    void on_del_user(const Zontra::UserInfo &user) override;
    void on_open_local_mic_notify() override;
    void on_close_local_mic_notify() override;
    void on_open_remote_mic_notify(uint32_t uid) override;
    void on_close_remote_mic_notify(uint32_t uid) override;
    void on_mic_queue_notify(const uint32_t *uids, int count) override;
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
    void on_blob_data(
        uint32_t sender, uint32_t receiver, uint16_t token, const char *data, int length) override;
    void on_blob_data_progress(
        int type, uint32_t id, uint16_t token, int progress, int estimate_length) override;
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
    void on_lock_notify() override;
    void on_graph_data(uint32_t uid, const char *data, int length) override;
    void on_graph_sync_data(Zontra::SyncStatus status,
                            uint32_t uid,
                            const char *data,
                            int length) override;
    void on_publish_notify(uint8_t key, const char *data, int length) override;
    void on_state_info(const char *info) override;
    void on_vch_connect_notify(int result) override;
    void on_vch_error_notify(int result) override;
    void on_vch_disconnect_notify() override;
    void on_vch_start_record(uint8_t pic_id, int result) override;
    void on_vch_stop_record(uint8_t pic_id) override;
    void on_vch_start_play(uint8_t pic_id, uint32_t uid) override;
    void on_vch_stop_play(uint8_t pic_id, uint32_t uid) override;
    void on_vch_state(uint32_t recv_bandwidth, uint32_t send_bandwidth) override;
    void on_vch_adjust(uint8_t pic_id, uint32_t rate, int flag) override;
    void on_kv_op_notify(Zontra::KVOperation operation,
                         uint32_t key,
                         const char *data,
                         int length) override;
    void on_kv_sync_notify(Zontra::SyncStatus status,
                           uint32_t key,
                           const char *data,
                           int length) override;
    void on_class_over_notify() override;
    void on_rep_read_notify(int total_ms, int64_t start_ts) override;
    void on_rep_reading(int per_mille) override;
    void on_rep_playing(int current_ms) override;
    void on_rep_seeking(int per_mille) override;
    void on_rep_seek_notify(int result) override;
    void on_rep_finished_notify() override;
    void on_atomic_id_notify(uint8_t type, uint32_t first_id, uint32_t count) override;

    // Device events.
    void on_dev_state_changed(const char *name, Zontra::EndpointDevState state) override;
    void on_dev_added(const char *name) override;
    void on_dev_removed(const char *name) override;
    void on_default_device_changed(const char *name,
                                   Zontra::EndpointDevFlow flow,
                                   Zontra::EndpointDevRole role) override;
    void on_open_mic_failed() override;
    void on_open_speaker_failed() override;
    void on_recording_error() override;
    void on_playing_error() override;

signals:
    void signal_on_connect_notify(uint result);
    void signal_on_local_user_add(UserInfo user_info);
    void signal_on_room_state_init_notify(uint room_id, ushort room_mode, ushort room_state);
    void signal_on_disconnect_notify();
    void signal_on_reconnect_notify(qulonglong notify_code);
    void signal_on_remote_user_add(UserInfo user_info);
    void signal_on_del_user(UserInfo user_info);
    void signal_on_open_local_mic_notify();
    void signal_on_close_local_mic_notify();
    void signal_on_open_remote_mic_notify(uint uid);
    void signal_on_close_remote_mic_notify(uint uid);
    void signal_on_mic_queue_notify(QVector<uint> ids_vec);
    void signal_on_ctrl_message(uint sender_id, uint reciver_id, uchar pri, QByteArray txt);
    void signal_on_chat_message(uint sender_id, uint reciver_id, uchar pri, QByteArray txt);
    void signal_on_blob_data(uint sender_id, uint receiver_id, ushort token, QByteArray data);
    void
    signal_on_blob_data_progress(int type, uint id, ushort token, int progress, int estimate_len);
    void signal_on_room_state_change_notify(uint room_id, ushort room_mode, ushort room_state);
    void signal_on_user_mic_state_change(uint uid, bool set);
    void signal_on_user_stage_state_change(uint uid, bool set);
    void signal_on_user_chat_state_change(uint uid, bool set);
    void signal_on_user_kick_state_change(uint uid, bool set);
    void signal_on_user_auth_state_change(uint uid, bool set);
    void signal_on_user_head_state_change(uint uid, bool set);
    void signal_on_user_pen_state_change(uint uid, bool set);
    void signal_on_kickout_notify(uint uid);
    void signal_on_error(uint code);
    void signal_on_lock_notify();
    void signal_on_graph_data(uint uid, QByteArray graph_data);
    // The room's recorded graph events, once the library has delivered them all.
    void signal_on_graph_sync_data(LS::GraphSnapshot data);
    void signal_on_publish_notify(uchar key, QByteArray val);
    void signal_on_state_info(QString info);
    void signal_on_vch_connect_notify(int res);
    void signal_on_vch_error_notify(int res);
    void signal_on_vch_disconnect_notify();
    void signal_on_vch_start_record(uchar pic_id, int res);
    void signal_on_vch_stop_record(uchar pic_id);
    void signal_on_vch_start_play(uint uid, uchar pic_id);
    void signal_on_vch_stop_play(uint uid, uchar pic_id);
    void signal_on_vch_state(uint recv_bandwidth, uint send_bandwidth);
    void signal_on_vch_adjust(uchar pic_id, uint rate, int flag);
    void signal_on_kv_op_notify(uint operation, uint key, QByteArray data);
    void signal_on_kv_sync_notify(QMap<uint, QByteArray> kv_data);
    void signal_on_class_over();
    void signal_on_rep_read_notify(uint replay_times, qlonglong replay_start_ts);
    void signal_on_rep_reading(uint process);
    void signal_on_rep_playing(uint curr_time);
    void signal_on_rep_seeking(uint process);
    void signal_on_rep_seek_notify(uint result);
    void signal_on_rep_finished_notify();
    void signal_on_atomic_id_notify(uint type, uint intbase, uint limit);

    void signal_on_dev_state_changed(QString dev_name, uint new_state);
    void signal_on_dev_added(QString dev_name);
    void signal_on_dev_removed(QString dev_name);
    void signal_on_default_device_changed(QString dev_name, uint flow, uint role);
    void signal_on_open_mic_failed();
    void signal_on_open_speaker_failed();
    void signal_on_recording_error();
    void signal_on_playing_error();

    void signal_user_handup(uint uid);
    void signal_user_praised(uint uid);
    void signal_answer_sheet_authorization_error();

    // Emitted by the classroom's control-message dispatch.
    void signal_sync_answer_card(AnswerCardSyncCmd cmd);
    void signal_sync_score(ScoreSyncCmd cmd);
    void signal_user_afk_state_changed(uint uid, uint state);
    void signal_user_dev_auth_state_changed(uint uid, uint state);

private:
    ZoneFrameWrapper();
    ~ZoneFrameWrapper() override;

    bool GetLocalUser(Zontra::UserInfo &out) const;
    void StateOp(int operation, unsigned int uid, unsigned int value);
    void SetUserBits(unsigned int uid, UserStateBits bits, bool set);
    bool RefuseDuringAnswerSheet();
    int Send(quint32 dstUid, quint16 priority, const QByteArray &json, bool chat);
    void PostStatistic(quint32 eventId, quint32 uid, const QString &param1 = QString());
    static QString LocalUidText();
    static void LogFromLibrary(int level, const char *text);
    void KeepMember(const Zontra::UserInfo &member);
    void ForgetMember(uint32_t uid);
    void ForgetMembers();
    void SetMemberState(uint32_t uid, uint32_t bits, bool set);
    void SetMemberWord(uint32_t uid, uint32_t state);

    // On the library's thread: the event joins the line. Join adds under the line's lock,
    // where `admits` takes it first; whether it joined.
    bool Join(const std::function<void(RoomEventQueue &)> &add,
              bool notice = false,
              const std::function<bool()> &admits = {});
    void Arrive(RoomEventQueue::Event &&event);
    void ArriveNotice(std::function<void()> tell);
    // A notice of a replay: what follows is the room's record, not live members, until a room
    // is entered.
    void ArriveReplayNotice(std::function<void()> tell);
    // A member's own event (a control message, chat line or graph event), refused first
    // beyond its sender's rate or its share of the line (RoomIntake); whether it joined.
    bool ArriveFromMember(RoomIntake::Kind kind, RoomEventQueue::Event &&event);
    // Whether a board object's record `event` stands for a waiting one of the same key in
    // whole (Event::replaces).
    void FindReplacedObjectRecord(RoomEventQueue::Event *event);
    // A control message or chat line, within its sender's rate.
    void ArriveMessage(RoomEventQueue::Kind kind,
                       const char *callback,
                       uint32_t sender,
                       uint32_t receiver,
                       uint8_t priority,
                       const char *data,
                       uint16_t length);
    void ArriveMemberBit(uint32_t uid, uint32_t bit, bool set);
    void ArriveMic(bool local, uint32_t uid, bool open);
    // With m_roomMutex held. The clock members' rates are measured with.
    qint64 RateNow() const;
    // With m_roomMutex held: whether an event may join the line now (nothing while a dropped
    // line is being told).
    bool LineOpen() const;
    // With m_roomMutex held, on the library's thread: while the line holds a replay's bound,
    // waits until the window has told half of it.
    void WaitForReplayRoom(std::unique_lock<std::mutex> &lock);
    // With m_roomMutex held: whether the line holds less than the replay's bound divided by
    // `part`.
    bool ReplayLineBelow(int part) const;
    bool AdmitsFromMember(RoomIntake::Kind kind, const RoomEventQueue::Event &event);
    bool FitsMembersShare(const RoomEventQueue::Event &event, qint64 nowMs);
    // Whether more waits than the line holds.
    bool LineOverflows() const;
    // Returns whether the caller must post TellRoomEvents.
    bool Arrived();
    // Beyond the line's bound (RoomIntake): what waits is dropped, and the receivers hear of a
    // lost connection, after which they take the room's state again.
    void DropLine();
    void PostTellRoomEvents();
    // On the GUI thread: tells what waits for a share of this turn.
    void TellRoomEvents();
    void Tell(const RoomEventQueue::Event &event);
    void TellStates(const RoomEventQueue::StateRun &run);

    bool m_initialised = false;
    Zontra::IZoneFrame *m_zoneFrame = nullptr;
    QMap<uint, QByteArray> m_kvSnapshot;
    GraphSnapshot m_graphSnapshot;
    RotateStageManager *m_rotateStageManager = nullptr;
    bool m_rotatingStage = false;
    // Written by the library's thread and the GUI thread.
    std::atomic<bool> m_answerSheetRunning{false};
    // The other members as they are shown, as the room's events told so far leave them: the
    // library hands out each record with its name whole, whatever its size, and lookups come
    // at every chat line and list refresh. Written on the GUI thread as events are told.
    mutable std::mutex m_membersMutex;
    std::map<uint32_t, Zontra::UserInfo> m_members;

    // The line of the room's events; guarded by m_roomMutex, as are the bounds and the flags
    // after it.
    mutable std::mutex m_roomMutex;
    RoomEventQueue m_roomEvents;
    RoomIntake m_intake;
    std::function<qint64()> m_rateClock;
    // A call of TellRoomEvents is posted, or one that is telling posts the next.
    bool m_tellPosted = false;
    // The line was dropped; what arrives is dropped too until the receivers heard of it.
    bool m_lineDropped = false;
    // What arrives is a replay's; its reader waits for room in the line (WaitForReplayRoom).
    bool m_replaying = false;
    bool m_replayReaderWaits = false;
    std::condition_variable m_replayRoom;
    int m_mostWaiting = 0;
    bool m_catchingUp = false;
    // GUI thread: a call of TellRoomEvents is telling.
    bool m_telling = false;
    quint64 m_tellingPlace = 0;
    bool m_tellingPrompt = false;
    // GUI thread: what SetCommutesWithGraphEvents gave.
    QPointer<QObject> m_commutesContext;
    std::function<bool(const RoomEventQueue::Event &)> m_commutesWithGraphEvents;
};

} // namespace LS
