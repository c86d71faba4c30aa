#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "Common/Sync/CWStateSyncCmd.h"

namespace LS {

class LoadFailPanel;
class MediaPlayer;
class MediaVideoWidget;
class MMMaskLayer;

// The courseware window of audio and video files. It plays the file through the media
// adapter under the media overlay, and keeps every participant's player at the same state
// through the window's media state record in the room: the controls of a user who may operate
// the window, and the teacher's player itself (each new second, the end, background pauses),
// write the record; received records drive the player. Positions travel in milliseconds and
// show in whole seconds.
class MMVideoPlayerQtAVView : public CoursewareBaseWidget
{
    Q_OBJECT

public:
    MMVideoPlayerQtAVView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);
    ~MMVideoPlayerQtAVView() override;

    // Plays a file outside the window's own opening; false for an empty path.
    bool OpenVideoFile(const QString &path);

public slots:
    void SetOperable(bool operable) override;
    void HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void HandleSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void Sync() override;
    void Pause() override;
    void Resume() override;
    bool toolBarShouldFaded() const override;
    void OpenFileOnDownloadSucceed(QString file_path) override;
    void OnCacheMiss() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void PlayOrPause();
    void SetLoopMode(bool loop);
    void OnSliderPositionChanged(int pos);
    void OnPlayerPosChanged(qint64 pos);
    void OnPlayerStarted();
    void OnPlayerStateChanged(int state);
    void HandleMediaSyncCmd(const LS::MediaSyncCommand *media_sync_cmd, bool init_cmd = false);
    // pos in seconds.
    void Sync(int state, int pos, bool forceSync = true);
    void SyncUnnecessary();
    void SyncImpl(bool forceSync);
    void OnPlayerError(int code, const QString &text);

private:
    void sendState(qint32 flag, qint32 posMs, bool forceSync);
    int stateFlag() const;
    void play(const QString &source);
    // Opens the medium again after a failure and, once it has started, applies the room's
    // last state as a late joiner's player does.
    void reload();
    void showLoadFailed();
    void hideLoadFailed();

    bool m_started = false;
    bool m_applyingPending = false;
    // A failed medium stops the player too; that stop is not the end of the file.
    bool m_failed = false;
    MediaPlayer *m_player = nullptr;
    MediaVideoWidget *m_videoOutput = nullptr;
    int m_playerState = 0;
    int m_lastSyncedSecond = 0;
    const int m_timeUnit = 1000;
    MMMaskLayer *m_overlay = nullptr;
    LoadFailPanel *m_loadFailPanel = nullptr;
    // What the player was last given to play: a reload plays it again.
    QString m_source;
    std::shared_ptr<BaseCmd> m_pendingInitCmd;
    bool m_loop = false;
    MediaSyncCommand m_lastApplied;
};

} // namespace LS
