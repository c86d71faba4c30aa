#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareInfo.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetGlobal.h"
#include "ClassroomWindow/ClassMode.h"
#include "Http/Course/CourseInfo.h"
#include "IVideoFilter.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QVector>

#include <memory>

class QPixmap;
class QPushButton;

namespace Zontra {
class IZoneFrame;
struct UserInfo;
} // namespace Zontra

namespace LS {

using UserInfo = Zontra::UserInfo;

class AnswerCard;
class AnswerCardSyncCmd;
struct AnswerCardGadgetStatus;
class AnswerSheetView;
class BaseCmd;
class ClassRoomUploadWidget;
class CoursewareBaseWidget;
class CoursewareSourceWidget;
class CWMetaSyncCmd;
class FileItem;
class HandupView;
class MainBottombarView;
class MainTabbarView;
class MainToolbarView;
class PeerView;
class PKObject;
class PraiseRankingWidget;
class PublicChatView;
class ChatIcon;
class ScoreBaseObject;
class ScreenShareSelectWnd;
class ScreenShareView;
class ToastWidget;
class UserCameraStateCmd;
class UserListView;
struct FSFileResponse;
struct PenData;

// The classroom canvas: the shared work area of a class. It holds one courseware window
// per opened courseware and keeps them alike on every client through the room's
// key-value store; in a live class it also owns the tab bar, the main toolbar and the
// bottom bar and turns their buttons into actions. Everything runs on the GUI thread,
// except the shared screen's frames, which the library hands over on its video thread.
class CanvasView : public QFrame, public Zontra::IRemoteVideoFilter
{
    Q_OBJECT
public:
    // A local picture on its way to the file store: the picture object and its board.
    struct InsertPicInfo
    {
        int picId = 0;
        int boardId = 0;
    };

    explicit CanvasView(QWidget *parent = nullptr);
    CanvasView(ClassMode mode, QWidget *parent);
    ~CanvasView() override;

    ClassMode GetClassMode() const { return m_classMode; }
    void SetCourseInfo(const CourseInfo &course);
    void UpdateCourseInfo(const CourseInfo &course);
    CourseInfo getCourseInfo() const { return m_courseInfo; }
    PublicChatView *GetChatView() const;
    void setTabbarShownState(bool shown);
    void SetOperable(int state, bool isTeacher);
    bool isOperable() const { return m_operable; }
    bool isPenOperable() const { return m_penOperable; }
    void EnterFullScreenMode();
    void LeaveFullScreenMode();
    bool isFullScreenMode() const { return m_fullScreen; }
    void Pause();
    void Resume();
    // Called on the pen bridge's thread: the samples are posted to the canvas.
    void OnPenData(const PenData &data);
    void OnPenDown();
    void OnPenUp();
    void onConnectNotify();

    // Courseware windows.
    CoursewareBaseWidget *CreateCWWidget(CoursewareInfo info);
    void SetCurrDisplayWidget(CoursewareBaseWidget *widget);
    CoursewareBaseWidget *GetCurrDisplayWidget() const { return m_currentCW; }
    CoursewareBaseWidget *GetCWWidget(quint16 id) const { return m_cwMap.value(id); }
    QList<quint16> GetCWIds() const { return m_cwMap.keys(); }
    CoursewareBaseWidget *GetTopCWWidget() const;
    void AdjustZOrder();
    void SyncCreateCWCmd(const CoursewareInfo &info);
    void OpenAndSyncCW(const CoursewareInfo &info);
    void OpenTabbarCW(CoursewareInfo info);
    bool HandleCWOpen(CoursewareInfo info);
    void FillCWInfo(const CWMetaSyncCmd *meta, CoursewareInfo &info) const;
    CoursewareInfo createCoursewareInfo(const FileItem *item);
    CoursewareInfo createCoursewareInfo(const QString &name, const FSFileResponse &response);
    static CoursewareType GetCWTypeByFileName(const QString &name);
    void CreateMainBoard();
    void CreateMainCW();
    void UpdateMainCW();
    void InitMainBoardAndCW(const QVector<std::shared_ptr<BaseCmd>> &metas);
    // Closes the window on this client only; the room's keys stay as they are.
    void CloseCWWidget(ushort id);
    void CloseAllH5CW();
    // A picture that a board made locally and that is to be uploaded for the others.
    void uploadSnapshot(int pictureId, int boardId, const QString &localPath);
    CoursewareSourceWidget *getCoursewareWidget();
    ClassRoomUploadWidget *GetUploadWidget() const { return m_uploadWidget; }

