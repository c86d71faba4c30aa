#include "MMVideoPlayerQtAVView.h"

#include "Base/Locale.h"
#include "ClassroomWindow/Canvas/LoadFailPanel.h"
#include "Common/Media/MediaPlayer.h"
#include "Common/Media/MediaVideoWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "MMMaskLayer.h"

#include <QDebug>
#include <QUrl>

namespace LS {
namespace {

bool isTeacher()
{
    return ZoneFrameWrapper::GetInstance()->IsSelfTeacher();
}

} // namespace

MMVideoPlayerQtAVView::MMVideoPlayerQtAVView(ClassMode mode,
                                             const CoursewareInfo &info,
                                             QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
    // The player goes before its output: it is destroyed first and never paints into a
    // dead widget.
    m_player = MediaPlayer::create(this);
    m_videoOutput = new MediaVideoWidget(this);
    m_player->setFrameSink(m_videoOutput->frameSink());
    SetContentWidget(m_videoOutput);

    m_overlay = new MMMaskLayer(true, this);
    m_overlay->SetControllable(info.operable);
    m_overlay->SetEndTip(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_VIDEO_END_TIP")));
    // A replay viewer watches; there is nothing to control.
    if (mode == ClassModeReplay)
        m_overlay->hide();

    connect(m_overlay, &MMMaskLayer::signal_play, this, &MMVideoPlayerQtAVView::PlayOrPause);
    connect(m_overlay, &MMMaskLayer::signal_pause, this, &MMVideoPlayerQtAVView::PlayOrPause);
    connect(m_overlay, &MMMaskLayer::signal_posChanged, this,
            &MMVideoPlayerQtAVView::OnSliderPositionChanged);
    connect(m_overlay, &MMMaskLayer::signal_loopClicked, this, [this] {
        SetLoopMode(false);
        qInfo() << "Sync on signal_loopClicked";
        Sync();
    });
    connect(m_overlay, &MMMaskLayer::signal_notLoopClicked, this, [this] {
        SetLoopMode(true);
        qInfo() << "Sync on signal_notLoopClicked";
        Sync();
    });

    connect(m_player, &MediaPlayer::positionChanged, this,
            &MMVideoPlayerQtAVView::OnPlayerPosChanged);
    connect(m_player, &MediaPlayer::loaded, this, &MMVideoPlayerQtAVView::OnPlayerStarted);
    connect(m_player, &MediaPlayer::stateChanged, this,
            &MMVideoPlayerQtAVView::OnPlayerStateChanged);
    connect(m_player, &MediaPlayer::error, this, &MMVideoPlayerQtAVView::OnPlayerError);

    // Everyone's player starts as soon as the file opens; the room's state is imposed once
    // the player has started.
    tryOpenCacheFile();
}

MMVideoPlayerQtAVView::~MMVideoPlayerQtAVView()
{
    // Nothing the player or the overlay say while they are torn down may reach this window.
    m_player->disconnect(this);
    m_overlay->disconnect(this);
    delete m_player;
    m_player = nullptr;
}

bool MMVideoPlayerQtAVView::OpenVideoFile(const QString &path)
{
    if (path.isEmpty() || !m_player)
        return false;
    play(path);
    return true;
}

void MMVideoPlayerQtAVView::play(const QString &source)
{
    m_source = source;
    m_player->setSource(source);
    m_player->play();
}

void MMVideoPlayerQtAVView::reload()
{
    if (m_source.isEmpty())
        return;
    // Without it the medium would start from its beginning, with sound, whatever the class
    // does; the room's record says where the class is.
    if (dynamic_cast<const MediaSyncCommand *>(roomState().get()))
        m_pendingInitCmd = roomState();
    m_started = false;
    play(m_source);
}

void MMVideoPlayerQtAVView::showLoadFailed()
{
    if (!m_loadFailPanel) {
        m_loadFailPanel = new LoadFailPanel(this);
        connect(m_loadFailPanel, &LoadFailPanel::signal_reload, this, [this] {
            // Hidden first: a retry that fails at once shows it again.
            hideLoadFailed();
            reload();
        });
    }
    m_loadFailPanel->setGeometry(rect());
    m_loadFailPanel->show();
    m_loadFailPanel->raise();
}

void MMVideoPlayerQtAVView::hideLoadFailed()
{
    if (m_loadFailPanel)
        m_loadFailPanel->hide();
}

void MMVideoPlayerQtAVView::SetOperable(bool operable)
{
    m_overlay->SetControllable(operable);
    CoursewareBaseWidget::SetOperable(operable);
}

void MMVideoPlayerQtAVView::HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    if (m_started) {
        if (const auto *media = dynamic_cast<const MediaSyncCommand *>(cmd.get()))
            HandleMediaSyncCmd(media, true);
    } else {
        m_pendingInitCmd = cmd;
    }
    CoursewareBaseWidget::HandleInitSyncCmd(cmd);
}

void MMVideoPlayerQtAVView::HandleSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    if (const auto *media = dynamic_cast<const MediaSyncCommand *>(cmd.get())) {
        // A state waits for the start already: this newer one is the room's now, and is
        // applied in its place.
        if (!m_started && m_pendingInitCmd)
            m_pendingInitCmd = cmd;
        else
            HandleMediaSyncCmd(media, false);
    }
    CoursewareBaseWidget::HandleSyncCmd(cmd);
}

