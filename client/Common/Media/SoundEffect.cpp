#include "SoundEffect.h"

#include "Base/log/Log.h"
#include "Common/Media/MediaBackend.h"

#include <QSoundEffect>
#include <QUrl>

namespace LS {

SoundEffect::SoundEffect(QObject *parent)
    : QObject(parent), m_host(new QObject), m_state(std::make_shared<State>())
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
    // Made, used and destroyed on the media thread with the players: Qt Multimedia's shared
    // objects belong to the one thread that made the first of them.
    m_host->moveToThread(MediaBackend::mediaThread());
    QObject *host = m_host;
    std::shared_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        host,
        [host, state] {
            auto *effect = new QSoundEffect(host);
            QObject::connect(effect, &QSoundEffect::playingChanged, host, [effect, state] {
                // Only the end of the latest start counts.
                if (!effect->isPlaying() && state->started == state->requested)
                    state->playing = false;
            });
        },
        Qt::QueuedConnection);
}

SoundEffect::~SoundEffect()
{
    m_host->deleteLater();
}

template<typename F> void SoundEffect::onEffect(F work)
{
    QObject *host = m_host;
    QMetaObject::invokeMethod(
        host, [host, work] { work(host->findChild<QSoundEffect *>()); }, Qt::QueuedConnection);
}

void SoundEffect::setSource(const QUrl &url)
{
    m_source = url;
    onEffect([url](QSoundEffect *effect) { effect->setSource(url); });
}

QUrl SoundEffect::source() const
{
    return m_source;
}

void SoundEffect::setLoopCount(int loops)
{
    onEffect([loops](QSoundEffect *effect) { effect->setLoopCount(loops); });
}

void SoundEffect::setVolume(qreal volume)
{
    m_volume = qBound<qreal>(0.0, volume, 1.0);
    onEffect([volume](QSoundEffect *effect) { effect->setVolume(volume); });
}

qreal SoundEffect::volume() const
{
    return m_volume;
}

void SoundEffect::play()
{
    const quint64 start = ++m_state->requested;
    m_state->playing = true;
    std::shared_ptr<State> state = m_state;
    onEffect([state, start](QSoundEffect *effect) {
        state->started = start;
        effect->play();
    });
}

void SoundEffect::stop()
{
    ++m_state->requested;
    m_state->playing = false;
    onEffect([](QSoundEffect *effect) { effect->stop(); });
}

bool SoundEffect::isPlaying() const
{
    return m_state->playing;
}

} // namespace LS
