#pragma once

#include <QObject>
#include <QString>

namespace LS {

class BoardPlayerCapture;
class BoardPlayerRenderer;
class DownloadHelper;
class MediaPlayer;

// Plays one board medium. Positions and durations are whole seconds. Audio is streamed
// while it downloads into the media cache, and played from the cache from then on; a
// stalled stream is reopened; the engine pauses itself when the board started another
// medium.
class BoardPlayerEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int kInterruptTimeoutMs = 2000;

    explicit BoardPlayerEngine(QObject *parent);
    ~BoardPlayerEngine() override;

    void setId(int id) { m_id = id; }
    int getId() const { return m_id; }
    void setPlayingId(int id) { m_playingId = id; }
    int getPlayingId() const { return m_playingId; }
    int getPos() const { return m_position; }
    QString getCachePath() const { return m_cachePath; }
    MediaPlayer *getPlayer() const { return m_player; }

    // A local file or an address.
    void setFile(const QString &path);
    void setPos(int seconds);
    void play();
    void pause();
    bool isPlaying() const;
    bool isRunning() const;
    // The capture gets the pictures, silently.
    void setCapture(BoardPlayerCapture *capture);
    void setRenderer(BoardPlayerRenderer *renderer);

    // The cache file of an audio address; empty for anything that is not audio.
    static QString cacheFileFor(const QString &path);
    static bool isAudioSuffix(const QString &suffix);

signals:
    // The medium played to its end; never sent for an error.
    void finished();
    // The medium cannot be played (a stalled stream is reopened instead). tip says why in the
    // user's words where the reason is one a user can act on; empty otherwise.
    void failed(const QString &tip);
    void posChanged(int pos);
    void timeChanged(int time);

private slots:
    void onLoaded();
    void onException(int code, const QString &text);
    void onPositionChanged(qint64 position);
    void onPlayingStateChanged(int state);
    void onStoped();
    void onEndOfMedia();
    void onDownloadFileSucceed(QString file_path);

private:
    bool m_switching = false;
    bool m_stalled = false;
    int m_id = 0;
    int m_playingId = 0;
    int m_position = 0;
    MediaPlayer *m_player = nullptr;
    DownloadHelper *m_downloader = nullptr;
    QString m_cachePath;
};

} // namespace LS
