// The classroom window as the receiver of the room: the dispatch of control messages,
// key-value operations and snapshots, graph events and grants, room and user state, the
// video channel and device notices, the closing notices, the rebuild and the pens.

#include "ClassroomWindow.h"

#include "Base/LocaleText.h"
#include "Base/log/LogExcerpt.h"
#include "ClassroomWindow/Board/BlePenView.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/RobotPenMac.h"
#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsManager.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"
#include "ClassroomWindow/ClassOverNotificationWidget.h"
#include "ClassroomWindow/ClassroomMonitor.h"
#include "ClassroomWindow/ClassroomWndTitlebar.h"
#include "ClassroomWindow/ControlSenderPolicy.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCard.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/RebuildMask.h"
#include "Common/CustomMsgBox.h"
#include "Common/MovieLabel.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Global/HttpRoomServiceErrorCode.h"
#include "Http/Room/QtHttpRoomService.h"
#include "Http/Room/RoomServiceRecords.h"
#include "UserConfig.h"

#include "IZoneFrame.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMovie>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace LS {
namespace {

// Milliseconds, passed to ToastWidget::Display by the video, error and pen notices.
const int kToastMs = 3000;
// Bits of the room mode, tested one by one in applyRoomMode, so they combine: a mode of 0x300
// prohibits the chat and opens the microphones, 0x200 opens the microphones only.
const quint16 kRoomChatProhibited = 0x100;
const quint16 kRoomMicOpen = 0x200;

// Gives null for data that does not parse, after logging an excerpt behind the caller's own text.
// Every caller has to test the result before reading its type.
std::shared_ptr<BaseCmd> decode(const QByteArray &data, const char *failure)
{
    std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(data);
    if (!cmd)
        qCritical().noquote() << failure << LogExcerpt::of(data);
    return cmd;
}

// Told by the key alone, before any decoding: the bytes of a member package go to the canvas as
// they came and never pass through decode.
bool isPKMemberPackage(quint32 key)
{
    return SyncKeySpace::SpaceOf(key) == SyncKeySpace::PKMemberPackage;
}

// Drops the bits that name the key space and keeps the rest, which is the number of the package
// within that space.
int packageNumber(quint32 key)
{
    return int(key & ~SyncKeySpace::SpaceMask);
}

// An answer card has a rule of its own, which looks at the card and the sender. Every other
// command goes to the common policy, which also weighs the receiver. applyCtrlMessage asks this
// before it acts on anything.
bool senderMaySend(const BaseCmd &cmd, uint sender, uint receiver)
{
    if (const auto *card = dynamic_cast<const AnswerCardSyncCmd *>(&cmd))
        return AnswerCard::acceptsSender(*card, sender);
    return ControlSenderPolicy::allows(cmd, sender, receiver);
}

// Anybody can send any graph event. An erasure counts from the stroke's writer and from
// those who may edit every stroke, the pointer only from those whose toolbar offers it.
bool senderMayDraw(uint sender, const QByteArray &event)
{
    const BoardGlobalData *board = BoardGlobalData::getInstance();
    // The first byte carries the kind of the event. The caller has to rule out an empty array
    // first, as applyGraphData does, since at(0) needs at least one byte.
    switch (static_cast<quint8>(event.at(0))) {
    case GraphEventErase: {
        GraphWritingEraseEvent erase;
        // Copied into a local of the right type: the bytes of a QByteArray need not be aligned for
        // the struct, so its fields are not read in place.
        std::memcpy(&erase, event.constData(), sizeof(erase));
        if (board->mayErase(int(sender), quint64(erase.uniqueId)))
            return true;
        qWarning() << "erasure of another's stroke from" << sender << "dropped";
        return false;
    }
    case GraphEventPointer:
        return board->mayPoint(int(sender));
    // Writes do not come this way: applyGraphData hands them to the boards before this check, with
    // the sender filled in as their writer.
    default:
        return true;
    }
}

// A board object's record names the object of its key: one that names another would reach an
// object its key does not stand for.
bool objectRecordMatchesKey(uint key, const BaseCmd &cmd)
{
    const auto *object = dynamic_cast<const BoardSyncEvent *>(&cmd);
    // Passes a command that is no board object and a key outside the object space, so callers may
    // ask for every record. Within the space the low 16 bits must agree. The casts make a negative
    // id comparable: an object_id of -1 matches a key ending in 0xFFFF.
    if (!object || SyncKeySpace::SpaceOf(key) != SyncKeySpace::BoardObject ||
        quint16(object->object_id) == quint16(key))
        return true;
    qWarning() << "board object record under key" << key << "for object" << object->object_id
               << "dropped";
    return false;
}

// Acts that leave every graph event doing what it does, applied before or after it: chat
// lines; a hand, a praise and a member's absence, which only show on the member's seat and in
// lists; a whiteboard's view state. Anything else may meet a board, a right or a stroke, and is
// told in its place.
bool commutesWithGraphEvents(const CanvasView *canvas, const RoomEventQueue::Event &event)
{
    switch (event.kind) {
    case RoomEventQueue::Chat:
        return true;
    case RoomEventQueue::Control: {
        // A message that cannot be read gives null and so false: what is unknown keeps its place
        // among the graph events.
        const std::shared_ptr<BaseCmd> cmd = PeekJsonSyncCmd(event.data);
        return cmd && (cmd->type == HandupCmd::kType || cmd->type == PraiseCmd::kType ||
                       cmd->type == UserAFKStateChangedCmd::kType);
    }
    case RoomEventQueue::KeySet: {
        // The space is compared before the record is parsed, so most keys are settled without
        // touching their data. Without a canvas nobody can judge the record, and it keeps its
        // place.
        if (!canvas || SyncKeySpace::SpaceOf(event.first) != SyncKeySpace::CoursewareState)
            return false;
        const std::shared_ptr<BaseCmd> cmd = PeekJsonSyncCmd(event.data);
        return cmd && canvas->StateOnlyMovesWhiteboard(*cmd);
    }
    default:
        return false;
    }
}

} // namespace

// ---- Wiring ----

