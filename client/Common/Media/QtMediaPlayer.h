#pragma once

#include "Common/Media/MediaBackend.h"
#include "Common/Media/MediaPlayer.h"

#include <QElapsedTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QTimer;

namespace LS {

class MediaVideoSurface;

// MediaPlayer on Qt Multimedia: a QMediaPlayer whose playlist holds the medium once per loop
// (or once, repeated, for endless loops) and whose video goes through a MediaVideoSurface into
// the frame sink. The QMediaPlayer runs on a thread of its own (MediaBackend), so that neither a
// call nor the player's destruction waits on its pipeline. The backend's own signals are
// translated here: its stops between loops, its retries after a failed item and its signals
// after a close never reach the player's users.
class QtMediaPlayer : public MediaPlayer
{
    Q_OBJECT

public:
    explicit QtMediaPlayer(QObject *parent = nullptr);
    ~QtMediaPlayer() override;

    void setSource(const QString &source) override;
    QString source() const override { return m_source; }
    void load() override;
    void play() override;
    void pause(bool paused = true) override;
    void stop() override;
    void seek(qint64 ms) override;
    void setLoopCount(int count) override;
    int loopCount() const override { return m_loopCount; }
    void setVolume(qreal volume) override;
    qreal volume() const override { return m_volume; }
    void setMuted(bool muted) override;
    bool isMuted() const override { return m_muted; }
    void setInterruptTimeout(int ms) override;
    int interruptTimeout() const override { return m_interruptTimeout; }
    State state() const override { return m_state; }
    MediaStatus mediaStatus() const override { return m_status; }
    qint64 position() const override;
    qint64 duration() const override { return m_duration; }
    void setFrameSink(MediaFrameSink *sink) override;
    MediaFrameSink *frameSink() const override;

    // The address the backend is given for a source; empty, with *problem set, when the source
    // cannot be played by this player.
    static QUrl mediaUrl(const QString &source, QString *problem);

    // The backend on its thread, for tests that look at what it did.
    const MediaBackend *backend() const { return m_backend; }

private:
    void open();
    void start();
    void close();
    void endOpening();
    void releaseBackend();
    void setState(State state);
    // From our own calls, timers and queued checks: closes at once, then reports.
    void fail(Error code, const QString &text);
    void failLater(Error code, const QString &text);
    void reportFailure(Error code, const QString &text);
    // From the backend's reports: the opening ends now, so that nothing more of the backend is
    // passed on; the backend is released and report runs from the event loop, where receivers
    // may safely open the next medium.
    void afterBackendCallback(std::function<void()> report);
    void finishEnd();
    void reportLoaded(qint64 duration);
    // A stream that broke off before it ever played may have needed to jump within the medium:
    // asks its server for one byte of it and reports UnseekableError when the server answers
    // with the whole medium instead.
    void reportNetworkFailure(const QString &text);
    void updateWatchdog();
    void noteProgress();

    // Reports of the backend, for the opening they name.
    void onBackendStatus(quint64 openId, int status, bool lastItem, qint64 duration);
    void onBackendState(quint64 openId, int state);
    void onBackendError(quint64 openId, int error, const QString &text);
    void onBackendPosition(quint64 openId, qint64 ms);
    void onBackendDuration(quint64 openId, qint64 ms);
    void onBackendBuffer(quint64 openId, int percent);

    MediaBackend *m_backend = nullptr;
    MediaVideoSurface *m_surface = nullptr;
    std::shared_ptr<MediaBackend::FrameRelay> m_relay;
    QTimer *m_watchdog = nullptr;
    QNetworkAccessManager *m_networkProbe = nullptr;

    QString m_source;
    int m_loopCount = 1;
    qreal m_volume = 1.0;
    bool m_muted = false;
    int m_interruptTimeout = DefaultInterruptTimeout;

    State m_state = StoppedState;
    MediaStatus m_status = NoMedia;
    qint64 m_duration = 0;
    quint64 m_stateSerial = 0; // counts emitted state changes

    // The opening in progress or playing; m_open is false once it was closed, failed or ended.
    bool m_open = false;
    quint64 m_openId = 0;
    QUrl m_openUrl;
    bool m_backendOpen = false;   // the backend holds an opening (until released)
    bool m_backendStopped = true; // the backend's last state for the current opening
    qint64 m_position = 0;        // as the backend last reported it, or as set since
    QElapsedTimer m_positionClock; // since that report, while it plays
    bool m_backendPlaying = false;
    QUrl m_mediumUrl; // the medium the sink's pictures belong to
    bool m_network = false;
    bool m_loadedSent = false;
    bool m_endPending = false;
    qint64 m_lastPosition = 0;
    int m_lastBuffer = 0;
};

} // namespace LS
