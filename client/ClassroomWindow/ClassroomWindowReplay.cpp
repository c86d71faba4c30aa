// The replay half of the classroom window: finding or downloading the recording,
// opening it in the real-time library, the playback notices, pause, resume and seek,
// and the position remembered per course.

#include "ClassroomWindow.h"

#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/MM/MMMaskLayer.h"
#include "ClassroomWindow/ClassroomWndTitlebar.h"
#include "ClassroomWindow/Replay/ReplayDownloadFailPanel.h"
#include "ClassroomWindow/Replay/ReplayDownloadPanel.h"
#include "ClassroomWindow/Replay/ReplayRecord.h"
#include "Common/CustomMsgBox.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Download/DownloadHelper.h"
#include "Http/Statistic/Statistic.h"
#include "UserConfig.h"

#include "Base/FileUtility.h"
#include "Base/LocaleText.h"

#include "IZoneFrame.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace LS {
namespace {

constexpr quint32 kReplayUid = 88888888;
constexpr quint32 kReplayOpenedEvent = 10019;
constexpr int kReplayToastMs = 3000;

} // namespace

// Without this, StartReplay finds no saved position to resume from and UpdateReplayRecord stores
// nothing.
void ClassroomWindow::InitReplayRecord()
{
    m_replayRecord = new ReplayRecord(this);
    m_replayRecord->Init();
}

// These connections stay in place after a recording is left, so the handlers that act on the
// replay test m_replayPlayer first.
void ClassroomWindow::InitReplayConnects()
{
    ZoneFrameWrapper *bridge = m_bridge;
    connect(bridge, &ZoneFrameWrapper::signal_on_rep_read_notify, this,
            &ClassroomWindow::OnReplayReadNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_rep_reading, this,
            &ClassroomWindow::OnReplayReading);
    connect(bridge, &ZoneFrameWrapper::signal_on_rep_playing, this,
            &ClassroomWindow::OnReplayPlaying);
    connect(bridge, &ZoneFrameWrapper::signal_on_rep_seeking, this,
            &ClassroomWindow::OnReplaySeeking);
    connect(bridge, &ZoneFrameWrapper::signal_on_rep_seek_notify, this,
            &ClassroomWindow::OnReplaySeekNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_rep_finished_notify, this,
            &ClassroomWindow::OnReplayFinishedNotify);
}

// Clearing the player pointer is what makes later replay notices and seeks return early.
void ClassroomWindow::LeaveReplay()
{
    m_replayPlayer = nullptr;
    if (m_replayDownloader) {
        // Disconnecting comes before cancel(), so nothing the downloader emits while cancelling
        // can reach this window and open a panel or a recording.
        disconnect(m_replayDownloader, nullptr, this, nullptr);
        m_replayDownloader->cancel();
    }
}

// ---- Finding the recording ----

QString ClassroomWindow::ReplayFilePath() const
{
    const UserConfig *user = UserConfig::Get();
    return user ? user->GetReplayFilePath(m_courseInfo.course_id) : QString();
}

// An empty md5 never counts as cached, so such a recording is downloaded on each entry. The file
// is hashed last, only once it is known to exist.
bool ClassroomWindow::IsReplayLocalCacheExist(const QString &path, const QString &md5)
{
    return !md5.isEmpty() && QFileInfo(path).isFile() && FileUtility::GetFileMd5(path) == md5;
}

// Chooses between the local copy and a download. The playback state is reset first, because
// UpdateReplayRecord would otherwise apply the previous recording's position or finished flag to
// this course.
void ClassroomWindow::EnterReplayFromCache(const CourseInfo &course)
{
    m_replaySeekPending = false;
    m_replayFinished = false;
    m_replayPlayed = false;
    m_replayPos = 0;
    const QString path = ReplayFilePath();
    if (IsReplayLocalCacheExist(path, course.record_md5))
        EnterRoomReplay(path);
    else
        StartDownloadReplayFile(course.recordurl);
}

// ---- Download ----