void ClassroomWindow::InitEventConnects()
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // The lambda reads m_canvasView at each call and not once here, so the answer follows the
    // canvas the window has at that moment, or its absence.
    bridge->SetCommutesWithGraphEvents(this, [this](const RoomEventQueue::Event &event) {
        return commutesWithGraphEvents(m_canvasView, event);
    });
    // With the window as receiver, Qt drops these connections when it is destroyed. The default
    // connection type calls a slot directly when the signal comes from the window's own thread and
    // queues it otherwise.
    connect(bridge, &ZoneFrameWrapper::signal_on_ctrl_message, this,
            &ClassroomWindow::OnCtrlMessage);
    connect(bridge, &ZoneFrameWrapper::signal_on_kv_op_notify, this,
            &ClassroomWindow::OnKVOpNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_kv_sync_notify, this,
            &ClassroomWindow::OnKVSyncNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_graph_data, this, &ClassroomWindow::OnGraphData);
    connect(bridge, &ZoneFrameWrapper::signal_on_graph_sync_data, this,
            &ClassroomWindow::OnGraphSyncData);
    connect(bridge, &ZoneFrameWrapper::signal_on_atomic_id_notify, this,
            &ClassroomWindow::OnAtomicIdNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_state_info, this, &ClassroomWindow::OnStateInfo);
    connect(bridge, &ZoneFrameWrapper::signal_on_room_state_init_notify, this,
            &ClassroomWindow::OnRoomStateInitNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_room_state_change_notify, this,
            &ClassroomWindow::OnRoomStateChangeNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_auth_state_change, this,
            &ClassroomWindow::OnUserAuthStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_head_state_change, this,
            &ClassroomWindow::OnUserHeadStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_error_notify, this,
            &ClassroomWindow::OnVchErrorNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_disconnect_notify, this,
            &ClassroomWindow::OnVchDisconnectNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_start_record, this,
            &ClassroomWindow::OnVchStartRecord);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_stop_record, this,
            &ClassroomWindow::OnVchStopRecord);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_start_play, this,
            &ClassroomWindow::OnVchStartPlay);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_stop_play, this,
            &ClassroomWindow::OnVchStopPlay);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_adjust, this, &ClassroomWindow::OnVchAdjust);
    connect(bridge, &ZoneFrameWrapper::signal_on_dev_state_changed, this,
            &ClassroomWindow::OnDevStateChanged);
    connect(bridge, &ZoneFrameWrapper::signal_on_dev_added, this, &ClassroomWindow::OnDevAdded);
    connect(bridge, &ZoneFrameWrapper::signal_on_dev_removed, this, &ClassroomWindow::OnDevRemoved);
    connect(bridge, &ZoneFrameWrapper::signal_on_default_device_changed, this,
            &ClassroomWindow::OnDefaultDeviceChanged);
    connect(bridge, &ZoneFrameWrapper::signal_on_open_mic_failed, this,
            &ClassroomWindow::OnOpenMicFailed);
    connect(bridge, &ZoneFrameWrapper::signal_on_open_speaker_failed, this,
            &ClassroomWindow::OnOpenSpeakerFailed);
    connect(bridge, &ZoneFrameWrapper::signal_on_recording_error, this,
            &ClassroomWindow::OnRecordingError);
    connect(bridge, &ZoneFrameWrapper::signal_on_playing_error, this,
            &ClassroomWindow::OnPlayingError);
    connect(bridge, &ZoneFrameWrapper::signal_on_kickout_notify, this,
            &ClassroomWindow::OnKickoutNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_lock_notify, this, &ClassroomWindow::OnLockNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_class_over, this, &ClassroomWindow::OnClassOver);
    connect(bridge, &ZoneFrameWrapper::signal_on_error, this, &ClassroomWindow::OnError);
    connect(bridge, &ZoneFrameWrapper::signal_on_disconnect_notify, this,
            &ClassroomWindow::OnDisconnectNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_chat_message, this,
            &ClassroomWindow::OnChatMessage);
    connect(bridge, &ZoneFrameWrapper::signal_on_blob_data, this, &ClassroomWindow::OnBlobData);
    connect(bridge, &ZoneFrameWrapper::signal_on_blob_data_progress, this,
            &ClassroomWindow::OnBlobDataProgress);
    connect(bridge, &ZoneFrameWrapper::signal_on_publish_notify, this,
            &ClassroomWindow::OnPublishNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_mic_state_change, this,
            &ClassroomWindow::OnUserMicStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_stage_state_change, this,
            &ClassroomWindow::OnUserStageStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_chat_state_change, this,
            &ClassroomWindow::OnUserChatStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_kick_state_change, this,
            &ClassroomWindow::OnUserKickStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_connect_notify, this,
            &ClassroomWindow::OnVchConnectNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_state, this, &ClassroomWindow::OnVchState);
    connect(bridge, &ZoneFrameWrapper::signal_user_handup, this, &ClassroomWindow::OnUserHandup);
    // The monitor and the title bar are connected only if they exist by now; this function does
    // not come back for one created later.
    if (m_monitor)
        connect(m_monitor, &ClassroomMonitor::showClassOverNotification, this,
                &ClassroomWindow::onShowClassOverNotification);
    if (m_titleBar)
        connect(m_titleBar, &ClassroomWndTitlebar::signal_blePenClicked, this,
                &ClassroomWindow::OnBlePenClicked);
}

// The bodies from here to OnCanvasPosChanged are empty: the notices may arrive, and the window
// changes nothing for them. InitEventConnects connects all of these slots but OnCanvasPosChanged.
void ClassroomWindow::OnChatMessage(uint, uint, uchar, const QByteArray &) {}
void ClassroomWindow::OnBlobData(uint, uint, ushort, const QByteArray &) {}
void ClassroomWindow::OnBlobDataProgress(int, uint, ushort, int, int) {}
void ClassroomWindow::OnPublishNotify(uchar, const QByteArray &) {}
void ClassroomWindow::OnUserMicStateChange(uint, bool) {}
void ClassroomWindow::OnUserStageStateChange(uint, bool) {}
void ClassroomWindow::OnUserChatStateChange(uint, bool) {}
void ClassroomWindow::OnUserKickStateChange(uint, bool) {}
void ClassroomWindow::OnVchConnectNotify(int) {}
void ClassroomWindow::OnVchState(uint, uint) {}
void ClassroomWindow::OnUserHandup(uint) {}
void ClassroomWindow::OnCanvasPosChanged() {}

// ---- Control messages ----

void ClassroomWindow::OnCtrlMessage(uint sender_id,
                                    uint reciver_id,
                                    uchar pri,
                                    const QByteArray &data)
{
    Q_UNUSED(pri)
    applyCtrlMessage(sender_id, reciver_id, data);
}

void ClassroomWindow::applyCtrlMessage(uint sender_id, uint reciver_id, const QByteArray &data)
{
    // Decoding, then the sender check, then the dispatch. A message that fails either of the first
    // two leaves no effect but a log line, so a new case below may rely on both having passed.
    const std::shared_ptr<BaseCmd> cmd = decode(data, "parse ctrl json data failed: ");
    if (!cmd)
        return;
    if (!senderMaySend(*cmd, sender_id, reciver_id)) {
        qWarning() << "control message of type" << cmd->type << "from" << sender_id
                   << "dropped: the sender may not send it";
        return;
    }
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // What acts on this machine or speaks for its user comes from a live class only.
    const auto liveForThisUser = [this](uint uid) {
        const UserConfig *user = UserConfig::Get();
        // In any other class mode, or before there is a user configuration, the answer is no for
        // every uid, so neither the echo report nor the camera is started.
        return m_classMode == ClassModeLive && user && uid == user->GetUid();
    };
    switch (cmd->type) {
    case HandupCmd::kType:
        // The type number picks the case, the cast confirms the class behind it. A command whose
        // class does not fit its number is dropped without effect. The cases below that unpack
        // their command do the same.
        if (const auto *c = dynamic_cast<const HandupCmd *>(cmd.get()))
            bridge->OnUserHandup(uint(c->uid));
        break;
    case PraiseCmd::kType:
        if (const auto *c = dynamic_cast<const PraiseCmd *>(cmd.get()))
            bridge->OnUserPraised(uint(c->uid));
        break;
    case ReportEchoCmd::kType:
        if (const auto *c = dynamic_cast<const ReportEchoCmd *>(cmd.get());
            c && liveForThisUser(uint(c->uid)))
            ReportEcho();
        break;
    case AnswerCardSyncCmd::kType:
        if (const auto *c = dynamic_cast<const AnswerCardSyncCmd *>(cmd.get()))
            emit bridge->signal_sync_answer_card(*c);
        break;
    case ScoreSyncCmd::kType:
        if (const auto *c = dynamic_cast<const ScoreSyncCmd *>(cmd.get()))
            emit bridge->signal_sync_score(*c);
        break;
    case GadgetDestroyCmd::kType:
    case DiceGadgetPlayCmd::kType:
    case RaceGadgetStartCmd::kType:
    case RaceGadgetFinishCmd::kType:
    case TimerGadgetStartCmd::kType:
        // The manager gets a bare pointer, while the local cmd holds the object. It is good for
        // the length of this call only.
        GadgetsManager::getInstance()->dispatchGadgetMessage(cmd.get());
        break;
    case PPTTriggerSyncCommand::kType:
        if (m_canvasView)
            m_canvasView->HandlePPTTriggerCmd(cmd);
        break;
    case UserAFKStateChangedCmd::kType:
        if (const auto *c = dynamic_cast<const UserAFKStateChangedCmd *>(cmd.get()))
            emit bridge->signal_user_afk_state_changed(uint(c->uid), uint(c->state));
        break;
    case UserDeviceAuthorizationStateCmd::kType:
        // The user is the sender; the command names nobody.
        if (const auto *c = dynamic_cast<const UserDeviceAuthorizationStateCmd *>(cmd.get()))
            emit bridge->signal_user_dev_auth_state_changed(sender_id, c->state_bits);
        break;
    case PreOpenCameraCmd::kType:
        // The camera opens for a request made to this user, not for one to everybody.
        if (liveForThisUser(reciver_id))
            bridge->handlePreOpenCameraMsg();
        break;
    // A type without a case is ignored quietly, so a message this window does not know does no
    // harm to the ones after it.
    default:
        break;
    }
}