void MMVideoPlayerQtAVView::Sync()
{
    SyncImpl(true);
}

void MMVideoPlayerQtAVView::SyncUnnecessary()
{
    SyncImpl(false);
}

void MMVideoPlayerQtAVView::Pause()
{
    qInfo() << "MMVideoPlayerQtAVView::Pause";
    m_player->pause(true);
    if (isTeacher())
        Sync(2, m_overlay->GetCurrTime(), true);
}

void MMVideoPlayerQtAVView::Resume()
{
    qInfo() << "MMVideoPlayerQtAVView::Resume";
    if (m_lastApplied.flag & MediaSyncCommand::Play)
        m_player->pause(false);
    if (isTeacher())
        Sync(1, m_overlay->GetCurrTime(), true);
}

bool MMVideoPlayerQtAVView::toolBarShouldFaded() const
{
    return true;
}

void MMVideoPlayerQtAVView::OpenFileOnDownloadSucceed(QString file_path)
{
    if (file_path.isEmpty())
        return;
    play(file_path);
}

void MMVideoPlayerQtAVView::OnCacheMiss()
{
    const QString url = m_info.cw_ori_url;
    if (url.isEmpty())
        return;
    // Only web addresses are streamed: an address from the room names no local file or
    // other scheme.
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qWarning().noquote() << "MMVideoPlayerQtAVView: not streaming an address that is not"
                                " http(s), courseware id:"
                             << GetId();
        return;
    }
    play(url);
}

void MMVideoPlayerQtAVView::resizeEvent(QResizeEvent *event)
{
    m_overlay->resize(size());
    if (m_loadFailPanel)
        m_loadFailPanel->setGeometry(rect());
    CoursewareBaseWidget::resizeEvent(event);
}

void MMVideoPlayerQtAVView::PlayOrPause()
{
    qInfo() << "MMVideoPlayerQtAVView::PlayOrPause";
    if (!m_player)
        return;
    switch (m_playerState) {
    case MediaPlayer::StoppedState:
        m_player->play();
        Sync(1, 0, true);
        break;
    case MediaPlayer::PlayingState:
        m_player->pause(true);
        Sync(2, m_overlay->GetCurrTime(), true);
        break;
    case MediaPlayer::PausedState:
        m_player->pause(false);
        Sync(1, m_overlay->GetCurrTime(), true);
        break;
    default:
        break;
    }
}

void MMVideoPlayerQtAVView::SetLoopMode(bool loop)
{
    m_loop = loop;
    m_overlay->SetLoopState(loop);
}

void MMVideoPlayerQtAVView::OnSliderPositionChanged(int pos)
{
    qInfo() << "MMVideoPlayerQtAVView::OnSliderPositionChanged";
    if (!m_player)
        return;
    const int playAndSeek = MediaSyncCommand::Play | MediaSyncCommand::Seek;
    switch (m_playerState) {
    case MediaPlayer::StoppedState:
        // A stopped file starts again from its beginning, wherever the slider was put.
        m_player->play();
        Sync(playAndSeek, 0, true);
        break;
    case MediaPlayer::PlayingState:
        m_player->seek(qint64(pos) * m_timeUnit);
        Sync(playAndSeek, pos, true);
        break;
    case MediaPlayer::PausedState:
        m_player->pause(false);
        m_player->seek(qint64(pos) * m_timeUnit);
        Sync(playAndSeek, pos, true);
        break;
    default:
        break;
    }
}

void MMVideoPlayerQtAVView::OnPlayerPosChanged(qint64 pos)
{
    const int second = int(pos / m_timeUnit);
    m_overlay->SetCurrTime(second);
    if (m_lastSyncedSecond > second) {
        m_lastSyncedSecond = second;
        return;
    }
    // The teacher keeps the stored state current for those who join later; live receivers
    // ignore these.
    if (m_lastSyncedSecond < second && isTeacher()) {
        m_lastSyncedSecond = second;
        SyncUnnecessary();
    }
}

void MMVideoPlayerQtAVView::OnPlayerStarted()
{
    hideLoadFailed();
    m_overlay->SetTotalTime(int(m_player->duration() / m_timeUnit));
    m_started = true;
    if (!m_pendingInitCmd)
        return;
    const std::shared_ptr<BaseCmd> pending = m_pendingInitCmd;
    m_applyingPending = true;
    if (const auto *media = dynamic_cast<const MediaSyncCommand *>(pending.get()))
        HandleMediaSyncCmd(media, true);
    m_pendingInitCmd.reset();
    m_applyingPending = false;
}

