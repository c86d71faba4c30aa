#pragma once

#include "ClassroomWindow/Board/BleItemData.h"
#include "ClassroomWindow/Board/IRobotPenEngineListener.h"
#include "ClassroomWindow/ClassMode.h"
#include "ClassroomWindow/RebuildMask.h"
#include "ClassroomWindow/RebuildRetryDelay.h"
#include "Common/MovableFramelessDlg.h"
#include "Common/Zone/GraphSnapshot.h"
#include "Http/Course/CourseInfo.h"
#include "ZontraTypes.h"

#include <QFrame>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVector>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace Zontra {
class IReplayPlayer;
class IZoneFrame;
} // namespace Zontra

namespace LS {

class CameraView;
class CanvasBGView;
class CanvasView;
class ClassroomMonitor;
class ClassroomWndTitlebar;
class CourseHttpHelper;
class DeviceSeletionWidget;
class DownloadHelper;
class GadgetHttpHelper;
class BaseCmd;
class BlePenView;
class MMMaskLayer;
class MovieLabel;
class QtHttpRoomService;
class RobotPen;
struct PenData;
class PeerView;
class ReplayDownloadFailPanel;
class ReplayDownloadPanel;
class ReplayRecord;
class ZoneFrameWrapper;

// The classroom window. At most one exists; the static queries tell the rest of
// the client whether a class is open.
class ClassroomWindow : public MovableFramelessDlg, public IRobotPenEngineListener
{
    Q_OBJECT
public:
    enum WindowState { StateNormal = 0, StateFullScreen = 1 };

    // A window without the class's parts, which hosts classroom widgets on their own.
    explicit ClassroomWindow(QWidget *parent = nullptr);
    // The window of a class: title bar, camera strip, canvas and the parts of its mode.
    ClassroomWindow(ClassMode mode, QWidget *parent);
    ~ClassroomWindow() override;

    // Opens the one classroom window for the course, or runs the room entry again on the
    // open one.
    static bool EnterRoom(const CourseInfo &course, const QString &roomData, bool replay);
    static bool IsInRoom();
    static ClassroomWindow *GetCurrentClassroom();
    // The room the real-time library is in; 0 without one.
    quint32 GetCurrRoomId() const;
    // The course of the open class.
    CourseInfo GetCourseInfo() const { return m_courseInfo; }
    // A newer record of the open class's course.
    void UpdateCourseInfo(const CourseInfo &course);
    ClassMode GetClassMode() const { return m_classMode; }
    int GetWindowState() const { return m_windowState; }
    // The classroom canvas; null while the window has none.
    CanvasView *GetCanvasView() const { return m_canvasView; }
    ClassroomWndTitlebar *GetTitleBar() const { return m_titleBar; }
    // The canvas's size; empty while there is no canvas.
    QSize getCanvasViewSize() const;
    // The canvas's position in the window; (0, 0) without a canvas.
    QPoint getCanvasViewPos() const;
    // (-1, -1) without a title bar.
    QSize getTitleBarSize() const;

    // The camera strip, under the title bar. The screen-share window borrows it with
    // TakeCameraView and gives it back with ReturnCameraView.
    void createCameraView();
    CameraView *TakeCameraView();
    void ReturnCameraView(CameraView *view);
    // (-1, -1) while the strip is lent out.
    QSize getCameraViewSize() const;
    // The uids of the strip's slots in strip order; empty while the strip is lent out.
    QVector<uint> GetCurrOnStageUsers() const;

    // The notice under the title bar's network icon.
    void showNetworkStateLabel();
    QLabel *networkStateLabel() const { return m_networkLabel; }

    // The window's size for the screen's available area and the bars above the canvas.
    static QRect sizeFor(const QRect &available, int titleBarHeight, int cameraHeight);
    void InitSize();

    void EnterFullScreen();
    void LeaveFullScreen();
    void RestoreNormalWindow();