void ClassroomWindow::StartDownloadReplayFile(const QString &url)
{
    // The panel and the downloader are created on first use and kept, so a retry doesn't connect
    // the download signals a second time.
    if (!m_replayDownloadPanel) {
        m_replayDownloadPanel = new ReplayDownloadPanel(this);
        m_replayDownloadPanel->hide();
    }
    if (!m_replayDownloader) {
        m_replayDownloader = new DownloadHelper(this);
        connect(m_replayDownloader, &DownloadHelper::signal_downloadFileProgress, this,
                &ClassroomWindow::OnDownloadReplayFileProgress);
        connect(m_replayDownloader, &DownloadHelper::signal_downloadFileSucceed, this,
                &ClassroomWindow::OnDownloadReplayFileSucceed);
        connect(m_replayDownloader, &DownloadHelper::signal_downloadFileNetError, this,
                &ClassroomWindow::OnDownloadReplayFileNetError);
    }
    // The download goes to a temporary file and replaces the old copy only when whole.
    m_replayDownloader->DownloadFile(url, ReplayFilePath());
    m_replayDownloadPanel->SetTip(text("IDS_REPLAY_DOWNLOADING"));
    ShowReplayPanel(m_replayDownloadPanel);
}

void ClassroomWindow::OnDownloadReplayFileProgress(QString file_path,
                                                   qlonglong bytes_sents,
                                                   qlonglong bytes_total)
{
    Q_UNUSED(file_path)
    if (bytes_total == 0 || !m_replayDownloadPanel)
        return;
    // Multiplying before dividing keeps the integer percentage: 30 of 120 bytes gives 3000 / 120 =
    // 25, while dividing first would give 0. A total of zero has already returned, which avoids a
    // division by zero.
    m_replayDownloadPanel->SetProgress(int(bytes_sents * 100 / bytes_total));
}

// Checks the file against the course's md5 before opening it. A course without an md5 has nothing
// to compare with, so its file is opened as it is.
void ClassroomWindow::OnDownloadReplayFileSucceed(QString file_path)
{
    const QString &md5 = m_courseInfo.record_md5;
    if (!md5.isEmpty() && FileUtility::GetFileMd5(file_path) != md5) {
        // A damaged copy is no cache: the next entry would find it and download anyway.
        QFile::remove(file_path);
        // A damaged file ends like a network error, so the user gets the same panel with its
        // reload choice.
        OnDownloadReplayFileNetError(file_path, 0, QString());
        return;
    }
    EnterRoomReplay(file_path);
    if (m_replayDownloadPanel)
        m_replayDownloadPanel->hide();
}

// Shared end of each failed download, whether the network broke or the md5 didn't match. The
// arguments are unused because the panel looks the same for both.
void ClassroomWindow::OnDownloadReplayFileNetError(QString file_path, int code, QString msg)
{
    Q_UNUSED(file_path)
    Q_UNUSED(code)
    Q_UNUSED(msg)
    if (!m_replayFailPanel) {
        m_replayFailPanel = new ReplayDownloadFailPanel(this);
        connect(m_replayFailPanel, &ReplayDownloadFailPanel::signal_reload, this,
                &ClassroomWindow::OnReDownloadReplayFile);
    }
    if (m_replayDownloadPanel)
        m_replayDownloadPanel->hide();
    ShowReplayPanel(m_replayFailPanel);
}

void ClassroomWindow::OnReDownloadReplayFile()
{
    // The panel is reused, so the progress of the failed attempt must be cleared before it shows
    // again.
    if (m_replayDownloadPanel)
        m_replayDownloadPanel->SetProgress(0);
    StartDownloadReplayFile(m_courseInfo.recordurl);
    if (m_replayFailPanel)
        m_replayFailPanel->hide();
    ShowReplayPanel(m_replayDownloadPanel);
}

// ---- Opening and playing ----

void ClassroomWindow::EnterRoomReplay(const QString &path)
{
    Zontra::ConnectRoomInfo info;
    ConstructConnectRoomInfo(m_courseInfo, QString(), info);
    // Set after the common room fields are filled in, so the replay values are the ones that
    // remain.
    info.uid = kReplayUid;
    info.replay = true;
    info.replay_path = path.toLocal8Bit().toStdString();
    // The player stays null both when there is no zone frame and when opening fails; either way
    // the class ends with the message box below.
    m_replayPlayer = m_zoneFrame ? m_zoneFrame->open_replay(info) : nullptr;
    if (!m_replayPlayer) {
        if (m_zoneFrame)
            m_zoneFrame->leave_room();
        showClassEndingBox(text("IDS_TIP"), text("IDS_ENTER_CLASSROOM_FAILED"));
    }

    Statistic::EventData event;
    event.EventID = kReplayOpenedEvent;
    if (const UserConfig *user = UserConfig::Get())
        event.UID = user->GetUid();
    Statistic::GetInstance()->PostEvent(event);
}

