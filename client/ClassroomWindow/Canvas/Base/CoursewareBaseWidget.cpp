/*
 * Keeps one courseware window in step with the room while its file is fetched, converted and drawn
 * on. A file comes from the cache solver or a plain download; both end in OnDownloadSucceed, which
 * hands the path to the kind's OpenFileOnDownloadSucceed. State records leave through WriteState
 * and wait in a list until TakesRoomState recognises their echo. Board commands go straight to the
 * board once it is ready and queue up before that. The kind creates the board, so the code here
 * tests for it before use.
 */
#include "CoursewareBaseWidget.h"

#include "CoursewareCacheSolver.h"
#include "CoursewareFileStatusListener.h"

#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/ConvertingPanel.h"
#include "ClassroomWindow/Canvas/DownloadStatusView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Download/DownloadHelper.h"
#include "UserConfig.h"

#include <QCursor>
#include <QDebug>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace LS {
namespace {

constexpr int kMouseDetectIntervalMs = 300;
constexpr int kBottombarHideDelayMs = 3000;
// How far above the bar the cursor brings it back, and the bar's gap to the bottom edge.
constexpr int kBottombarHotMargin = 20;
constexpr int kBottombarBottomGap = 10;
// Own state records awaiting their echo: far more than a user writes while one travels.
constexpr int kMostUnechoedStates = 64;

// The decoded last segment of the URL's path, reduced to one harmless path component: a
// name from another participant's record must not leave the courseware folder.
QString TargetFileName(const QString &url)
{
    // The segment is cut while still encoded and decoded afterwards, so an encoded slash cannot
    // shift the cut: "x/a%2Fb.pdf" yields "a%2Fb.pdf", then "a/b.pdf", which SafePathComponent
    // reduces to one component.
    const QString encoded = QUrl(url).fileName(QUrl::FullyEncoded);
    return UserConfig::SafePathComponent(QUrl::fromPercentEncoding(encoded.toUtf8()));
}

} // namespace