    // The room's courseware state.
    void HandleInitCWCmd(const QVector<std::shared_ptr<BaseCmd>> &metas,
                         const QVector<std::shared_ptr<BaseCmd>> &states,
                         const std::shared_ptr<BaseCmd> &total);
    void HandleInitCWMetaCmds(const QVector<std::shared_ptr<BaseCmd>> &metas);
    void HandleInitCWStateCmds(const QVector<std::shared_ptr<BaseCmd>> &states);
    void HandleInitCWTotalStateCmd(const std::shared_ptr<BaseCmd> &total);
    void HandleCWCmd(const std::shared_ptr<BaseCmd> &cmd);
    // Whether a window's state only moves what a whiteboard open here shows (the place on its
    // pages, and whether it is on top): strokes land on their own page whatever is shown, so
    // the boards end alike whether it is applied before or after them.
    bool StateOnlyMovesWhiteboard(const BaseCmd &cmd) const;
    // A window's description, the states of that window and the deletion of its state, with
    // nothing between that meets the window: whether the window the description opens is
    // closed again by them, so that the canvas need not build it; whether a state is one such;
    // whether a record between is one of another window. What opening and closing it leave
    // (the counters, the window on top) is applied without it: its id and z-order with its
    // description, its states' z-orders and the window on top when its state's deletion comes.
    bool ClosesWithoutBuilding(const std::shared_ptr<BaseCmd> &cmd, quint16 closedId) const;
    bool StateOfWindowClosedAtOnce(const std::shared_ptr<BaseCmd> &cmd, quint16 id) const;
    bool RecordOfAnotherWindow(const std::shared_ptr<BaseCmd> &cmd, quint16 id) const;
    void HandleCWOpenedToCloseAtOnce(const std::shared_ptr<BaseCmd> &cmd,
                                     quint16 closedId,
                                     const QVector<std::shared_ptr<BaseCmd>> &states);
    void HandleCWTotalStateCmd(const std::shared_ptr<BaseCmd> &cmd);
    void HandleDeleteKey(uint key);
    void HandlePPTTriggerCmd(const std::shared_ptr<BaseCmd> &cmd);
    void HandlePPTH5TriggerCmd(const std::shared_ptr<BaseCmd> &cmd);
    void activateCurrentBoardView();
    void PrepareRebuild();
    void Rebuild();
    // A replay's chat icon in the bottom right corner of `area` (in the window), with its
    // panel above it, both over whatever covers the window there.
    void placeReplayChat(const QRect &area);
    bool IsInitSyncDone() const { return m_initSyncDone; }
    // Board commands of the snapshot for answer sheets' boards that have no window yet, by
    // board id.
    QMap<int, QVector<std::shared_ptr<BaseCmd>>> GetAnswerSheetBoardCmds() const
    {
        return m_asBoardCmds;
    }

    // Users, chat, hand-up, rotating stage, score, praise ranking and screenshots.
    void ShowUserInOutMsg(const QString &text);
    // `sentence` with the name for its %1: set apart for direction, and shortened where the
    // notice would be wider than the canvas.
    void ShowUserInOutMsg(const QString &sentence, const QString &name);
    void createScoreObject();
    ScoreBaseObject *GetScoreObject() const;
    void showPraiseRankingWidget();
    void HandlePraiseRankingState();
    PraiseRankingWidget *GetPraiseRankingWidget() const;
    static quint32 getRealPraiseRankingSyncKey();
    void HandleInitRotateStageData(const std::shared_ptr<BaseCmd> &cmd);
    void HandleRotateStageData(const std::shared_ptr<BaseCmd> &cmd);
    void StartScreenShot(bool keepWindow);
    // A picture cut by the screenshot tool: saved, put on a board and uploaded.
    void OnScreenShotTaken(const QPixmap &picture);
    QHash<QString, InsertPicInfo> GetPendingPictures() const { return m_pendingPictures; }

    // Seats on the canvas and the camera layout record.
    void reservePeerView(PeerView *seat, bool fromSync);
    void onPeerViewDirectMove(PeerView *seat, const QRect &geometry);
    void sendPeerViewKeySet(bool withMicState);
    UserCameraStateCmd makeCamreStateCmd(bool withMicState) const;
    static quint32 getRealCamreSyncKey();
    void HandlePeerViewSyncCmd(const std::shared_ptr<UserCameraStateCmd> &cmd);
    void raiseAllPeerView();
    void removePeerView(PeerView *seat);
    void AdjustPeerView(const QSize &newSize, const QSize &oldSize);
    QMap<uint, PeerView *> GetCanvasPeerViews() const { return m_peerViews; }