// ---- Key-value store ----

void ClassroomWindow::OnKVOpNotify(uint op, uint key, const QByteArray &data)
{
    applyKeyOperation(op, key, data);
}

bool ClassroomWindow::skipsWindowClosedAtOnce(uint key, const std::shared_ptr<BaseCmd> &meta)
{
    // A window described and closed again (its state key deleted) before anything else about
    // it is not built: the canvas applies only what opening and closing it leaves behind. A
    // window opened and closed over and over costs no more than its records, whatever other
    // windows do meanwhile.
    const quint16 id = quint16(key & 0xFFF);
    // Asked before the look ahead, because it needs only the description at hand. Most of the work
    // below is spared for a window that could not be skipped anyway.
    if (!m_canvasView || !m_canvasView->ClosesWithoutBuilding(meta, id))
        return false;
    // The deletion of this key is what counts as the closing. The look ahead succeeds only if it
    // gets there.
    const quint32 stateKey = SyncKeySpace::CoursewareStateKey(id);
    // True for state and description keys of a different window number. A second description of
    // this same window is not among them and so stops the look, as does a key of any other space.
    const auto otherWindows = [id](quint32 key) {
        const quint32 space = SyncKeySpace::SpaceOf(key);
        return (space == SyncKeySpace::CoursewareState || space == SyncKeySpace::CoursewareDesc) &&
               quint16(key & 0xFFF) != id;
    };
    // Read under the line's lock: only what the look needs; the records are read after.
    QVector<QByteArray> stateRecords;
    // Collected and judged only after the look, since decoding each message under the lock would
    // hold up whoever else needs the line.
    QVector<QByteArray> controls;
    QVector<QByteArray> others;
    using Look = RoomEventQueue::Look;
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    RoomEventQueue::Marked marked;
    // The look reads the waiting events in turn. End means the closing was found, Stop that
    // something may meet the window, Take marks an event to be removed later, and Pass leaves it
    // waiting. Nothing is removed by the look itself.
    const bool closed = bridge->lookAheadInRoomEvents(
        [&](const RoomEventQueue::Event &event) {
            switch (event.kind) {
            case RoomEventQueue::Chat:
                return Look::Pass;
            case RoomEventQueue::Graph:
                // A graph event carries its board's number in second. A stroke on this window's
                // board means the window was used, so it has to be built.
                return event.second == id ? Look::Stop : Look::Pass;
            case RoomEventQueue::Control:
                controls.append(event.data);
                return Look::Pass;
            case RoomEventQueue::KeyDelete:
                if (event.first == stateKey)
                    return Look::End;
                return otherWindows(event.first) ? Look::Pass : Look::Stop;
            case RoomEventQueue::KeySet:
                if (event.first == stateKey) {
                    // Both kept for judging and marked: if the window is skipped, its states must
                    // not stay behind in the line, where they would later be applied to a window
                    // that was never built.
                    stateRecords.append(event.data);
                    return Look::Take;
                }
                if (!otherWindows(event.first))
                    return Look::Stop;
                // The key speaks for another window, but the record itself is still to be asked,
                // after the lock is released.
                others.append(event.data);
                return Look::Pass;
            default:
                return Look::Stop;
            }
        },
        RoomIntake::kClosedWindowLookAhead, &marked);
    // No closing within reach, or something in between that matters. The caller then handles the
    // description as usual, and the line is as it was.
    if (!closed)
        return false;
    // Chat, other boards' strokes, other windows' records and control messages other than a
    // slide's do not meet the window; anything else may.
    for (const QByteArray &control : qAsConst(controls)) {
        const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(control);
        // A control message that does not decode passes too: applyCtrlMessage will drop it when
        // its turn comes, so it cannot meet the window.
        if (cmd && cmd->type == PPTTriggerSyncCommand::kType)
            return false;
    }
    for (const QByteArray &record : qAsConst(others)) {
        if (!m_canvasView->RecordOfAnotherWindow(ConvertJsonToSyncCmd(record), id))
            return false;
    }
    QVector<std::shared_ptr<BaseCmd>> states;
    for (const QByteArray &record : qAsConst(stateRecords)) {
        std::shared_ptr<BaseCmd> state = ConvertJsonToSyncCmd(record);
        // One state the canvas does not accept is enough to give up the shortcut. Up to this point
        // nothing has been changed, so returning false is free of consequences.
        if (!m_canvasView->StateOfWindowClosedAtOnce(state, id))
            return false;
        states.append(std::move(state));
    }
    // The point of no return: the marked state records leave the line, and the canvas gets them
    // together with the description in the one call below. True tells applyKeyOperation not to
    // handle the description again.
    bridge->takeOutRoomEvents(marked);
    m_canvasView->HandleCWOpenedToCloseAtOnce(meta, id, states);
    return true;
}

void ClassroomWindow::applyKeyOperation(uint op, uint key, const QByteArray &data)
{
    // Every key operation ends at the canvas, even the camera layout, so without one there is
    // nothing to apply it to.
    if (!m_canvasView)
        return;
    // A deletion is settled by its key alone. It has to be handled before decode, which would
    // report its data as a parse failure if there is none.
    if (op == Zontra::KV_DELETE) {
        m_canvasView->HandleDeleteKey(key);
        return;
    }
    if (op != Zontra::KV_SET)
        return;
    // Must stay ahead of decode: a package is not read as a command here but handed on raw under
    // its number.
    if (isPKMemberPackage(key)) {
        m_canvasView->HandlePKUserInfoPackageData(packageNumber(key), data);
        return;
    }
    const std::shared_ptr<BaseCmd> cmd = decode(data, "parse kv json failed: ");
    if (!cmd || !objectRecordMatchesKey(key, *cmd))
        return;
    // Only a description that arrives under a description key may take the shortcut, because the
    // window's number is read from the key. When the shortcut applies, the window is opened and
    // closed already and the switch must not see it.
    if (SyncKeySpace::SpaceOf(key) == SyncKeySpace::CoursewareDesc &&
        cmd->type == CWMetaSyncCmd::kType && skipsWindowClosedAtOnce(key, cmd))
        return;
    switch (cmd->type) {
    case CWMetaSyncCmd::kType:
    case CWStateSyncCmd::kType:
        m_canvasView->HandleCWCmd(cmd);
        break;
    case CWTotalStateSyncCmd::kType:
        m_canvasView->HandleCWTotalStateCmd(cmd);
        break;
    case UserCameraStateCmd::kType:
        HandleCameraStateSyncCmd(cmd);
        break;
    case RotateStageData::kType:
        m_canvasView->HandleRotateStageData(cmd);
        break;
    case PraiseRankingData::kType:
        // The canvas is told only that the ranking changed; the record itself is not handed over.
        m_canvasView->HandlePraiseRankingState();
        break;
    case PPTH5TriggerSyncCommand::kType:
        m_canvasView->HandlePPTH5TriggerCmd(cmd);
        break;
    case AnswerSheetUserCmd::kType:
    case AnswerSheetBoardCmd::kType:
    case AnswerSheetActionCmd::kType:
        m_canvasView->handleAnswerSheetCommand(cmd);
        break;
    case PKMetaSyncCmd::kType:
        m_canvasView->HandlePKMetaData(cmd);
        break;
    // Records of other types are accepted by the store and have no effect here.
    default:
        break;
    }
}

