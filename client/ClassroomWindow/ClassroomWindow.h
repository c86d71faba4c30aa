#pragma once

#include "ClassroomWindow/ClassMode.h"
#include "Common/MovableFramelessDlg.h"
#include "Http/Course/CourseInfo.h"
#include "ZontraTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

class QComboBox;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace Zontra {
class IReplayPlayer;
class IZoneFrame;
}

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
class MMMaskLayer;
class PeerView;
class ReplayDownloadFailPanel;
class ReplayDownloadPanel;
class ReplayRecord;
class ZoneFrameWrapper;

// The classroom window. At most one exists; the static queries tell the rest of
// the client whether a class is open.
class ClassroomWindow : public MovableFramelessDlg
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
};

} // namespace LS