    // Screen sharing: this client's share and another participant's shared screen.
    void StartScreenShare();
    void StopScreenShare();
    void OnStartScreenShare();
    void OnStopScreenShare();
    void MoveChatViewToScreenShare();
    void MoveChatViewBack();
    void MoveUserListViewToScreenShare();
    void MoveUserListViewBack();
    void MoveCameraViewToScreenShare();
    void MoveCameraViewBack();
    ScreenShareSelectWnd *GetScreenShareSelectWnd() const;
    // The rectangle handed to the capture for a selection on a screen of that size (y from
    // the bottom edge): sides in multiples of 4, wholly on the screen.
    static QRect captureRect(const QRect &selection, const QSize &screen);
    ScreenShareView *GetScreenShareView() const { return m_screenShareView; }
    // On the library's video thread.
    void on_remote_video(uint32_t uid, uint8_t stream, const Zontra::VideoFrame &frame) override;

    // Answer sheet, answer card and group contest.
    AnswerSheetView *createAnswerSheetView();
    AnswerSheetView *GetAnswerSheetView() const;
    QList<ASUser> GetAnswerSheetUsers() const { return m_asUsers.values(); }
    void handleAnswerSheetCommand(const std::shared_ptr<BaseCmd> &cmd);
    void handleAnswerSheetInitCommand(const QVector<std::shared_ptr<BaseCmd>> &users,
                                      const std::shared_ptr<BaseCmd> &board,
                                      const std::shared_ptr<BaseCmd> &action);
    void initAnswerCard(const LS::AnswerCardGadgetStatus &status);
    AnswerCard *GetAnswerCard() const;
    void createPKButton();
    QPushButton *GetPKButton() const;
    // The width of the column that the host frame keeps free at the canvas's right for
    // the shown toolbar, bottom bar and contest button; 0 when none is shown.
    int sideControlsWidth() const;
    void setPKButtonState(bool running);
    void StartupPK();
    void createPKObject();
    PKObject *GetPKObject() const;
    // This client ends the contest.
    void ClosePK();
    // The contest's key was deleted in the room, the store does not say by whom: the
    // contest ends here too, but this client rewards nobody for it.
    void ClosePKFromRoom();
    void HandlePKUserInfoPackageData(int package, const QByteArray &bytes);
    void HandlePKMetaData(const std::shared_ptr<BaseCmd> &cmd);

signals:
    // A control beside the canvas was shown, hidden or resized.
    void sideControlsChanged();

public slots:
    void OnAddLocalUser(const LS::UserInfo &user);
    void OnUserAuthStateChange(uint uid, bool set);
    void OnUserPenStateChange(uint uid, bool set);
    void UpdateToolbarStateByState();
    void onToolbarButtonClicked(int id);
    void onBottombarButtonClicked(int id);
    void onChatProhibitButtonClicked(bool prohibit);

    void OnAddRemoteUser(const LS::UserInfo &user);
    void OnRemoveRemoteUser(const LS::UserInfo &user);
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserChatStateChange(uint uid, bool set);
    void OnChatMessage(uint sender_id, uint reciver_id, uchar pri, const QByteArray &txt);
    void OnUserHandup(uint uid);
    void onPraiseRankingWidgetClosed();

    void onNewPeerViewAdded(uint32_t uid, LS::PeerView *seat);
    void onRealTeacherAdded(uint32_t uid);
    void onPeerViewMoved(LS::PeerView *seat);
    void onPeerViewRemoved(LS::PeerView *seat);
    void OnPeerViewRaiseDone(LS::PeerView *seat);
    void OnPeerViewRestorePos(LS::PeerView *seat);

    void OnVchStartRecord(uchar pic_id, int res);
    void OnVchStartPlay(uint uid, uchar pic_id);
    void OnVchStopPlay(uint uid, uchar pic_id);

    void updateForAnswerSheet();
    void onAnswerSheetAuthorizationError();
    void OnSyncAnswerCard(const LS::AnswerCardSyncCmd &cmd);
    void onPKButtonClicked();
    void onPKResultWidgetDestroyed();
    void setTabbarUnderPKWidget();
    void setPKWidgetUnderTabbar();