CoursewareBaseWidget::CoursewareBaseWidget(ClassMode mode,
                                           const CoursewareInfo &info,
                                           QWidget *parent)
    : QFrame(parent)
    , m_classMode(mode)
    , m_info(info)
    , m_layout(new QVBoxLayout(this))
    , m_downloadStatusView(new DownloadStatusView(this))
    , m_downloadHelper(new DownloadHelper(this))
    , m_zoneFrame(ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
    , m_mouseDetectTimer(new QTimer(this))
    , m_bottombarHideTimer(new QTimer(this))
{
    // A slide package opened straight from the drive is its own package.
    if (m_info.cw_type == CW_PPT && m_info.cw_ori_url.endsWith(QLatin1String("zip")) &&
        m_info.cw_package_url.isEmpty())
        m_info.cw_package_url = m_info.cw_ori_url;

    // The solver gets the address of m_info, so the record has to be updated in place, as
    // UpdateMetaData does. It is created after the package URL has been filled in above.
    m_cacheSolver = new CoursewareCacheSolver(&m_info, this);
    // The window title is a one-line form of the name; m_info keeps the name as received, and that
    // is what goes into the meta record.
    m_title = ForeignText::oneLine(m_info.cw_name);
    m_downloadStatusView->hide();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_mouseDetectTimer->setInterval(kMouseDetectIntervalMs);
    m_bottombarHideTimer->setInterval(kBottombarHideDelayMs);
    m_bottombarHideTimer->setSingleShot(true);
    // A replay plays files recorded long ago; what they were checked against may be gone.
    if (m_classMode == ClassModeReplay)
        m_cacheSolver->closeMd5Checking();

    connect(m_mouseDetectTimer, &QTimer::timeout, this, &CoursewareBaseWidget::OnMouseDetectTimer);
    connect(m_bottombarHideTimer, &QTimer::timeout, this,
            &CoursewareBaseWidget::OnBottombarHideTimer);
    connect(m_downloadStatusView, &DownloadStatusView::signal_retryClicked, this,
            &CoursewareBaseWidget::OnRetryDownloadClicked);
    connect(m_downloadHelper, &DownloadHelper::signal_downloadFileProgress, this,
            &CoursewareBaseWidget::OnDownloadProgress);
    connect(m_downloadHelper, &DownloadHelper::signal_downloadFileNetError, this,
            &CoursewareBaseWidget::OnDownloadNetError);
    connect(m_downloadHelper, &DownloadHelper::signal_downloadFileSucceed, this,
            &CoursewareBaseWidget::OnDownloadSucceed);
    // The solver's signals share the slots of the plain download, so the panel behaves alike for
    // both sources.
    connect(m_cacheSolver, &CoursewareCacheSolver::downloadStart, this,
            &CoursewareBaseWidget::showDownloadPanel);
    connect(m_cacheSolver, &CoursewareCacheSolver::downloadProgressChanged, this,
            &CoursewareBaseWidget::OnDownloadProgress);
    connect(m_cacheSolver, &CoursewareCacheSolver::cacheDownloadFinished, this,
            &CoursewareBaseWidget::OnDownloadSucceed);
    connect(m_cacheSolver, &CoursewareCacheSolver::cacheMiss, this,
            &CoursewareBaseWidget::OnCacheMiss);

    qInfo().noquote().nospace() << "Create cw, type: " << int(m_info.cw_type)
                                << " id:" << m_info.cw_id << " file_name: " << m_info.cw_name
                                << " original_file_url: " << m_info.cw_ori_url
                                << " converted_file_url: " << m_info.cw_conv_url;
}

CoursewareBaseWidget::~CoursewareBaseWidget()
{
    m_mouseDetectTimer->stop();
    m_bottombarHideTimer->stop();
    // Commands still queued here mean processPendingBoardCommands did not run after they arrived;
    // they are logged and dropped.
    if (!m_pendingBoardCommands.isEmpty()) {
        qWarning().noquote() << m_info.cw_name +
                                    QStringLiteral(": pending board sync event not processed!!");
        m_pendingBoardCommands.clear();
    }
}

void CoursewareBaseWidget::UpdateMetaData(const CoursewareInfo &info)
{
    // Compared before m_info is overwritten, since afterwards both sides would be the new record.
    // Only the step from no converted URL to some URL counts: after onFileTransSucceed has stored
    // one, an update carrying it does not trigger the hook again.
    const bool converted = m_info.cw_conv_url.isEmpty() && !info.cw_conv_url.isEmpty();
    m_info = info;
    if (converted)
        OnCWConverted(info.cw_conv_url);
}

void CoursewareBaseWidget::SetContentWidget(QWidget *widget)
{
    m_contentWidget = widget;
    m_layout->addWidget(widget);
}

void CoursewareBaseWidget::SetBottomBar(QWidget *bar)
{
    m_bottomBar = bar;
    if (m_classMode == ClassModeReplay) {
        if (bar)
            bar->hide();
        return;
    }
    // This single shot leads to OnBottombarHideTimer, which starts the cursor polling. A replay
    // returns above, so neither timer ever starts for it.
    m_bottombarHideTimer->start();
}

void CoursewareBaseWidget::SetTopWidget()
{
    // A window already at the highest z-order writes nothing, so repeated clicks on it cause no
    // room traffic. With a maximum of 7, a window at 7 returns here and one at 5 takes a new id.
    if (m_info.cw_zorder >= GetCurrMaxZOrderId())
        return;
    m_info.cw_zorder = GenerateZOrderId();
    if (m_info.operable && IsStateReady()) {
        Sync();
        return;
    }
    // Someone who may not operate the window, or a window whose page has not said where it
    // is, only raises it: the room keeps its state.
    if (!m_roomState)
        return;
    // The round trip through JSON makes a separate object. m_roomState may be shared with whoever
    // delivered the command, so changing its z-order in place would alter their copy too.
    std::shared_ptr<BaseCmd> raised = ConvertJsonToSyncCmd(ConvertSyncCmdToJson(m_roomState.get()));
    auto *state = dynamic_cast<CWStateSyncCmd *>(raised.get());
    if (!state)
        return;
    state->cw_zorder = m_info.cw_zorder;
    WriteState(*state);
}

bool CoursewareBaseWidget::IsStateReady() const
{
    return true;
}

void CoursewareBaseWidget::WriteState(const CWStateSyncCmd &state)
{
    // The serialized bytes serve as the record's identity: TakesRoomState serializes what arrives
    // and looks for an equal entry.
    const QByteArray written = ConvertSyncCmdToJson(&state);
    // Zero means the room took the write. A refused write has no echo to wait for, and listing it
    // would make later records look stale.
    if (ZoneFrameWrapper::GetInstance()->KVSet(SyncKeySpace::CoursewareStateKey(m_info.cw_id),
                                               &state) == 0) {
        // Echoes come back in a moment; more waiting than this means some were lost.
        if (m_unechoedStates.size() >= kMostUnechoedStates)
            m_unechoedStates.removeFirst();
        m_unechoedStates.append(written);
    }
    // Parsing the bytes back gives the window a copy of its own, independent of the caller's
    // object.
    m_roomState = ConvertJsonToSyncCmd(written);
}

// Call this once per record, in order of arrival, because a match removes entries. With writes A,
// B and C waiting, the echo of B is found at index 1 and removes A and B; another member's record
// is then still refused. The echo of C empties the list, and the next record is accepted.
bool CoursewareBaseWidget::TakesRoomState(const CWStateSyncCmd &state)
{
    if (m_unechoedStates.isEmpty())
        return true;
    const int own = m_unechoedStates.indexOf(ConvertSyncCmdToJson(&state));
    if (own < 0)
        return false;
    // Writes before it whose echo did not come will not come after it.
    m_unechoedStates.remove(0, own + 1);
    // Even the echo of the latest write: the window shows what it wrote, and the room's
    // units brought back to this screen's could move it by a pixel.
    return false;
}

void CoursewareBaseWidget::rememberRoomState(const std::shared_ptr<BaseCmd> &cmd)
{
    const auto *state = dynamic_cast<const CWStateSyncCmd *>(cmd.get());
    // An empty pointer or another type of command fails the first cast. Board events are kept out
    // as well, so that a drawing command never replaces the window's state.
    if (!state || dynamic_cast<const BoardSyncEvent *>(state))
        return;
    m_info.cw_zorder = quint16(state->cw_zorder);
    // The command is shared, not copied, which is why SetTopWidget clones it before changing the
    // z-order.
    m_roomState = cmd;
}

void CoursewareBaseWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    SetTopWidget();
    QFrame::mousePressEvent(event);
}

