#include "SoundEffect.h"

#include "Base/log/Log.h"

#include <QSoundEffect>
#include <QUrl>

namespace LS {

SoundEffect::SoundEffect(QObject *parent) : QObject(parent)
{
    // Without a sound server Qt's PulseAudio back end says so at every attempt, several lines a
    // sound and already while the first effect is made; once a run is enough, in words that
    // say what it means.
    static const bool quietened = [] {
        const QString soundOff = QStringLiteral(
            "[Media] Sound effects are off: the sound server (PulseAudio) could not be reached");
        Log::GetInstance()->WriteOncePerRun(QStringLiteral("PulseAudioService:"), soundOff);
        Log::GetInstance()->WriteOncePerRun(QStringLiteral("QSoundEffect(pulseaudio):"), soundOff);
        return true;
    }();
    Q_UNUSED(quietened)
    m_effect = new QSoundEffect(this);
}

void SoundEffect::setSource(const QUrl &url)
{
    m_effect->setSource(url);
}

QUrl SoundEffect::source() const
{
    return m_effect->source();
}

void SoundEffect::setLoopCount(int loops)
{
    m_effect->setLoopCount(loops);
}

void SoundEffect::setVolume(qreal volume)
{
    m_effect->setVolume(volume);
}

qreal SoundEffect::volume() const
{
    return m_effect->volume();
}

void SoundEffect::play()
{
    m_effect->play();
}

void SoundEffect::stop()
{
    m_effect->stop();
}

bool SoundEffect::isPlaying() const
{
    return m_effect->isPlaying();
}

} // namespace LS