    void EnterRoomImpl(const CourseInfo &course, const QString &roomData);
    void ConstructConnectRoomInfo(const CourseInfo &course,
                                  const QString &roomData,
                                  Zontra::ConnectRoomInfo &info) const;
    void InitOnConnect();
    // Loads the classroom tools' state after the room's board snapshot.
    void InitGadgetsView();
    // Tells the service that the teacher hears an echo from this user.
    void ReportEcho();

    // ---- Replay ----
    void EnterRoomReplay(const QString &path);
    void StartDownloadReplayFile(const QString &url);
    void StartReplay();
    void ReplaySeek(int seconds);
    void ResumeOrPauseReplay();
    void UpdateReplayRecord();
    void AdjustReplayPanelsPos();
    // Plays the recording from the cache when it is whole, else downloads it.
    void EnterReplayFromCache(const CourseInfo &course);

signals:
    void signal_enterFullScreen();
    void signal_leaveFullScreen();
    void signal_restoreNormalWindow();
    void signal_userPraiseCountChanged(int uid, int praiseCount);
    void signal_close();
    void signal_forceLogout_close();
    void signal_endClass();
    // ---- Real-time events, notices, rebuild and pens (begin) ----
    // Emitted first when the classroom rebuilds after a lost connection.
    void signal_prepareRebuild();
    // ---- Real-time events, notices, rebuild and pens (end) ----

public slots:
    void slotForceLogout();
    // A seat that fell out of the strip, and one that the teacher's positions move.
    void onPeerViewForward(PeerView *view);
    void onPeerViewDirectMove(PeerView *view, const QRect &geometry);
    // Opens the jump game inside this window, unless one is open already.
    void haveARelax();

    void OnTitleBarMinimizeClicked();
    void OnTitleBarMaximizeClicked();
    void OnDevSelectClicked(QPoint btnPos, QSize size);

    void OnConnectNotify(uint result);
    void OnReconnectNotify(qulonglong notifyCode);
    void OnAddLocalUser(const Zontra::UserInfo &user);
    void OnAddRemoteUser(const Zontra::UserInfo &user);
    void OnDelUser(const Zontra::UserInfo &user);
    void OnOpenLocalMicNotify();
    void OnCloseLocalMicNotify();
    void OnOpenRemoteMicNotify(uint uid);
    void OnCloseRemoteMicNotify(uint uid);
    void OnMicQueueNotify(const QVector<uint> &uids);
    void OnEndClassClicked();
    void slotEndClassNetError(int code, const QString &msg);

    void OnReplayMaskPlayClicked();
    void OnReplayMaskPauseClicked();
    void OnReplayMaskPosChanged(int seconds);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    CourseInfo m_courseInfo;

private:
    void InitUI();
    void InitAITestComboBox();
    void InitConnects();
    void InitRoomConnects();
    void InitReplay();
    QVBoxLayout *columnLayout();
    void insertCameraView();
    void connectCameraView();
    void updateStudentCount();
    void showClassEndingBox(const QString &title, const QString &text);

    const ClassMode m_classMode = ClassModeLive;
    const bool m_composed = false;
    WindowState m_windowState = StateNormal;
    bool m_firstShow = true;
    bool m_forceLogout = false;
    ZoneFrameWrapper *m_bridge = nullptr;
    Zontra::IZoneFrame *m_zoneFrame = nullptr;
    QVBoxLayout *m_column = nullptr;
    QFrame *m_backFrame = nullptr;
    ClassroomWndTitlebar *m_titleBar = nullptr;
    CameraView *m_cameraView = nullptr;
    CanvasBGView *m_canvasBG = nullptr;
    CanvasView *m_canvasView = nullptr;
    DeviceSeletionWidget *m_deviceWidget = nullptr;
    CourseHttpHelper *m_courseHelper = nullptr;
    ClassroomMonitor *m_monitor = nullptr;
    GadgetHttpHelper *m_gadgetHelper = nullptr;
    QLabel *m_networkLabel = nullptr;
    QComboBox *m_aiTestBox = nullptr;
    MMMaskLayer *m_replayMask = nullptr;