void CoursewareBaseWidget::adjust(QSize size)
{
    // Only the window's geometry: the board lays out its own pages when it is resized, and
    // a scene rectangle of one view's size would squash every page into one.
    setGeometry(QRect(QPoint(0, 0), size));
}

void CoursewareBaseWidget::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    const int h = height();
    // These children lie over the window outside the layout, so each has to be placed by hand on a
    // resize.
    if (m_downloadStatusView)
        m_downloadStatusView->setGeometry(0, 0, w, h);
    if (m_boardView) {
        m_boardView->move(0, 0);
        m_boardView->resize(w, h);
    }
    if (m_bottomBar) {
        m_bottomBar->raise();
        // In an 800 x 600 window a 300 x 40 bar lands at x = (800 - 300) / 2 = 250 and y = 600 -
        // 40 - 10 = 550.
        m_bottomBar->move((w - m_bottomBar->width()) / 2,
                          h - m_bottomBar->height() - kBottombarBottomGap);
    }
    if (m_convertingPanel)
        m_convertingPanel->resize(w, h);
    QFrame::resizeEvent(event);
}

// Virtual hooks.

void CoursewareBaseWidget::SetOperable(bool operable)
{
    // Kept in m_info even without a board, because SetTopWidget reads it to choose between Sync
    // and a rewrite of the room's state.
    m_info.operable = operable;
    if (m_boardView)
        m_boardView->setAllOperable(operable);
}

void CoursewareBaseWidget::SetPenOperable(bool operable)
{
    m_info.pen_operable = operable;
    if (m_boardView)
        m_boardView->setPenOperable(operable);
}

void CoursewareBaseWidget::HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    // The room's snapshot holds what became of every write made before it.
    m_unechoedStates.clear();
    rememberRoomState(cmd);
}

void CoursewareBaseWidget::HandleSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    // TakesRoomState is not consulted here; whoever wants to skip stale records has to ask it
    // first.
    rememberRoomState(cmd);
}