void MMVideoPlayerQtAVView::OnPlayerStateChanged(int state)
{
    m_playerState = state;
    switch (state) {
    case MediaPlayer::PausedState:
        m_failed = false;
        m_overlay->SetState(MMMaskLayer::Paused);
        break;
    case MediaPlayer::PlayingState:
        m_failed = false;
        hideLoadFailed();
        m_overlay->SetState(MMMaskLayer::Playing);
        break;
    case MediaPlayer::StoppedState:
        if (m_failed) {
            // The medium failed: it has not ended, and the room's state stays as it is.
            m_failed = false;
            return;
        }
        if (m_loop) {
            m_player->play();
            return;
        }
        m_overlay->SetState(MMMaskLayer::Ended);
        // A file played to its end shows its end; a stop goes back to the beginning.
        if (m_player->mediaStatus() == MediaPlayer::EndOfMedia && m_player->duration() > 0)
            m_overlay->SetCurrTime(int(m_player->duration() / m_timeUnit));
        else
            m_overlay->SetCurrTime(0);
        if (isTeacher())
            Sync();
        break;
    default:
        break;
    }
}

void MMVideoPlayerQtAVView::HandleMediaSyncCmd(const MediaSyncCommand *media_sync_cmd,
                                               bool init_cmd)
{
    const MediaSyncCommand &cmd = *media_sync_cmd;
    qDebug() << "recv video sync cmd, state: " << cmd.flag << " ,pos:" << cmd.pos;
    if (init_cmd) {
        m_lastApplied = cmd;
        m_player->seek(cmd.pos);
    } else {
        if (!cmd.necessary)
            return;
        m_lastApplied = cmd;
    }
    if (cmd.flag & MediaSyncCommand::Play) {
        if (m_playerState == MediaPlayer::PausedState) {
            m_player->pause(false);
        } else if (m_playerState == MediaPlayer::StoppedState) {
            m_overlay->SetCurrTime(0);
            m_player->play();
        }
    }
    if (cmd.flag & MediaSyncCommand::Pause)
        m_player->pause(true);
    if (cmd.flag & MediaSyncCommand::Stop)
        m_player->stop();
    if (cmd.flag & MediaSyncCommand::Seek)
        m_player->seek(cmd.pos);
    SetLoopMode((cmd.flag & MediaSyncCommand::Loop) != 0);
}

int MMVideoPlayerQtAVView::stateFlag() const
{
    switch (m_playerState) {
    case MediaPlayer::StoppedState:
        return MediaSyncCommand::Stop;
    case MediaPlayer::PlayingState:
        return MediaSyncCommand::Play;
    case MediaPlayer::PausedState:
        return MediaSyncCommand::Pause;
    default:
        return 0;
    }
}

void MMVideoPlayerQtAVView::Sync(int state, int pos, bool forceSync)
{
    const qint32 flag = m_loop ? (state | MediaSyncCommand::Loop) : state;
    sendState(flag, pos * m_timeUnit, forceSync);
    qDebug() << "send video sync cmd, state: " << state << ", pos" << pos;
}

void MMVideoPlayerQtAVView::SyncImpl(bool forceSync)
{
    const auto *pending = dynamic_cast<const MediaSyncCommand *>(m_pendingInitCmd.get());
    if (m_applyingPending && pending) {
        // The room's state is being imposed; what the player does meanwhile is not the state.
        qInfo() << "Sync pending_sync_cmd_:" << GetId() << pending->pos << pending->flag;
        sendState(pending->flag, pending->pos, forceSync);
        return;
    }
    qInfo() << "MMVideoPlayerQtAVView::Sync: " << m_playerState;
    // A stopped file starts again from its beginning, wherever its time label stands.
    const int second = m_playerState == MediaPlayer::StoppedState ? 0 : m_overlay->GetCurrTime();
    Sync(stateFlag(), second, forceSync);
}

void MMVideoPlayerQtAVView::sendState(qint32 flag, qint32 posMs, bool forceSync)
{
    MediaSyncCommand cmd;
    cmd.cw_id = GetId();
    cmd.cw_zorder = GetZOrder();
    cmd.pos = posMs;
    cmd.flag = flag;
    cmd.necessary = forceSync;
    WriteState(cmd);
}

void MMVideoPlayerQtAVView::OnPlayerError(int code, const QString &text)
{
    qWarning().noquote() << "AVPlayer On Error" << text << code;
    m_failed = true;
    // The file cannot be shown; say so as the other courseware kinds do.
    showLoadFailed();
}

} // namespace LS
