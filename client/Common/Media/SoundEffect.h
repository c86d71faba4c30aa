#pragma once

#include <QObject>
#include <QUrl>

#include <atomic>
#include <memory>

namespace LS {

// A short uncompressed sound (a WAV file or resource) played with low latency, such as a
// notice. Longer media go through MediaPlayer. The sound is played on the media thread; a call
// never waits for it.
class SoundEffect : public QObject
{
    Q_OBJECT

public:
    explicit SoundEffect(QObject *parent = nullptr);
    ~SoundEffect() override;

    void setSource(const QUrl &url);
    QUrl source() const;
    void setLoopCount(int loops);
    // 0.0 (silent) to 1.0 (full).
    void setVolume(qreal volume);
    qreal volume() const;
    // Starts the sound from its beginning; without an audio device it plays silently.
    void play();
    void stop();
    bool isPlaying() const;

private:
    // What the media thread and this object share about the sound.
    struct State
    {
        std::atomic<quint64> requested{0}; // starts and stops asked for
        std::atomic<quint64> started{0};   // the start the effect carried out last
        std::atomic<bool> playing{false};
    };
    template<typename F> void onEffect(F work);

    QObject *m_host; // on the media thread; holds the effect
    std::shared_ptr<State> m_state;
    QUrl m_source;
    qreal m_volume = 1.0;
};

} // namespace LS