void CoursewareBaseWidget::HandleInitBoardSyncCmd(QVector<std::shared_ptr<BaseCmd>> cmds)
{
    if (m_boardView && m_boardView->isReady()) {
        for (const std::shared_ptr<BaseCmd> &cmd : qAsConst(cmds))
            applyBoardCommand(cmd);
        return;
    }
    // The snapshot holds every object the room has; what was queued before is older.
    m_pendingBoardCommands = cmds;
}

void CoursewareBaseWidget::HandleBoardSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    if (!m_boardView || !m_boardView->isReady()) {
        // Queued in arrival order and replayed in that order by processPendingBoardCommands.
        m_pendingBoardCommands.append(cmd);
        return;
    }
    auto *event = dynamic_cast<BoardSyncEvent *>(cmd.get());
    if (!event)
        return;
    // Marks a change that arrives while the board is in use. Snapshot and queued commands reach
    // the board without this mark being set here.
    event->live_change = true;
    applyBoardCommand(cmd);
}

void CoursewareBaseWidget::applyBoardCommand(const std::shared_ptr<BaseCmd> &cmd)
{
    const auto *event = dynamic_cast<const BoardSyncEvent *>(cmd.get());
    if (event && m_boardView)
        m_boardView->handleBoardSyncEvent(BoardSyncUpdate, 0, event);
}

void CoursewareBaseWidget::processPendingBoardCommands()
{
    if (m_pendingBoardCommands.isEmpty())
        return;
    // Taken first: applying a command may bring in more.
    const QVector<std::shared_ptr<BaseCmd>> pending = std::move(m_pendingBoardCommands);
    // The member must be empty before the loop, so that commands queued while it runs collect in a
    // fresh list and not in the one being walked. Without a board the taken commands are dropped.
    m_pendingBoardCommands.clear();
    if (!m_boardView)
        return;
    for (const std::shared_ptr<BaseCmd> &cmd : pending)
        applyBoardCommand(cmd);
}

void CoursewareBaseWidget::Sync() {}

void CoursewareBaseWidget::OnCWConverted(QString url)
{
    // Reached from UpdateMetaData when the room's record gains a converted URL, and from
    // onFileTransSucceed when this client's own watch reports it.
    m_info.cw_conv_url = url;
    if (m_convertingPanel)
        m_convertingPanel->hide();
}

void CoursewareBaseWidget::Pause() {}

void CoursewareBaseWidget::Resume() {}

void CoursewareBaseWidget::OnBringToFront()
{
    if (!m_boardView)
        return;
    m_boardView->unsqueeze();
    // A window comes to the front many times. Without UniqueConnection each return would add a
    // connection, and one snapshot would be uploaded several times.
    connect(m_boardView, &BoardView::snapshotToBeUploaded, this,
            &CoursewareBaseWidget::onBoardViewSnapshotToBeUploaded, Qt::UniqueConnection);
}

void CoursewareBaseWidget::OnBringToBackground()
{
    // Only a live class pauses a window that goes to the back; in other modes it plays on.
    if (m_classMode == ClassModeLive) {
        qInfo() << "CoursewareBaseWidget::OnBringToBackground Pause";
        Pause();
    }
    if (m_boardView)
        m_boardView->squeeze();
}

void CoursewareBaseWidget::CloseContext() {}

bool CoursewareBaseWidget::toolBarShouldFaded() const
{
    return false;
}

void CoursewareBaseWidget::OnDownloadSucceed(QString file_path)
{
    // The panel is put away before the file is opened, so whatever the kind shows for the file is
    // not covered by it.
    m_downloadStatusView->SetStatus(DownloadStatusView::Succeeded);
    m_downloadStatusView->hide();
    OpenFileOnDownloadSucceed(file_path);
}

void CoursewareBaseWidget::OnCacheMiss() {}

void CoursewareBaseWidget::OpenFileOnDownloadSucceed(QString) {}