// Applies a whole snapshot of the store in two passes. The first sorts the records by type, the
// second hands them to the canvas in a fixed order, because the order of the keys is not the order
// in which the parts need each other.
void ClassroomWindow::OnKVSyncNotify(const QMap<uint, QByteArray> &kv_data)
{
    // Stays false until the last line. There is no way out in between, and a return added there
    // would leave the board events waiting for a synchronization that never ends.
    BoardEventHandler::setSynchronizationFinished(false);
    // The boards come with this snapshot, the room's strokes only with the graph snapshot.
    BoardGlobalData::getInstance()->awaitUnitIdBase();
    // Lists for the types that occur once per window or user. The single pointers below keep one
    // record each, and stay null if the snapshot has none.
    QVector<std::shared_ptr<BaseCmd>> metas;
    QVector<std::shared_ptr<BaseCmd>> states;
    QVector<std::shared_ptr<BaseCmd>> sheetUsers;
    std::shared_ptr<BaseCmd> totals, cameraLayout, rotateStage, praiseRanking, h5Trigger,
        sheetBoard, sheetAction, pkMeta;
    QVector<QPair<int, QByteArray>> packages;
    // QMap walks its keys in ascending order.
    for (auto it = kv_data.cbegin(); it != kv_data.cend(); ++it) {
        if (isPKMemberPackage(it.key())) {
            // Set aside undecoded, like in applyKeyOperation, and in ascending order of their
            // numbers since the map is walked in ascending order.
            packages.append({packageNumber(it.key()), it.value()});
            continue;
        }
        std::shared_ptr<BaseCmd> cmd = decode(it.value(), "parse kv sync json data failed: ");
        // A record that cannot be read or names another object is left out alone; the rest of the
        // snapshot still applies.
        if (!cmd || !objectRecordMatchesKey(it.key(), *cmd))
            continue;
        switch (cmd->type) {
        case CWMetaSyncCmd::kType:
            metas.append(cmd);
            break;
        case CWStateSyncCmd::kType:
            states.append(cmd);
            break;
        case CWTotalStateSyncCmd::kType:
            // For the types kept singly a later record replaces an earlier one, so of two with the
            // same type the one under the higher key counts.
            totals = cmd;
            break;
        case UserCameraStateCmd::kType:
            cameraLayout = cmd;
            break;
        case RotateStageData::kType:
            rotateStage = cmd;
            break;
        case PraiseRankingData::kType:
            praiseRanking = cmd;
            break;
        case PPTH5TriggerSyncCommand::kType:
            h5Trigger = cmd;
            break;
        case AnswerSheetUserCmd::kType:
            sheetUsers.append(cmd);
            break;
        case AnswerSheetBoardCmd::kType:
            sheetBoard = cmd;
            break;
        case AnswerSheetActionCmd::kType:
            sheetAction = cmd;
            break;
        case PKMetaSyncCmd::kType:
            pkMeta = cmd;
            break;
        default:
            break;
        }
    }
    if (m_canvasView) {
        // Called even when the snapshot holds no window at all: the lists may be empty and the
        // totals null. The answer sheet call below likewise takes what there is.
        m_canvasView->HandleInitCWCmd(metas, states, totals);
        m_canvasView->handleAnswerSheetInitCommand(sheetUsers, sheetBoard, sheetAction);
        if (cameraLayout)
            HandleCameraStateSyncCmd(cameraLayout);
        if (rotateStage)
            m_canvasView->HandleInitRotateStageData(rotateStage);
        if (praiseRanking)
            m_canvasView->HandlePraiseRankingState();
        // The contest takes its member packages while it has no meta yet.
        for (const auto &package : qAsConst(packages)) {
            // An empty package says nothing about a member and is passed over.
            if (!package.second.isEmpty())
                m_canvasView->HandlePKUserInfoPackageData(package.first, package.second);
        }
        // Comes after the packages: once the contest has its meta, it no longer takes them the way
        // the snapshot needs.
        if (pkMeta)
            m_canvasView->HandlePKMetaData(pkMeta);
        // Last of the records, so that the courseware windows from HandleInitCWCmd are there when
        // it is applied.
        if (h5Trigger)
            m_canvasView->HandlePPTH5TriggerCmd(h5Trigger);
    }
    // Done while synchronization still counts as unfinished, after all windows of the snapshot are
    // in place.
    if (m_canvasView)
        m_canvasView->activateCurrentBoardView();
    BoardEventHandler::setSynchronizationFinished(true);
}

// Shared by the single operation and the snapshot. A command of another class, or a missing
// canvas, makes it do nothing.
void ClassroomWindow::HandleCameraStateSyncCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    auto layout = std::dynamic_pointer_cast<UserCameraStateCmd>(cmd);
    if (!layout || !m_canvasView)
        return;
    m_canvasView->HandlePeerViewSyncCmd(layout);
}

// ---- Graph events and grants ----

void ClassroomWindow::OnGraphData(uint uid, const QByteArray &data)
{
    // The place and the promptness belong to the event the bridge is telling at this moment, so
    // they are read here, inside the slot, and passed on as plain values.
    const ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    applyGraphData(uid, data, bridge->TellingPlace(), bridge->TellingPrompt());
}

void ClassroomWindow::applyGraphData(uint uid, const QByteArray &data, quint64 place, bool prompt)
{
    BoardViewManager *boards = BoardViewManager::getInstance();
    // Write events reach the board with their writer appended; a short event is dropped. They
    // are nearly all that comes, a backlog's worth at a time: widened on the stack, not copied.
    if (!data.isEmpty() && static_cast<quint8>(data.at(0)) == GraphEventWrite) {
        GraphWritingWriteEvent write;
        // On success the boards get the widened struct, so the size given is that of the struct
        // and not of the data received. It lives on the stack and is valid during the dispatch
        // only.
        if (widenWriteEvent(uid, data.constData(), data.size(), write))
            boards->dispatchGraphEvent(&write, int(sizeof(write)), place, prompt);
        return;
    }
    // An event that cannot be converted comes back empty. That test has to stand first in the
    // condition below, as senderMayDraw reads the first byte.
    const QByteArray event = toBoardGraphEvent(uid, data);
    if (event.isEmpty() || !senderMayDraw(uid, event))
        return;
    // The pointer leads into the local array and is good until this function returns. The size
    // goes along because events differ in length.
    boards->dispatchGraphEvent(reinterpret_cast<const GraphEvent *>(event.constData()),
                               event.size(), place);
}

