#pragma once

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Canvas/Base/CoursewareInfo.h"
#include "ClassroomWindow/ClassMode.h"
#include "Common/Sync/BaseCmd.h"
#include "MainWindow/FileSystem/Notifier/FileStatusInfo.h"

#include <QFrame>
#include <QString>
#include <QVector>

#include <memory>

QT_BEGIN_NAMESPACE
class QTimer;
class QVBoxLayout;
QT_END_NAMESPACE

namespace Zontra {
class IZoneFrame;
}

namespace LS {

class BoardView;
class ConvertingPanel;
class CoursewareCacheSolver;
class CoursewareFileStatusListener;
class CWStateSyncCmd;
class DownloadHelper;
class DownloadStatusView;
class PenEvent;

// The base of every courseware window on the classroom canvas. It holds the courseware's
// description, the panels shown while the file downloads or converts, the board commands
// that arrive before the board is ready, the auto-hide of the window's bottom bar, and
// the courseware's meta record in the room; it forwards pen input, pictures and media to
// the window's board. Kinds override the virtual hooks; the canvas talks to windows only
// through this class.
class CoursewareBaseWidget : public QFrame
{
    Q_OBJECT
public:
    CoursewareBaseWidget(ClassMode mode, const CoursewareInfo &info, QWidget *parent);
    ~CoursewareBaseWidget() override;

    ClassMode GetClassMode() const { return m_classMode; }
    quint16 GetId() const { return m_info.cw_id; }
    quint16 GetZOrder() const { return m_info.cw_zorder; }
    CoursewareType GetType() const { return m_info.cw_type; }
    QString GetTitle() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    CoursewareInfo GetCoursewareInfo() const { return m_info; }
    BoardView *GetBoardView() const { return m_boardView; }

    // Replaces the whole record; a converted URL that appears reaches OnCWConverted.
    void UpdateMetaData(const CoursewareInfo &info);
    // Whether a state record of this window from the room is news to it. The room sends this
    // client's own writes back, in the order it took them: an echo is the window's own and
    // shows nothing new, and until the echo of its latest write is back, what comes, an echo
    // of an earlier write or another member's record, was replaced in the room by that write
    // and would only move the window back for a while.
    bool TakesRoomState(const CWStateSyncCmd &state);

    void SetContentWidget(QWidget *widget);
    // Live classes hide the bar 3 s after it is set and show it while the cursor is near
    // the bottom edge; replays keep it hidden.
    void SetBottomBar(QWidget *bar);
    // Raises the window above every other courseware window in the room's z-order.
    void SetTopWidget();
    // Whether the window holds a state of its own to give the room: a page that has not
    // reported yet has none.
    virtual bool IsStateReady() const;
    // Places the window at (0, 0) with that size, and its board with it.
    virtual void adjust(QSize size);

    // Downloads the plain file into the account's courseware folder behind the download
    // panel; a failure offers a retry of the same URL.
    void DownloadFile(const QString &url);
    // Shows the converting panel and watches the file's conversion.
    void CreateConvertPanel();
    // A smart-pen event in standard units.
    void HandlePenEvent(const PenEvent *event);
    // Deletes the window's state and meta keys from the room and clears the board.
    // True when the room took the deletion of the meta key, which follows the state key.
    bool ClearKey();
    void HandleDeleteBoardKey(uint key);

    void AddCloudPicture(const QString &path);
    // The local picture's id, -1 without a board.
    int AddLocalPicture(const QString &path);
    void UpdateLocalPicture(int id, const QString &path);
    bool canAddPicture() const;
    void addMultimedia(BoardMultimedia kind, const QString &url, const QString &name);

signals:
    void shouldClose(short id);
    void changeToolBarFaded(bool faded);

public slots:
    virtual void SetOperable(bool operable);
    virtual void SetPenOperable(bool operable);
    virtual void HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd);
    virtual void HandleInitBoardSyncCmd(QVector<std::shared_ptr<BaseCmd>> cmds);
    virtual void HandleSyncCmd(std::shared_ptr<BaseCmd> cmd);
    virtual void HandleBoardSyncCmd(std::shared_ptr<BaseCmd> cmd);
    // Writes the window's own state record; each kind knows its state.
    virtual void Sync();
    virtual void OnCWConverted(QString url);
    virtual void Pause();
    virtual void Resume();
    virtual void OnBringToFront();
    virtual void OnBringToBackground();
    virtual void CloseContext();
    virtual bool toolBarShouldFaded() const;
    virtual void OnDownloadSucceed(QString file_path);
    virtual void OnCacheMiss();
    virtual void OpenFileOnDownloadSucceed(QString path);
    virtual CWMetaSyncCmd CWMetaData() const;
    virtual void tryOpenCacheFile();
    virtual void fetchCache();

    void OnMouseDetectTimer();
    void OnBottombarHideTimer();
    void OnRetryDownloadClicked();
    void OnDownloadProgress(QString file_path, qint64 bytes_sent, qint64 bytes_total);
    void OnDownloadNetError(QString file_path, int code, QString msg);
    // Kinds connect their board's ready() here.
    void processPendingBoardCommands();
    void onBoardViewSnapshotToBeUploaded(int id, QString icon);
    void onFileTransSucceed(const LS::FileStatusInfo &info);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Writes `state` under the window's state key and keeps it as the room's last known
    // state of the window. Kinds write their state records through it.
    void WriteState(const CWStateSyncCmd &state);
    CoursewareCacheSolver *cacheSolver() const { return m_cacheSolver; }

    const ClassMode m_classMode;
    CoursewareInfo m_info;
    QString m_title;
    QString m_downloadUrl;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_contentWidget = nullptr;
    QWidget *m_bottomBar = nullptr;
    BoardView *m_boardView = nullptr; // created by the kind
    DownloadStatusView *m_downloadStatusView = nullptr;
    DownloadHelper *m_downloadHelper = nullptr;
    Zontra::IZoneFrame *m_zoneFrame = nullptr;
    QTimer *m_mouseDetectTimer = nullptr;
    QTimer *m_bottombarHideTimer = nullptr;
    ConvertingPanel *m_convertingPanel = nullptr;
    CoursewareFileStatusListener *m_fileStatusListener = nullptr;
    CoursewareCacheSolver *m_cacheSolver = nullptr;
    QVector<std::shared_ptr<BaseCmd>> m_pendingBoardCommands;

    // The window's state as the room last held it, null before any.
    const std::shared_ptr<BaseCmd> &roomState() const { return m_roomState; }

private:
    void applyBoardCommand(const std::shared_ptr<BaseCmd> &cmd);
    void rememberRoomState(const std::shared_ptr<BaseCmd> &cmd);
    void showDownloadPanel();

    // The window's state as the room last held it: what a raise by a participant who may
    // not operate the window writes back, with only the z-order changed.
    std::shared_ptr<BaseCmd> m_roomState;
    // The state records this window wrote whose echo has not come back, oldest first.
    QVector<QByteArray> m_unechoedStates;
};

} // namespace LS