CWMetaSyncCmd CoursewareBaseWidget::CWMetaData() const
{
    CWMetaSyncCmd meta;
    meta.cw_id = m_info.cw_id;
    meta.cw_zorder = m_info.cw_zorder;
    meta.cw_type = m_info.cw_type;
    meta.cw_flags = qint32(m_info.cw_flags);
    meta.uid = qint32(m_info.uid);
    // The name comes from m_info, not m_title, so a title changed through SetTitle stays local.
    meta.cw_name = m_info.cw_name;
    meta.cw_netpath = m_info.cw_netpath;
    meta.cw_ori_url = m_info.cw_ori_url;
    meta.cw_conv_url = m_info.cw_conv_url;
    meta.bookmark = m_info.bookmarks;
    return meta;
}

void CoursewareBaseWidget::tryOpenCacheFile()
{
    fetchCache();
}

void CoursewareBaseWidget::fetchCache()
{
    m_cacheSolver->fetchCache();
}

// Bottom bar.

void CoursewareBaseWidget::OnBottombarHideTimer()
{
    if (!m_bottomBar)
        return;
    m_bottomBar->hide();
    // Polling starts only after the first hide, so the bar stays up for its full delay wherever
    // the cursor is.
    m_mouseDetectTimer->start();
}

void CoursewareBaseWidget::OnMouseDetectTimer()
{
    // The download and converting panels cover the window; the bar stays off them.
    if (!m_bottomBar || m_downloadStatusView->isVisible() ||
        (m_convertingPanel && m_convertingPanel->isVisible()))
        return;
    // The global cursor position is polled because child widgets covering the window may keep
    // mouse moves from reaching it.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // With a height of 600 and a 40-pixel bar the strip starts at 600 - 40 - 20 = 540 and is 60
    // high. It spans the whole window width, not just the bar, and includes the gap beneath the
    // bar.
    const int top = height() - m_bottomBar->height() - kBottombarHotMargin;
    const QRect hotStrip(0, top, width(), height() - top);
    const bool inside = hotStrip.contains(cursor);
    if (inside && m_bottomBar->isHidden()) {
        m_bottomBar->raise();
        m_bottomBar->show();
    } else if (!inside && m_bottomBar->isVisible()) {
        m_bottomBar->hide();
    }
}

// Download.

void CoursewareBaseWidget::DownloadFile(const QString &url)
{
    const UserConfig *config = UserConfig::Get();
    // Without a configuration there is no target folder; the call ends before m_downloadUrl
    // changes, so a retry still refers to the previous file.
    if (!config)
        return;
    m_downloadUrl = url;
    // Folder and name are joined as they are, so GetCWSaveDir has to end with a separator.
    const QString target = config->GetCWSaveDir() + TargetFileName(url);
    showDownloadPanel();
    m_downloadHelper->DownloadFile(url, target);
}

void CoursewareBaseWidget::showDownloadPanel()
{
    m_downloadStatusView->show();
    m_downloadStatusView->raise();
    m_downloadStatusView->SetFilename(m_title);
    // Clears the figures of an earlier attempt, which would otherwise stay visible until the first
    // progress report of a retry.
    m_downloadStatusView->SetProgress(0, 0);
    m_downloadStatusView->SetStatus(DownloadStatusView::Downloading);
}

void CoursewareBaseWidget::OnRetryDownloadClicked()
{
    DownloadFile(m_downloadUrl);
}

void CoursewareBaseWidget::OnDownloadProgress(QString, qint64 bytes_sent, qint64 bytes_total)
{
    m_downloadStatusView->SetProgress(bytes_sent, bytes_total);
}

void CoursewareBaseWidget::OnDownloadNetError(QString, int, QString)
{
    m_downloadStatusView->SetStatus(DownloadStatusView::Failed);
}

// Conversion.

void CoursewareBaseWidget::CreateConvertPanel()
{
    // One panel at a time; a second call starts the watch again without stacking panels.
    if (!m_convertingPanel)
        m_convertingPanel = new ConvertingPanel(this);
    m_convertingPanel->SetConvertState(ConvertingPanel::Converting);
    m_convertingPanel->resize(size());
    m_convertingPanel->show();
    m_convertingPanel->raise();

    // The listener is kept between calls and connected only when it is created, so calling again
    // does not make one result arrive twice.
    if (!m_fileStatusListener) {
        m_fileStatusListener = new CoursewareFileStatusListener(this);
        connect(m_fileStatusListener, &CoursewareFileStatusListener::fileTransSucceed, this,
                &CoursewareBaseWidget::onFileTransSucceed);
        connect(m_fileStatusListener, &CoursewareFileStatusListener::fileTransFailed, this, [this] {
            if (m_convertingPanel)
                m_convertingPanel->SetConvertState(ConvertingPanel::Failed);
        });
    }
    if (ZoneFrameWrapper::GetInstance()->IsSelfTeacher())
        m_fileStatusListener->attemptListenFileStatus();
    else
        m_fileStatusListener->startListen(true);
}