void ClassroomWindow::OnGraphSyncData(const GraphSnapshot &data)
{
    BoardViewManager *boards = BoardViewManager::getInstance();
    // The record lies at the places set aside for it just before the notice telling it.
    const quint64 notice = ZoneFrameWrapper::GetInstance()->TellingPlace();
    // A negative size is taken as none before the cast, which would otherwise turn it into a huge
    // number.
    const quint64 events = quint64(qMax(data.size(), 0));
    // The notice's place less the number of events is the place of the first one: a notice at 120
    // with 50 events puts them at 70 to 119. With a notice at 30 the subtraction would wrap round,
    // so 0 is passed instead.
    boards->synchronizeGraphEvent(data, notice > events ? notice - events : 0);
    if (m_rebuildMask) {
        // The mask lifts once the boards show the room's strokes, not before: the class
        // would watch them fill in. A connection lost again before that keeps it for the
        // new rebuild, whose own snapshot lifts it.
        const int rebuild = m_rebuildCount;
        // The lambda has to cut its own connection, whose handle exists only once connect has
        // returned. The shared pointer gives it a place to find the handle, and the queued
        // delivery ensures that the handle is filled in by then.
        auto shown = std::make_shared<QMetaObject::Connection>();
        // Queued: lifting the mask draws the boards, which must not happen mid-slice.
        *shown = connect(
            boards, &BoardViewManager::synchronized, this,
            [this, rebuild, shown] {
                // Cut in either case, also when the number is outdated: one snapshot waits for one
                // report.
                disconnect(*shown);
                if (rebuild == m_rebuildCount)
                    HideRebuildMask();
            },
            Qt::QueuedConnection);
    }
    if (m_classMode == ClassModeLive)
        InitGadgetsView();
}

void ClassroomWindow::OnAtomicIdNotify(uint type, uint base, uint limit)
{
    // A type other than 0 brings a single id in base, meant for the object waiting for its place
    // in the stacking order. Type 0 brings a block of object ids and goes on below.
    if (type != 0) {
        BoardGlobalData::getInstance()->updatePendingZObject(int(base));
        return;
    }
    // The library grants a block as its first id and a count.
    const uint count = limit;
    if (count == 0) {
        qWarning() << "empty object-id block at" << base << "ignored";
        return;
    }
    // The end is inclusive: a block of 100 ids from 1000 ends at 1099. An empty block is refused
    // above, because its last id would come out below its first.
    const int last = int(base + count - 1);
    // The tag announces the block in the room's store, so that the others can see who holds which
    // ids.
    BoardTagSyncEvent tag;
    tag.to_uid = 0;
    tag.ver = 1;
    tag.cw_id = 0;
    tag.cw_zorder = 0;
    tag.z = 0;
    tag.page = 0;
    // Narrowed to 16 bits: base 40000 is stored as -25536. The unsigned cast in
    // objectRecordMatchesKey turns it back into 40000. The full number travels in tag.base.
    tag.object_id = qint16(quint16(base));
    const UserConfig *user = UserConfig::Get();
    tag.creator_id = user ? qint32(user->GetUid()) : 0;
    tag.base = qint32(base);
    tag.limit = last;
    // Key and object_id are both made from base, as objectRecordMatchesKey demands of every record
    // in this space. Giving the tag another id would make the receivers drop it.
    ZoneFrameWrapper::GetInstance()->KVSet(SyncKeySpace::BoardObject | base, &tag);
    // Takes the first and the last id, not the count that came from the library.
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(int(base), last);
}

// ---- Network statistics, room and user state ----

void ClassroomWindow::OnStateInfo(const QString &info)
{
    const QJsonDocument document = QJsonDocument::fromJson(info.toUtf8());
    // A report that is no JSON object changes nothing; the title bar and the label keep what they
    // last showed.
    if (!document.isObject())
        return;
    const QJsonObject report = document.object();
    // A missing field reads as 0. For inum that counts as a bad network, while a missing rtt or
    // loss counts as a good one.
    const int inum = report.value(QStringLiteral("inum")).toInt();
    const int rtt = report.value(QStringLiteral("rtt")).toInt();
    const int loss = report.value(QStringLiteral("loss")).toInt();
    if (m_titleBar)
        m_titleBar->SetNetStatus(loss, rtt);
    // The limits belong to different sides: an rtt of 299 with a loss of 79 still hides the label,
    // an rtt of 300 or a loss of 80 shows it.
    if (inum != 0 && rtt <= 299 && loss < 80) {
        // The label may not exist yet if the network has been good so far.
        if (networkStateLabel())
            networkStateLabel()->hide();
    } else {
        showNetworkStateLabel();
    }
}

// Splits the room mode into the chat's prohibition and the microphone state. The initial flag
// reaches the chat only, which is thus able to tell the state found on entering from a change
// during the class. The microphone state is set even without a canvas.
void ClassroomWindow::applyRoomMode(ushort roomMode, bool initial)
{
    if (m_canvasView) {
        if (PublicChatView *chat = m_canvasView->GetChatView())
            chat->setGlobalProhibit(roomMode & kRoomChatProhibited, initial);
    }
    PeerViewManager::GetInstance()->setRoomMicOpenState(roomMode & kRoomMicOpen);
}

void ClassroomWindow::OnRoomStateInitNotify(uint room_id, ushort room_mode, ushort room_state)
{
    Q_UNUSED(room_id)
    Q_UNUSED(room_state)
    applyRoomMode(room_mode, true);
}

void ClassroomWindow::OnRoomStateChangeNotify(uint room_id, ushort room_mode, ushort room_state)
{
    Q_UNUSED(room_id)
    Q_UNUSED(room_state)
    applyRoomMode(room_mode, false);
}

void ClassroomWindow::OnUserAuthStateChange(uint uid, bool set)
{
    Q_UNUSED(uid)
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // A block is requested only when a right is given, never for the teacher, and not while a
    // valid block is held. OnAtomicIdNotify records the block when it is granted.
    if (set && !bridge->IsSelfTeacher() &&
        !BoardGlobalData::getInstance()->isObjectIdBaseLimitValid())
        bridge->RequestBoardObjectIdBlock();
}

void ClassroomWindow::OnUserHeadStateChange(uint uid, bool set)
{
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    Zontra::UserInfo self;
    // Only this user's own picture is resized here. get_local_user gives 0 on success, and self is
    // not to be read otherwise.
    if (!zone || zone->get_local_user(self) != 0 || self.uid != uid)
        return;
    // The teacher's picture stays large whatever the notice says. For anybody else set decides:
    // 320 by 240 when it is true, 180 by 136 when it is false. OnVchStartRecord follows the same
    // sizes and must change together with this.
    const bool large = IsTeacher(self.role) || set;
    const int32_t rect[4] = {0, 0, large ? 320 : 180, large ? 240 : 136};
    zone->set_video_resolution(rect);
}

// ---- Video channel and devices ----

void ClassroomWindow::OnVchStartRecord(uchar pic_id)
{
    // Only picture 0, the camera, is started from here. OnVchStopRecord also knows picture 1, the
    // screen.
    if (pic_id != 0)
        return;
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    Zontra::UserInfo self;
    if (!zone || zone->get_local_user(self) != 0)
        return;
    // No new value comes with this notice, so the user's stored state is asked for the bit that
    // OnUserHeadStateChange gets as its argument.
    const bool large = IsTeacher(self.role) || HasStateBit(self.state, UserStateBit::Head);
    const int32_t rect[4] = {0, 0, large ? 320 : 180, large ? 240 : 136};
    zone->start_video_capture(rect);
}