// Notices of a recording that is no longer open (the window left the room) are dropped.
void ClassroomWindow::OnReplayReading(uint process)
{
    qDebug() << "ReplayReading: " << process;
    if (!m_replayPlayer)
        return;
    // A cached recording skips the download, so no panel exists yet and the first loading notice
    // creates it.
    if (!m_replayDownloadPanel) {
        m_replayDownloadPanel = new ReplayDownloadPanel(this);
        ShowReplayPanel(m_replayDownloadPanel);
    }
    // Loading progress arrives in tenths of a percent: 450 shows as 45.
    m_replayDownloadPanel->SetProgress(int(process / 10));
    m_replayDownloadPanel->SetTip(text("IDS_REPLAY_LOADING"));
}

// The recording is ready: its length goes to the mask in whole seconds, so 3605000 becomes 3605,
// and only then does StartReplay show the mask.
void ClassroomWindow::OnReplayReadNotify(uint replay_times, qlonglong replay_start_ts)
{
    if (!m_replayPlayer || !m_replayMask)
        return;
    m_replayMask->SetTotalTime(int(replay_times / 1000));
    // Where in the recording the scheduled class begins.
    m_replayMask->setToolBarKeyTime(qint32(m_courseInfo.course_time) - qint32(replay_start_ts));
    m_replayMask->setReplayKeyTimeTip();
    StartReplay();
}

// Swaps the waiting panels for the playback mask, then jumps to the position remembered for this
// course, if there is one.
void ClassroomWindow::StartReplay()
{
    delete m_replayDownloadPanel;
    // The pointers must be nulled after the delete, since AdjustReplayPanelsPos and the download
    // handlers test them before use.
    m_replayDownloadPanel = nullptr;
    delete m_replayFailPanel;
    m_replayFailPanel = nullptr;
    if (!m_replayMask)
        return;
    ShowReplayPanel(m_replayMask);

    QHash<QString, ReplayRecord::Record> records;
    if (!m_replayRecord || !m_replayRecord->GetRecords(records))
        return;
    const auto saved = records.constFind(m_courseInfo.course_id);
    // A saved position of 0 is the start of the recording, so it needs no seek.
    if (saved == records.constEnd() || saved->pos == 0)
        return;
    m_replayMask->SetState(MMMaskLayer::Loading);
    ReplaySeek(saved->pos);
}

// Notices during a seek are dropped; they could still carry the old position and pull the time
// display back. Otherwise 12999 is kept as 12 seconds.
void ClassroomWindow::OnReplayPlaying(uint curr_time)
{
    if (!m_replayPlayer || m_replaySeekPending)
        return;
    m_replayPos = int(curr_time / 1000);
    // From here on m_replayPos is a position really reached, so UpdateReplayRecord may store it.
    m_replayPlayed = true;
    if (m_replayMask)
        m_replayMask->SetCurrTime(m_replayPos);
}

void ClassroomWindow::OnReplaySeeking(uint process)
{
    Q_UNUSED(process)
}

// Ends the seek begun in ReplaySeek. Both outcomes must clear m_replaySeekPending, or later seeks
// and playing notices would be ignored.
void ClassroomWindow::OnReplaySeekNotify(uint result)
{
    if (!m_replayPlayer)
        return;
    if (result != 0) {
        // The library stays where it was: say so and give the user the controls back.
        if (!m_replaySeekPending)
            return;
        m_replaySeekPending = false;
        ToastWidget::Display(this, text("IDS_LOADING_FAILED"), kReplayToastMs);
        if (m_replayMask) {
            m_replayMask->SetControllable(true);
            // Tested before the player's state, so a failed seek after the end shows Ended again
            // and not Playing.
            if (m_replayFinished)
                m_replayMask->SetState(MMMaskLayer::Ended);
            else if (m_replayPlayer->state() == Zontra::IReplayPlayer::STATE_PAUSED)
                m_replayMask->SetState(MMMaskLayer::Paused);
            else
                m_replayMask->SetState(MMMaskLayer::Playing);
        }
        return;
    }
    m_replaySeekPending = false;
    // After a seek back from the end the recording counts as unfinished, so leaving it stores a
    // position instead of deleting the record.
    m_replayFinished = false;
    // The library plays the room again up to the new position into an empty classroom.
    PeerViewManager::Destroy();
    ProcessCameraViewRebuild();
    if (m_canvasView)
        m_canvasView->Rebuild();
    if (m_replayMask) {
        m_replayMask->SetControllable(true);
        m_replayMask->SetState(MMMaskLayer::Playing);
    }
}

