#pragma once

#include <QMediaPlayer>
#include <QMutex>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <memory>

class QMediaPlaylist;

namespace LS {

class MediaVideoSurface;

// The Qt Multimedia player behind one QtMediaPlayer, on the media thread that all players
// share, so that the interface thread never waits on a media pipeline: commands reach it queued,
// in the order given, and its reports go back queued, each tagged with the opening it belongs to
// (0 once the opening was released). A pipeline that does not answer holds the media thread and
// ends with the process; the players made after it was found out play on a new media thread.
class MediaBackend : public QObject
{
    Q_OBJECT

public:
    // How often a playing medium reports its position.
    static constexpr int NotifyIntervalMs = 200;

    // Where the pictures go: the surface it names, while it names one.
    struct FrameRelay
    {
        QMutex mutex;
        MediaVideoSurface *surface = nullptr;
    };

    // A backend on the media thread; nobody owns it: finish() ends it.
    static MediaBackend *start(std::shared_ptr<FrameRelay> relay);
    // Stops and destroys the player and then the backend, without waiting for either. Nothing
    // may be called after it.
    void finish();
    // The thread new backends go to (made at the first call, and again after a pipeline that
    // does not answer held it).
    static QThread *mediaThread();
    // At exit: ends the media threads once their work is done, waiting up to ms; a thread
    // held by a pipeline that does not answer is left until the process ends.
    static void waitForEnded(int ms);

    // Commands.
    void open(quint64 openId, const QUrl &url, int copies, bool endless);
    void release();
    void play();
    void pause();
    void seek(qint64 ms);
    void setVolume(int volume);
    void setMuted(bool muted);

    // What the backend did, for tests; any thread. Status reports count while an opening is
    // held (not those of its release).
    int appliedVolume() const { return m_appliedVolume.load(); }
    bool appliedMuted() const { return m_appliedMuted.load(); }
    int statusReports() const { return m_statusReports.load(); }

signals:
    // lastItem: the playlist stands at its last copy; duration as the player knows it now.
    void statusChanged(quint64 openId, int status, bool lastItem, qint64 duration);
    void stateChanged(quint64 openId, int state);
    // error is one of QMediaPlayer::Error, or -1 when no playback service is installed.
    void failed(quint64 openId, int error, const QString &text);
    void positionChanged(quint64 openId, qint64 ms);
    void durationChanged(quint64 openId, qint64 ms);
    void bufferChanged(quint64 openId, int percent);

private:
    explicit MediaBackend(std::shared_ptr<FrameRelay> relay);
    // On the backend's thread.
    void create();
    void destroyPlayer();
    void guardInvalidMedia();
    // Lets go of the playlist unless a new opening holds it.
    void releasePlaylist();
    template<typename F> void later(F work);

    std::shared_ptr<FrameRelay> m_relay;
    QMediaPlayer *m_player = nullptr;
    QAbstractVideoSurface *m_surface = nullptr;
    QMediaPlaylist *m_playlist = nullptr;
    quint64 m_openId = 0;
    int m_errors = 0;
    std::atomic<int> m_appliedVolume{100};
    std::atomic<bool> m_appliedMuted{false};
    std::atomic<int> m_statusReports{0};
};

} // namespace LS