    void OnOpenFileSysFile(const LS::FileItem *item);
    void OnUploadSuccess(const LS::FSFileResponse &response);
    void onTabbarAdded();
    void onTabbarTabClicked(short id);
    void onCoursewareShouldClose(short id);
    // Closes the window for the whole class: its keys leave the room's store.
    void CloseCW(short id);
    void OpenH5CW(const QString &url, const QString &name);
    void OpenImageCW(const LS::CoursewareInfo &info);
    void openMultimediaCourseware(LS::CoursewareType kind, const LS::CoursewareInfo &info);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void placeChatView();
    CoursewareInfo newCoursewareInfo(CoursewareType kind, const QString &name);
    CoursewareBaseWidget *currentTabWidget() const;
    // The mini-game and web-courseware endpoints hear of a window this client closed.
    void postCloseRequests(const CoursewareInfo &info) const;
    void postStatistic(quint32 eventId, const QString &param) const;
    bool answerSheetOpen() const;
    void openAnswerSheet();
    void showPraiseRanking(bool writeRecord);
    void onScreenShareStart(int x, int y, int width, int height);
    void onScreenShareClosed();
    // A share still open when the canvas goes ends with it.
    void endScreenShareWithCanvas();
    // A start of this client's share that the library refused.
    void refuseScreenShare();
    QRect screenShareDisplayRect() const;
    void moveAndShowPKButton();
    void placePKButton();
    // How far left of the frame's right edge the contest button and the bottom bar stand.
    int besideToolbar() const;
    // Ends the contest through one of the controller's closes.
    void endPK(void (PKObject::*close)());
    // A close for the whole class: the window's keys are deleted, then it goes.
    void closeForTheRoom(CoursewareBaseWidget *widget);
    bool isClosing(quint32 id) const;
    bool showsAlready(CoursewareBaseWidget *widget, const CWMetaSyncCmd &meta) const;
    // The room's answer sheet, from its records, once the room says a sheet runs.
    AnswerSheetView *openRoomAnswerSheet(int board);
    void showRoomAnswerSheet();
    void onRoomModeChanged(ushort roomMode);

    // The sheet's students by page, one each.
    QMap<int, ASUser> m_asUsers;
    // The room's sheet: its board and its last action while no sheet shows, and whether
    // the sheet on screen came from the room rather than from this teacher's toolbar.
    int m_asRoomBoard = -1;
    std::shared_ptr<BaseCmd> m_asRoomAction;
    bool m_asFromRoom = false;
    // The room's answer-sheet state, which only a teacher or an assistant can set.
    bool m_roomSheetRunning = false;
    QMap<int, QVector<std::shared_ptr<BaseCmd>>> m_asBoardCmds;
    const ClassMode m_classMode;
    CourseInfo m_courseInfo;
    bool m_fullScreen = false;
    bool m_initSyncDone = false;
    bool m_operable = false;
    bool m_penOperable = false;
    CoursewareBaseWidget *m_currentCW = nullptr;
    QMap<quint16, CoursewareBaseWidget *> m_cwMap;
    // Windows this client closed whose meta key's deletion has not come back from the
    // room yet (closes per id): what arrives for them until then was ordered before it.
    QHash<quint16, int> m_closingIds;
    // Windows described and not built, whose close is on its way: whether the description came
    // on top, and the z-order it left as the highest; the highest z-order of its states.
    struct ClosedAtOnce
    {
        bool cameOnTop = false;
        quint16 topZOrder = 0;
        quint16 statesZOrder = 0;
    };
    QHash<quint16, ClosedAtOnce> m_closedAtOnce;
    void closeAtOnce(quint16 id);
    // The last meta record this client wrote per window, without its z-order.
    QHash<quint16, QByteArray> m_ownMetas;
    QWidget *m_cwContainer = nullptr;
    ScreenShareView *m_screenShareView = nullptr;
    QMutex m_screenShareLock;
    UserListView *m_userListView = nullptr;
    HandupView *m_handupView = nullptr;
    QPointer<PublicChatView> m_chatView;
    QPointer<ChatIcon> m_chatIcon;
    QPointer<CoursewareSourceWidget> m_coursewareSource;
    ClassRoomUploadWidget *m_uploadWidget = nullptr;
    QPointer<ScreenShareSelectWnd> m_screenShareSelectWnd;
    MainTabbarView *m_tabbar = nullptr;
    QPointer<MainToolbarView> m_toolbar;
    QPointer<MainBottombarView> m_bottombar;
    QMap<uint, PeerView *> m_peerViews;
    std::shared_ptr<UserCameraStateCmd> m_lastCameraState;
    QSize m_lastCanvasSize;
    QPointer<PraiseRankingWidget> m_praiseRanking;
    QHash<QString, InsertPicInfo> m_pendingPictures;
    QPointer<AnswerCard> m_answerCard;
    QPointer<ScoreBaseObject> m_scoreObject;
    QPointer<AnswerSheetView> m_answerSheetView;
    QPointer<PKObject> m_pkObject;
    // The one notice of users entering and leaving: the next one replaces its text.
    QPointer<ToastWidget> m_inOutToast;
    QPointer<QPushButton> m_pkButton;
    bool m_cameraSyncing = false;
    // The refusal of start_video_record comes again with the record notice; one notice.
    bool m_shareStartRefused = false;

    Zontra::IZoneFrame *m_zoneFrame = nullptr;
};

} // namespace LS