    // ---- Replay of a past class (ClassroomWindowReplay.cpp) ----
public:
    // Whether the recording at `path` is whole: it exists and its MD5 is `md5`.
    static bool IsReplayLocalCacheExist(const QString &path, const QString &md5);

public slots:
    void
    OnDownloadReplayFileProgress(QString file_path, qlonglong bytes_sents, qlonglong bytes_total);
    void OnDownloadReplayFileSucceed(QString file_path);
    void OnDownloadReplayFileNetError(QString file_path, int code, QString msg);
    void OnReDownloadReplayFile();

    void OnReplayReadNotify(uint replay_times, qlonglong replay_start_ts);
    void OnReplayReading(uint process);
    void OnReplayPlaying(uint curr_time);
    void OnReplaySeeking(uint process);
    void OnReplaySeekNotify(uint result);
    void OnReplayFinishedNotify();
    void OnReplayToobarDisplayTimer();

private:
    void InitReplayRecord();
    void InitReplayConnects();
    QString ReplayFilePath() const;
    void ShowReplayPanel(QWidget *panel);
    // After the room is left on close: the library has destroyed the player, and what
    // the download or the library still reports finds nothing to open or update.
    void LeaveReplay();

    Zontra::IReplayPlayer *m_replayPlayer = nullptr;
    ReplayRecord *m_replayRecord = nullptr;
    ReplayDownloadPanel *m_replayDownloadPanel = nullptr;
    ReplayDownloadFailPanel *m_replayFailPanel = nullptr;
    DownloadHelper *m_replayDownloader = nullptr;
    bool m_replaySeekPending = false;
    bool m_replayFinished = false;
    // Set by the first shown playing notice; until then closing keeps the saved position.
    bool m_replayPlayed = false;
    int m_replayPos = 0; // seconds

    friend class ClassroomWindowNotifier;
    static ClassroomWindow *s_current;

    // ---- Real-time events, notices, rebuild and pens (begin) ----
public:
    void HandleCameraStateSyncCmd(const std::shared_ptr<BaseCmd> &cmd);
    // A lost room connection: mask the window, leave, ask the room service again and
    // enter the same room in this window.
    void PrepareRebuild();
    void ShowRebuildMask();
    void ProcessRebuild();
    void ProcessCameraViewRebuild();
    void ProcessCanvasViewRebuild();
    void HideRebuildMask();
    RebuildMask *rebuildMask() const { return m_rebuildMask; }
    void InitPen();
    void SearchBlePen(bool autoConnect);
    // The pen picker's rows, in the order the pens were found.
    QVector<BleItemData> blePenItems() const { return m_bleItems; }
    BlePenView *blePenView() const { return m_blePenView; }