void CoursewareBaseWidget::onFileTransSucceed(const FileStatusInfo &info)
{
    // Results are matched by network path; one for another file is ignored.
    if (info.filepath != m_info.cw_netpath)
        return;
    // Both URLs are stored before the hook runs, so an override can read the package URL from
    // m_info. The meta record is built last and therefore carries the new URL and anything else
    // the hook changed.
    m_info.cw_conv_url = info.trans_url;
    m_info.cw_package_url = info.trans_zip_url;
    // Hidden here as well, because OnCWConverted is virtual and an override need not call the base
    // version.
    if (m_convertingPanel)
        m_convertingPanel->hide();
    OnCWConverted(m_info.cw_conv_url);
    const CWMetaSyncCmd meta = CWMetaData();
    ZoneFrameWrapper::GetInstance()->KVSet(SyncKeySpace::CoursewareDescKey(m_info.cw_id), &meta);
}

// Board.

void CoursewareBaseWidget::HandlePenEvent(const PenEvent *event)
{
    if (!m_boardView || !event)
        return;
    // An event that is not in use is passed on with its coordinates unconverted.
    if (!event->isUsing()) {
        m_boardView->handlePenEvent(event);
        return;
    }
    // The caller's event is const, so the conversion from standard units goes into a local copy.
    // The board gets that copy's address, which is valid only for the duration of the call.
    const PenEvent local =
        event->transformed(&TransformXFromStandardReal, &TransformYFromStandardReal);
    m_boardView->handlePenEvent(&local);
}

bool CoursewareBaseWidget::ClearKey()
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // The result of this deletion is ignored; only the meta key decides the return value. The
    // board is cleared on this screen even when the room refuses.
    bridge->KVDelete(SyncKeySpace::CoursewareStateKey(m_info.cw_id));
    const bool deleted = bridge->KVDelete(SyncKeySpace::CoursewareDescKey(m_info.cw_id)) == 0;
    if (m_boardView)
        m_boardView->handleBoardSyncEvent(BoardSyncClear, 0, nullptr);
    return deleted;
}

void CoursewareBaseWidget::HandleDeleteBoardKey(uint key)
{
    if (m_boardView)
        m_boardView->handleBoardSyncEvent(BoardSyncDelete, key, nullptr);
}

void CoursewareBaseWidget::AddCloudPicture(const QString &path)
{
    if (m_boardView)
        m_boardView->addPicture(path);
}

int CoursewareBaseWidget::AddLocalPicture(const QString &path)
{
    return m_boardView ? m_boardView->addPicture(path) : -1;
}

void CoursewareBaseWidget::UpdateLocalPicture(int id, const QString &path)
{
    if (m_boardView)
        m_boardView->updateLocalPicture(id, path);
}

bool CoursewareBaseWidget::canAddPicture() const
{
    switch (m_info.cw_type) {
    case CW_AUDIO:
    case CW_VIDEO:
    case CW_H5:
        return false;
    // Other types accept pictures, so a new courseware type does too unless it is listed above.
    default:
        return true;
    }
}

void CoursewareBaseWidget::addMultimedia(BoardMultimedia kind,
                                         const QString &url,
                                         const QString &name)
{
    if (m_boardView)
        m_boardView->addMultimedia(kind, url, name);
}

void CoursewareBaseWidget::onBoardViewSnapshotToBeUploaded(int id, QString icon)
{
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom || !classroom->GetCanvasView())
        return;
    // The courseware id is added here to tell the canvas which window the snapshot belongs to.
    // Without a classroom or a canvas the snapshot is dropped.
    classroom->GetCanvasView()->uploadSnapshot(id, m_info.cw_id, icon);
}

} // namespace LS