void ClassroomWindow::OnVchStopRecord(uchar pic_id)
{
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    if (!zone)
        return;
    // Each picture has its own capture to stop; any number but 0 and 1 is ignored.
    if (pic_id == 0)
        zone->stop_video_capture();
    else if (pic_id == 1)
        zone->stop_screen_capture();
}

void ClassroomWindow::OnVchStartPlay(uint uid, uchar pic_id)
{
    if (Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
        zone->play_user_video(uid, pic_id);
}

void ClassroomWindow::OnVchStopPlay(uint uid, uchar pic_id)
{
    if (Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
        zone->stop_user_video(uid, pic_id);
}

// Brings sending, receiving and recording of video back to the start. A lost channel and a channel
// error both end here; only the error also tells the user. Without a zone there is nothing to
// reset.
void ClassroomWindow::resetVideo()
{
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    if (!zone)
        return;
    zone->reset_video_sender();
    zone->reset_video_receiver();
    zone->stop_video_record(0);
}

void ClassroomWindow::OnVchDisconnectNotify()
{
    resetVideo();
}

void ClassroomWindow::OnVchErrorNotify(int res)
{
    Q_UNUSED(res)
    resetVideo();
    ToastWidget::Display(this, text("IDS_VIDEO_ERROR"), kToastMs);
}

void ClassroomWindow::OnVchAdjust(uchar pic_id, uint rate, int flag)
{
    // This notice and the device notices below are only written to the log; nothing in the window
    // adapts to them.
    qInfo("Vch adjust, pic_id: %u, rate: %u, flag: %d", uint(pic_id), rate, flag);
}

void ClassroomWindow::OnDevStateChanged(const QString &dev_name, uint new_state)
{
    // The temporary made by toUtf8 lives until the end of the statement, so its pointer is valid
    // for the call. It must not be stored in a variable for use in a later statement.
    qInfo("Device state changed, dev name: %s, new state: %u", dev_name.toUtf8().constData(),
          new_state);
}

void ClassroomWindow::OnDevAdded(const QString &dev_name)
{
    qInfo("Device added, dev name: %s", dev_name.toUtf8().constData());
}

void ClassroomWindow::OnDevRemoved(const QString &dev_name)
{
    qInfo("Device removed, dev name: %s", dev_name.toUtf8().constData());
}

void ClassroomWindow::OnDefaultDeviceChanged(const QString &dev_name, uint flow, uint role)
{
    qWarning("Default device changed, new default dev: %s, flow: %u, role: %u",
             dev_name.toUtf8().constData(), flow, role);
}

void ClassroomWindow::OnOpenMicFailed()
{
    qCritical("Open mic failed");
}

void ClassroomWindow::OnOpenSpeakerFailed()
{
    qCritical("Open speaker failed");
}

void ClassroomWindow::OnRecordingError()
{
    qCritical("Recording error");
}

void ClassroomWindow::OnPlayingError()
{
    qCritical("Playing error");
}

// ---- Room-closing notices and the countdown ----

void ClassroomWindow::showClosingBox(const QString &message)
{
    // The window may be gone by the time the user confirms. The guarded pointer is null then,
    // where a captured this would dangle.
    QPointer<ClassroomWindow> window(this);
    CustomMsgBox::InformationWithShow(
        this, text("IDS_TIP"), message,
        [window] {
            if (window)
                window->close();
        },
        {}, CustomMsgBox::ConfirmBtn);
}

// The part common to being removed, a locked room and the end of the class: the rotation on the
// stage is stopped while the zone is still in the room, then the room is left. The window itself
// stays open until the box is confirmed.
void ClassroomWindow::leaveRoomForNotice()
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    bridge->StopRotateStage();
    if (Zontra::IZoneFrame *zone = bridge->GetZoneFrameInterface())
        zone->leave_room();
}

void ClassroomWindow::OnKickoutNotify(uint uid)
{
    Q_UNUSED(uid)
    leaveRoomForNotice();
    // Stopped so that no countdown to the end of the class goes on for a user who is out of it.
    if (m_monitor)
        m_monitor->stopMonitor();
    showClosingBox(text("IDS_KICKED_OUT_ROOM"));
}

void ClassroomWindow::OnLockNotify()
{
    // The monitor keeps running: the countdown may still show under the box.
    leaveRoomForNotice();
    showClosingBox(text("IDS_ROOM_LOCKED"));
}

void ClassroomWindow::OnClassOver()
{
    // The H5 courseware is closed first, while the room has not been left yet.
    if (m_canvasView)
        m_canvasView->CloseAllH5CW();
    leaveRoomForNotice();
    if (m_monitor)
        m_monitor->stopMonitor();
    showClosingBox(text("IDS_CLASS_END"));
    // Sent last, when the room is left, the monitor stopped and the box requested.
    emit signal_endClass();
}

void ClassroomWindow::OnError(uint code)
{
    const QString detail = ZoneFrameWrapper::GetInstance()->GetErrorCodeDetail(code);
    qWarning().noquote() << "Server return error: " << code << " detail: " << detail;
    // Codes 100 to 110, both included, end the visit: the box closes the window on confirmation.
    // Code 99 or 111 only shows a toast, and the class goes on.
    if (code >= 100 && code <= 110)
        showClosingBox(detail);
    else
        ToastWidget::Display(this, detail, kToastMs);
}

void ClassroomWindow::onShowClassOverNotification(int remainingSecs)
{
    // Without the camera strip, as while it is lent to screen sharing, the notice is not shown.
    if (!m_cameraView)
        return;
    // Owned by the window as its child. Raised so that the views of the classroom do not cover it.
    auto *notice = new ClassOverNotificationWidget(remainingSecs, this);
    notice->raise();
    notice->show();
}

// ---- Rebuild ----

void ClassroomWindow::OnDisconnectNotify()
{
    PrepareRebuild();
}

// Takes the room apart after a lost connection and asks the room service for a new entry. The way
// back is onRebuildRoomAnswer, then EnterRoom, then the graph snapshot that lifts the mask. It may
// be called again before that has finished.
void ClassroomWindow::PrepareRebuild()
{
    // A window that is no longer the current classroom must not rebuild: the clearing below
    // reaches objects shared by the whole program.
    if (!UserConfig::Get() || GetCurrentClassroom() != this)
        return;
    // Raised before anything else, which makes any report of the boards still expected for an
    // earlier rebuild outdated. Otherwise it could lift the mask too soon.
    ++m_rebuildCount;
    // Listeners hear of the rebuild while the peer views and the canvas content still exist.
    emit signal_prepareRebuild();
    PKGroupMember::get()->clear();
    PeerViewManager::Destroy();
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    bridge->StopRotateStage();
    if (Zontra::IZoneFrame *zone = bridge->GetZoneFrameInterface())
        zone->leave_room();
    // Put up before the canvas is taken apart, so that the mask already covers it.
    ShowRebuildMask();
    if (m_canvasView)
        m_canvasView->PrepareRebuild();

    // A rebuild still asking the room service goes on with its own request.
    if (m_rebuildService)
        return;
    // Only a new rebuild starts over with the waiting times. A disconnect during a running one
    // returned above and leaves them as they are.
    m_rebuildDelay.reset();
    m_rebuildService = new QtHttpRoomService(this);
    connect(m_rebuildService, &QtHttpRoomService::signal_connectRoomNetError, this,
            [this](int code, const QString &msg) {
                const int delay = m_rebuildDelay.next();
                qWarning().noquote() << "room request of the rebuild failed:" << code << msg
                                     << "- again in" << delay << "ms";
                // The service is the context of the timer: when it is deleted, a retry still
                // pending goes with it and does not run.
                QTimer::singleShot(delay, m_rebuildService, [this] { sendRebuildRequest(); });
            });
    connect(m_rebuildService, &QtHttpRoomService::signal_connectRoomResponse, this,
            [this](const QSharedPointer<ConnectRoomResponse> &response) {
                // A missing response becomes the code -1, which onRebuildRoomAnswer treats like
                // any refusal.
                onRebuildRoomAnswer(response ? response->code : -1,
                                    response ? response->data : QString());
            });
    sendRebuildRequest();
}

void ClassroomWindow::sendRebuildRequest()
{
    // The service is gone once an answer has been handled, and there is nothing left to ask then.
    if (!m_rebuildService)
        return;
    ConnectRoomRequest request;
    request.room_id = int(m_courseInfo.room_id);
    const UserConfig *user = UserConfig::Get();
    request.uid = user ? int(user->GetUid()) : 0;
    request.course_id = m_courseInfo.course_id;
    m_rebuildService->ConnectRoom(request);
}

// A network error is retried in PrepareRebuild; an answer is final, whatever it says. Code 0 leads
// back into the room, any other closes the window by way of the box.
void ClassroomWindow::onRebuildRoomAnswer(int code, const QString &roomData)
{
    QtHttpRoomService *service = m_rebuildService;
    // Cleared at once, so that a disconnect during the steps below starts a request of its own.
    // The object is deleted later because this function runs inside one of its signals.
    m_rebuildService = nullptr;
    if (service)
        service->deleteLater();
    if (code != 0) {
        showClosingBox(HttpRoomServiceErrorCode::GetErrorCodeDetail(code));
        return;
    }
    // The views are rebuilt before the room is entered, so that what the room sends finds them in
    // place.
    ProcessRebuild();
    // The canvas's own course information is preferred; the window's copy serves only when there
    // is no canvas.
    const CourseInfo course = m_canvasView ? m_canvasView->getCourseInfo() : m_courseInfo;
    EnterRoom(course, roomData, false);
}

void ClassroomWindow::ShowRebuildMask()
{
    // A second disconnect before the first rebuild ended keeps the mask that is up.
    if (m_rebuildMask) {
        m_rebuildMask->raise();
        m_rebuildMask->fadeIn();
        return;
    }
    m_rebuildMask = new RebuildMask(this);
    placeRebuildMask();

    QWidget *content = m_rebuildMask->content();
    // Image, text and movie hang below the mask through their parents, so they go when the mask
    // deletes itself.
    m_rebuildImage = new MovieLabel(content);
    m_rebuildImage->setFixedSize(48, 48);
    auto *movie =
        new QMovie(QStringLiteral(":/Image/Main/ReloadIcon.gif"), QByteArray(), m_rebuildImage);
    // The frames are scaled to the fixed size of the label, whatever size the file has.
    movie->setScaledSize(QSize(48, 48));
    m_rebuildImage->setMovie(movie);
    m_rebuildText = new QLabel(text("IDS_REBUILD_TEXT"), content);
    m_rebuildText->setObjectName(QStringLiteral("RebuildText"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(30);
    // The stretch here and the one after the text share the free height, which keeps the pair in
    // the middle.
    column->addStretch();
    column->addWidget(m_rebuildImage, 0, Qt::AlignHCenter);
    column->addWidget(m_rebuildText, 0, Qt::AlignHCenter);
    column->addStretch();
    m_rebuildMask->raise();
    // The call returns at once; the mask fades in as the window goes on.
    m_rebuildMask->fadeIn();
}

// Covers the whole window in full screen, and otherwise leaves the title bar free, so that the
// window can still be moved and closed.
void ClassroomWindow::placeRebuildMask()
{
    if (!m_rebuildMask)
        return;
    if (m_windowState == StateFullScreen) {
        m_rebuildMask->setGeometry(rect());
        return;
    }
    const int top = qMax(0, getTitleBarSize().height());
    // QRect takes both corners as included. In a window of 1000 by 700 with a title bar of 40 it
    // runs from (0, 40) to (999, 699), which is 1000 by 660.
    m_rebuildMask->setGeometry(QRect(QPoint(0, top), rect().bottomRight()));
}

// The second stage of a rebuild, once the room service has agreed: the spinning image gives way to
// the reconnecting text, and the camera strip and the canvas are renewed under the mask.
void ClassroomWindow::ProcessRebuild()
{
    if (m_rebuildImage)
        m_rebuildImage->hide();
    if (m_rebuildText)
        m_rebuildText->setText(text("IDS_BIG_RECONNECTING"));
    ProcessCameraViewRebuild();
    if (m_canvasView)
        m_canvasView->Rebuild();
}

void ClassroomWindow::ProcessCameraViewRebuild()
{
    // A strip lent to screen sharing stays with the sharer.
    if (!m_cameraView)
        return;
    CameraView *old = m_cameraView;
    columnLayout()->removeWidget(old);
    // Cleared before the deletion, so that code running while the strip is destroyed finds no
    // strip instead of a half-destroyed one.
    m_cameraView = nullptr;
    delete old;
    // Has to set m_cameraView again, since the lines below use it without a test.
    createCameraView();
    m_cameraView->SetDirection(CameraView::Horizontal);
    m_cameraView->AdjustSize();
    m_cameraView->show();
    // A new child is stacked above its older siblings, so the strip would otherwise show on top of
    // the mask.
    if (m_rebuildMask)
        m_rebuildMask->raise();
}

// Renews the canvas alone. ProcessRebuild does not use it but calls the canvas itself.
void ClassroomWindow::ProcessCanvasViewRebuild()
{
    if (m_canvasView)
        m_canvasView->Rebuild();
}

void ClassroomWindow::HideRebuildMask()
{
    // The mask deletes itself once it has faded; a connection lost again meanwhile keeps it.
    if (m_rebuildMask)
        m_rebuildMask->fadeOut();
}

// ---- Pens ----

void ClassroomWindow::InitPen()
{
    m_robotPen = std::make_shared<RobotPenMac>();
    // The pen keeps a pointer to the window for its callbacks. ShutDownPen has to take it back
    // before the window goes.
    m_robotPen->SetEventCb(this);
    m_blePenView = new BlePenView(this);
    // Queued so that a click is finished inside the view before its rows are changed:
    // connectBlePen replaces the very list that was clicked.
    connect(m_blePenView, &BlePenView::signal_itemClick, this, &ClassroomWindow::OnBlePenSelected,
            Qt::QueuedConnection);
    connect(m_blePenView, &BlePenView::signal_searchClick, this,
            &ClassroomWindow::OnBleViewSearchClick, Qt::QueuedConnection);
    m_blePenView->hide();
    // The window connects to its own signals to change threads. The callbacks at the end arrive on
    // the device kit's thread and only emit; the default connection then queues the slot to the
    // window's thread, where widgets may be touched. A direct connection would break that.
    connect(this, &ClassroomWindow::signal_robotPenFound, this,
            &ClassroomWindow::slotOnRobotPenFound);
    connect(this, &ClassroomWindow::signal_robotPenConnected, this,
            &ClassroomWindow::slotOnRobotPenConnected);
    connect(this, &ClassroomWindow::signal_robotPenConnectFailed, this,
            &ClassroomWindow::slotOnRobotPenConnectFailed);
    connect(this, &ClassroomWindow::signal_robotPenDisconnected, this,
            &ClassroomWindow::slotOnRobotPenDisconnected);
}

void ClassroomWindow::ShutDownPen()
{
    if (!m_robotPen)
        return;
    // The callback is removed first, so that the disconnect on the next line is not reported back
    // to a window that is shutting down.
    m_robotPen->SetEventCb(nullptr);
    m_robotPen->Disconnect();
    m_robotPen.reset();
}

void ClassroomWindow::SearchBlePen(bool autoConnect)
{
    if (!m_robotPen || !m_blePenView)
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // Two seconds when the first pen found is to be connected by itself, ten when the user is
    // looking through the list.
    timer->setInterval(autoConnect ? 2000 : 10000);
    connect(timer, &QTimer::timeout, this, [this, timer, autoConnect] {
        timer->deleteLater();
        endBlePenSearch(autoConnect);
    });
    // Both lists are emptied together. A row in the view, its entry in m_bleItems and the index
    // given to ConnectDev stand for the same pen, so the lists must stay in step.
    m_bleItems.clear();
    m_blePenView->Clear();
    timer->start();
    m_robotPen->SearchDev();
    m_blePenView->SetSearchState(true);
}

void ClassroomWindow::endBlePenSearch(bool autoConnect)
{
    if (!m_robotPen || !m_blePenView)
        return;
    m_robotPen->StopSearch();
    m_blePenView->SetSearchState(false);
    // An automatic search that found nothing ends quietly. If it found pens, the one reported
    // first is taken.
    if (!autoConnect || m_bleItems.isEmpty())
        return;
    connectBlePen(0);
}

// Marks the row connecting, every other idle, and connects its pen.
void ClassroomWindow::connectBlePen(int index)
{
    for (int i = 0; i < m_bleItems.size(); ++i)
        m_bleItems[i].state = i == index ? BlePenConnecting : BlePenNotConnected;
    // The rows are marked before the old pen is dropped: slotOnRobotPenDisconnected leaves a row
    // alone only if it already shows as connecting.
    m_blePenView->SetData(m_bleItems);
    m_robotPen->Disconnect();
    // Set before connecting, because the notices that follow do not say which row they mean. A
    // disconnect notice coming from the kit's thread is queued and is handled only after this
    // function, when the new choice is in place.
    m_chosenBlePen = index;
    m_robotPen->ConnectDev(index);
}

void ClassroomWindow::OnBlePenSelected(int index)
{
    // The click arrives queued, and a new search may have emptied the list in the meantime, so the
    // index is checked against the list as it is now.
    if (!m_robotPen || !m_blePenView || index < 0 || index >= m_bleItems.size())
        return;
    // A pen already connected or being connected is not started over by another click.
    if (m_bleItems.at(index).state != BlePenNotConnected)
        return;
    connectBlePen(index);
}

void ClassroomWindow::OnBleViewSearchClick()
{
    SearchBlePen(false);
}

// Works as a switch: a click on the button hides the list when it is open and shows it otherwise.
void ClassroomWindow::OnBlePenClicked(QPoint btnPos, QSize size)
{
    if (!m_blePenView)
        return;
    if (m_blePenView->isVisible()) {
        m_blePenView->hide();
        return;
    }
    // The position is relative to the title bar and is turned into a global one first, then into
    // the coordinates of the list's parent, which move expects.
    const QPoint global = m_titleBar ? m_titleBar->mapToGlobal(btnPos) : mapToGlobal(btnPos);
    // Centred below the button with a gap of 7 pixels. A button at global (500, 10) of 40 by 30
    // and a list 200 wide give x = 500 + 20 - 100 = 420 and y = 10 + 30 + 7 = 47.
    const QPoint topLeft(global.x() + size.width() / 2 - m_blePenView->width() / 2,
                         global.y() + size.height() + 7);
    m_blePenView->move(m_blePenView->parentWidget()
                           ? m_blePenView->parentWidget()->mapFromGlobal(topLeft)
                           : topLeft);
    m_blePenView->show();
    m_blePenView->raise();
}

void ClassroomWindow::slotOnRobotPenFound(const QString &name)
{
    if (!m_blePenView)
        return;
    BleItemData item;
    item.name = name;
    item.state = BlePenNotConnected;
    // Appended here and added to the view in the same step, so the new pen has the same index in
    // both.
    m_bleItems.append(item);
    m_blePenView->AddItem(item);
}

void ClassroomWindow::setChosenBlePenState(BlePenState state)
{
    // The chosen row may no longer exist, for instance after a new search has emptied the list.
    // The state is then dropped and no other row is touched.
    if (m_chosenBlePen < 0 || m_chosenBlePen >= m_bleItems.size() || !m_blePenView)
        return;
    m_bleItems[m_chosenBlePen].state = state;
    m_blePenView->UpdateItem(m_chosenBlePen, m_bleItems.at(m_chosenBlePen));
}

void ClassroomWindow::slotOnRobotPenConnected()
{
    ToastWidget::Display(this, text("IDS_PEN_CONNECTED"), kToastMs);
    if (m_titleBar)
        m_titleBar->SetPenStatus(true);
    // The row is found through m_chosenBlePen, set by connectBlePen before the attempt.
    setChosenBlePenState(BlePenConnected);
}

void ClassroomWindow::slotOnRobotPenConnectFailed()
{
    ToastWidget::Display(this, text("IDS_PEN_CONNECT_FAILED"), kToastMs);
    if (m_titleBar)
        m_titleBar->SetPenStatus(false);
    // Back to idle, which lets OnBlePenSelected accept another click on the same row.
    setChosenBlePenState(BlePenNotConnected);
}

void ClassroomWindow::slotOnRobotPenDisconnected()
{
    ToastWidget::Display(this, text("IDS_PEN_LOST"), kToastMs);
    // Happens even when the pens are being switched; the title bar shows the pen again once the
    // new one reports its connection.
    if (m_titleBar)
        m_titleBar->SetPenStatus(false);
    // Switching pens drops the old one after the new one's row shows it connecting: that
    // row stays as it is.
    if (m_chosenBlePen >= 0 && m_chosenBlePen < m_bleItems.size() &&
        m_bleItems.at(m_chosenBlePen).state == BlePenConnecting)
        return;
    setChosenBlePenState(BlePenNotConnected);
}

// The engine calls these on its device kit's thread.
void ClassroomWindow::OnRobotPenFound(const std::string &name)
{
    // The name is turned into a QString of its own before it is sent, so the queued slot does not
    // depend on the engine's string.
    emit signal_robotPenFound(QString::fromStdString(name));
}

void ClassroomWindow::OnRobotPenConnected(const std::string &name)
{
    Q_UNUSED(name)
    emit signal_robotPenConnected();
}

void ClassroomWindow::OnRobotPenConnectFailed()
{
    emit signal_robotPenConnectFailed();
}

void ClassroomWindow::OnRobotPenDisConnected()
{
    emit signal_robotPenDisconnected();
}

void ClassroomWindow::OnRobotPenUpdateProgress(int progress)
{
    // Progress and status changes are required by the callback interface of the pen and have no
    // effect on the window.
    Q_UNUSED(progress)
}

void ClassroomWindow::OnRobotPenChanged(DeviceStatus status)
{
    Q_UNUSED(status)
}

void ClassroomWindow::OnRobotPenDown(int x, int y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    if (CanvasView *canvas = m_canvasView)
        canvas->OnPenDown();
}

void ClassroomWindow::OnRobotPenUp(int x, int y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    if (CanvasView *canvas = m_canvasView)
        canvas->OnPenUp();
}

// Pen strokes go to the canvas directly and not through a signal, so the canvas runs on the thread
// that calls here. The positions come with this data; the down and up callbacks above pass on only
// that the pen touched or left the paper.
void ClassroomWindow::OnRobotPenData(const PenData &data)
{
    if (CanvasView *canvas = m_canvasView)
        canvas->OnPenData(data);
}

} // namespace LS
