#pragma once

#include <QObject>

class QSoundEffect;
class QUrl;

namespace LS {

// A short uncompressed sound (a WAV file or resource) played with low latency, such as a
// notice. Longer media go through MediaPlayer.
class SoundEffect : public QObject
{
    Q_OBJECT

public:
    explicit SoundEffect(QObject *parent = nullptr);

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
    QSoundEffect *m_effect = nullptr;
};

} // namespace LS