void ClassroomWindow::OnReplayFinishedNotify()
{
    if (!m_replayPlayer)
        return;
    if (m_replayMask)
        m_replayMask->SetState(MMMaskLayer::Ended);
    // Makes UpdateReplayRecord drop the saved position, so the next visit starts from the
    // beginning.
    m_replayFinished = true;
}

void ClassroomWindow::OnReplayToobarDisplayTimer() {}

// ---- User control ----

void ClassroomWindow::ResumeOrPauseReplay()
{
    const int state = m_replayPlayer ? int(m_replayPlayer->state()) : 0;
    switch (state) {
    case Zontra::IReplayPlayer::STATE_PAUSED:
        m_replayPlayer->resume();
        if (m_canvasView)
            m_canvasView->Resume();
        if (m_replayMask)
            m_replayMask->SetState(MMMaskLayer::Playing);
        break;
    case Zontra::IReplayPlayer::STATE_PLAYING:
        m_replayPlayer->pause();
        if (m_canvasView)
            m_canvasView->Pause();
        if (m_replayMask)
            m_replayMask->SetState(MMMaskLayer::Paused);
        break;
    default:
        // Nothing to resume or pause (ended, loading): the toolbar's button, which turned on
        // its own click, shows again what the mask shows.
        if (m_replayMask)
            m_replayMask->SetState(m_replayMask->GetState());
        break;
    }
}

// Takes seconds and passes milliseconds, so 75 becomes 75000. One seek runs at a time: a second
// request is ignored until OnReplaySeekNotify reports on the first.
void ClassroomWindow::ReplaySeek(int seconds)
{
    if (!m_replayPlayer || m_replaySeekPending)
        return;
    m_replaySeekPending = true;
    m_replayPlayer->seek(uint32_t(seconds) * 1000u);
}

void ClassroomWindow::OnReplayMaskPosChanged(int seconds)
{
    if (!m_replayPlayer || !m_replayMask)
        return;
    m_replayMask->SetState(MMMaskLayer::Loading);
    // The controls stay locked until OnReplaySeekNotify unlocks them, on success or failure.
    m_replayMask->SetControllable(false);
    ReplaySeek(seconds);
}

// Finished is tested first, as a finished recording has also been played. One that never played
// keeps its earlier record, so closing during loading doesn't overwrite a saved 600 with 0.
void ClassroomWindow::UpdateReplayRecord()
{
    if (!m_replayRecord)
        return;
    if (m_replayFinished) {
        m_replayRecord->DeleteRecord(m_courseInfo.course_id);
        return;
    }
    if (!m_replayPlayed)
        return;
    m_replayRecord->AddOrUpdateRecord({m_courseInfo.course_id, m_replayPos});
}

// ---- Geometry ----

void ClassroomWindow::ShowReplayPanel(QWidget *panel)
{
    if (!panel)
        return;
    panel->show();
    panel->raise();
    AdjustReplayPanelsPos();
}

// Gives each existing panel the area below the title bar: a 1280 by 720 window with a 40 high bar
// leaves 1280 by 680, starting at y 40.
void ClassroomWindow::AdjustReplayPanelsPos()
{
    const int top = m_titleBar ? m_titleBar->height() : 0;
    const QRect area(0, top, width(), height() - top);
    for (QWidget *panel :
         {static_cast<QWidget *>(m_replayDownloadPanel), static_cast<QWidget *>(m_replayFailPanel),
          static_cast<QWidget *>(m_replayMask)}) {
        if (panel)
            panel->setGeometry(area);
    }
    // Over the playing class, not over the panels that stand for it before it plays.
    if (m_canvasView && m_replayMask && m_replayMask->isVisible())
        m_canvasView->placeReplayChat(area);
}

} // namespace LS