    // The pen engine's listener; called on its device kit's thread.
    void OnRobotPenFound(const std::string &name) override;
    void OnRobotPenConnected(const std::string &name) override;
    void OnRobotPenConnectFailed() override;
    void OnRobotPenDisConnected() override;
    void OnRobotPenUpdateProgress(int progress) override;
    void OnRobotPenDown(int x, int y) override;
    void OnRobotPenUp(int x, int y) override;
    void OnRobotPenData(const PenData &data) override;
    void OnRobotPenChanged(DeviceStatus status) override;

signals:
    void signal_robotPenFound(QString dev_name);
    void signal_robotPenConnected();
    void signal_robotPenConnectFailed();
    void signal_robotPenDisconnected();

public slots:
    void OnCtrlMessage(uint sender_id, uint reciver_id, uchar pri, const QByteArray &data);
    void OnKVOpNotify(uint op, uint key, const QByteArray &data);
    void OnKVSyncNotify(const QMap<uint, QByteArray> &kv_data);
    void OnGraphData(uint uid, const QByteArray &data);
    void OnGraphSyncData(const LS::GraphSnapshot &data);
    void OnAtomicIdNotify(uint type, uint base, uint limit);
    void OnStateInfo(const QString &info);
    void OnRoomStateInitNotify(uint room_id, ushort room_mode, ushort room_state);
    void OnRoomStateChangeNotify(uint room_id, ushort room_mode, ushort room_state);
    void OnUserAuthStateChange(uint uid, bool set);
    void OnUserHeadStateChange(uint uid, bool set);
    void OnVchErrorNotify(int res);
    void OnVchDisconnectNotify();
    void OnVchStartRecord(uchar pic_id);
    void OnVchStopRecord(uchar pic_id);
    void OnVchStartPlay(uint uid, uchar pic_id);
    void OnVchStopPlay(uint uid, uchar pic_id);
    void OnVchAdjust(uchar pic_id, uint rate, int flag);
    void OnDevStateChanged(const QString &dev_name, uint new_state);
    void OnDevAdded(const QString &dev_name);
    void OnDevRemoved(const QString &dev_name);
    void OnDefaultDeviceChanged(const QString &dev_name, uint flow, uint role);
    void OnOpenMicFailed();
    void OnOpenSpeakerFailed();
    void OnRecordingError();
    void OnPlayingError();
    void OnKickoutNotify(uint uid);
    void OnLockNotify();
    void OnClassOver();
    void OnError(uint code);
    void OnDisconnectNotify();
    void onShowClassOverNotification(int remainingSecs);
    void OnBlePenClicked(QPoint btnPos, QSize size);
    void OnBlePenSelected(int index);
    void OnBleViewSearchClick();
    void slotOnRobotPenFound(const QString &name);
    void slotOnRobotPenConnected();
    void slotOnRobotPenConnectFailed();
    void slotOnRobotPenDisconnected();
    // Chat, hand-up and the other user bits are handled by their own views through the
    // bridge; the window takes these notices and does nothing with them.
    void OnChatMessage(uint sender_id, uint reciver_id, uchar pri, const QByteArray &data);
    void OnBlobData(uint sender_id, uint receiver_id, ushort token, const QByteArray &data);
    void OnBlobDataProgress(int type, uint id, ushort token, int progress, int estimate_len);
    void OnPublishNotify(uchar key, const QByteArray &val);
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserChatStateChange(uint uid, bool set);
    void OnUserKickStateChange(uint uid, bool set);
    void OnVchConnectNotify(int res);
    void OnVchState(uint recv_bandwidth, uint send_bandwidth);
    void OnUserHandup(uint uid);
    void OnCanvasPosChanged();

private:
    void InitEventConnects();
    // Takes a window's description together with its states and the deletion of its state
    // that wait right behind it, when the canvas need not build the window for that.
    bool skipsWindowClosedAtOnce(uint key, const std::shared_ptr<BaseCmd> &meta);
    void applyKeyOperation(uint op, uint key, const QByteArray &data);
    void applyCtrlMessage(uint sender_id, uint reciver_id, const QByteArray &data);
    void applyGraphData(uint uid, const QByteArray &data, quint64 place, bool prompt);
    void applyRoomMode(ushort roomMode, bool initial);
    void resetVideo();
    void showClosingBox(const QString &message);
    void leaveRoomForNotice();
    void sendRebuildRequest();
    // The room service's answer to the rebuild's request: its code and room data.
    void onRebuildRoomAnswer(int code, const QString &roomData);
    void placeRebuildMask();
    void ShutDownPen();
    void endBlePenSearch(bool autoConnect);
    void connectBlePen(int index);
    void setChosenBlePenState(BlePenState state);

    // Children of the window: gone with the mask, however it goes.
    QPointer<RebuildMask> m_rebuildMask;
    QPointer<MovieLabel> m_rebuildImage;
    QPointer<QLabel> m_rebuildText;
    QtHttpRoomService *m_rebuildService = nullptr;
    RebuildRetryDelay m_rebuildDelay;
    int m_rebuildCount = 0;
    std::shared_ptr<RobotPen> m_robotPen;
    BlePenView *m_blePenView = nullptr;
    QVector<BleItemData> m_bleItems;
    int m_chosenBlePen = -1;
    // ---- Real-time events, notices, rebuild and pens (end) ----
};

} // namespace LS
