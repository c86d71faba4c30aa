/*
 * Turns player calls into requests to a media backend, and the backend's reports into player
 * states, statuses and errors. An opening starts in open() with a fresh m_openId; reports carry
 * that number, and the slots drop those that name another opening or arrive once m_open is false.
 * Ends and failures close the opening before they are reported, so a receiver can start the next
 * medium from inside a signal. Code that follows an emitted signal therefore checks the state,
 * serial or id again. A timer fails network streams that wait too long without progress.
 */
#include "Common/Media/QtMediaPlayer.h"

#include "Base/log/Log.h"
#include "Common/Media/MediaVideoSurface.h"

#include <QMutexLocker>

#include <QFileInfo>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace LS {

namespace {

// How long the server of a stream that broke off may take to answer whether it sends parts.
constexpr int RangeProbeTimeoutMs = 5000;

// Negative codes lie outside QMediaPlayer::Error and are sorted out before the cast. Values
// without a case of their own end as ResourceError, together with MediaIsPlaylist.
MediaPlayer::Error errorFromBackend(int error)
{
    if (error < 0)
        return MediaPlayer::BackendError;
    switch (QMediaPlayer::Error(error)) {
    case QMediaPlayer::NoError:
        return MediaPlayer::NoError;
    case QMediaPlayer::FormatError:
        return MediaPlayer::FormatError;
    case QMediaPlayer::NetworkError:
        return MediaPlayer::NetworkError;
    case QMediaPlayer::AccessDeniedError:
        return MediaPlayer::AccessDeniedError;
    case QMediaPlayer::ServiceMissingError:
        return MediaPlayer::BackendError;
    case QMediaPlayer::ResourceError:
    case QMediaPlayer::MediaIsPlaylist:
        break;
    }
    return MediaPlayer::ResourceError;
}

} // namespace

QtMediaPlayer::QtMediaPlayer(QObject *parent)
    : MediaPlayer(parent)
    , m_surface(new MediaVideoSurface(this))
    , m_relay(std::make_shared<MediaBackend::FrameRelay>())
    , m_watchdog(new QTimer(this))
{
    // Without a sound server GStreamer's PulseAudio output complains at every clip before the
    // clip plays on without sound; the log says once a run what that means.
    static const bool explained = [] {
        Log::GetInstance()->WriteOncePerRun(
            QStringLiteral("Warning: \"Failed to connect: "),
            QStringLiteral("[Media] Sound is off: the sound server (PulseAudio) could not be "
                           "reached, so clips play without sound"));
        return true;
    }();
    Q_UNUSED(explained)
    m_relay->surface = m_surface;
    // The relay already carries the surface here, so the backend starts with somewhere to send its
    // frames.
    m_backend = MediaBackend::start(m_relay);
    connect(m_backend, &MediaBackend::statusChanged, this, &QtMediaPlayer::onBackendStatus);
    connect(m_backend, &MediaBackend::stateChanged, this, &QtMediaPlayer::onBackendState);
    connect(m_backend, &MediaBackend::failed, this, &QtMediaPlayer::onBackendError);
    connect(m_backend, &MediaBackend::positionChanged, this, &QtMediaPlayer::onBackendPosition);
    connect(m_backend, &MediaBackend::durationChanged, this, &QtMediaPlayer::onBackendDuration);
    connect(m_backend, &MediaBackend::bufferChanged, this, &QtMediaPlayer::onBackendBuffer);
    m_watchdog->setSingleShot(true);
    // A coarse timer may fire early; the stream must have waited the whole timeout.
    m_watchdog->setTimerType(Qt::PreciseTimer);
    connect(m_watchdog, &QTimer::timeout, this, [this] {
        fail(StalledError, tr("The stream gave no data for %1 ms").arg(m_interruptTimeout));
    });
}

QtMediaPlayer::~QtMediaPlayer()
{
    // The backend reports while it is torn down; by then nothing here may react, and no
    // picture may reach the surface, which goes with this player.
    m_backend->disconnect(this);
    {
        // Waits for whoever holds the relay's mutex before the surface is withdrawn. The relay is
        // shared, so it stays valid for other holders after this player is gone.
        QMutexLocker lock(&m_relay->mutex);
        m_relay->surface = nullptr;
    }
    m_watchdog->stop();
    m_backend->finish();
    m_backend = nullptr;
}

// Writes *problem on failure and leaves it alone on success, so callers pass in an empty string
// and test it afterwards. ":/a.ogv" becomes "qrc:/a.ogv"; "clips/a.ogv" has no scheme and is
// resolved against the current directory; "C:/a.ogv" parses with the scheme "c" and is taken as a
// file too.
QUrl QtMediaPlayer::mediaUrl(const QString &source, QString *problem)
{
    if (source.isEmpty()) {
        *problem = tr("No medium is set");
        return QUrl();
    }
    if (source.startsWith(QLatin1String(":/")))
        return QUrl(QLatin1String("qrc") + source);
    const QUrl url(source);
    const QString scheme = url.scheme().toLower();
    // A single letter is a drive, not a scheme.
    if (scheme.size() <= 1)
        return QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath());
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc") ||
        scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.isValid())
            return url;
        *problem = tr("The address of the medium is not valid");
        return QUrl();
    }
    *problem = tr("Media at %1 addresses cannot be played").arg(scheme);
    return QUrl();
}

// An opening in progress is left as it is; play() compares the new address with m_openUrl when
// called while playing.
void QtMediaPlayer::setSource(const QString &source)
{
    m_source = source;
}

// Opens without playing: the state stays StoppedState, and a later play() finds m_open set and
// goes on with this opening.
void QtMediaPlayer::load()
{
    close();
    setState(StoppedState);
    if (m_state != StoppedState) // a receiver of the stop started it again
        return;
    open();
}

void QtMediaPlayer::play()
{
    switch (m_state) {
    case PausedState:
        m_backend->play();
        setState(PlayingState);
        break;
    case PlayingState: {
        QString problem;
        // Playing the same address again is a no-op, while a changed source restarts. A refused
        // source also gives an empty address, equal to an empty m_openUrl, so the problem text has
        // to be checked as well.
        if (mediaUrl(m_source, &problem) == m_openUrl && problem.isEmpty())
            return;
        close();
        setState(StoppedState);
        if (m_state != StoppedState) // a receiver of the stop started it again
            return;
        start();
        break;
    }
    case StoppedState:
        start();
        break;
    }
    updateWatchdog();
}

void QtMediaPlayer::start()
{
    if (!m_open)
        open();
    if (m_backendOpen) // not when the source was refused; that failure is on its way
        m_backend->play();
    setState(PlayingState);
}

void QtMediaPlayer::pause(bool paused)
{
    if (paused && m_state == PlayingState) {
        // Freezes the estimated position while the state is still PlayingState; after the change
        // position() would fall back to the older reported value.
        m_position = position();
        m_positionClock.invalidate();
        m_backend->pause();
        setState(PausedState);
    } else if (!paused && m_state == PausedState) {
        m_backend->play();
        setState(PlayingState);
    }
    updateWatchdog();
}

// The status is reset before the state signal, so receivers see NoMedia. After an end or a failure
// m_open is already false, and the EndOfMedia or error status is kept.
void QtMediaPlayer::stop()
{
    if (m_open) {
        close();
        m_status = NoMedia;
    }
    setState(StoppedState);
}

void QtMediaPlayer::seek(qint64 ms)
{
    if (!m_open || !m_backendOpen)
        return;
    // With a known duration of 9000, a request for 12000 becomes 9000 and one for -50 becomes 0.
    // An unknown duration (0) sets no upper limit.
    ms = qMax<qint64>(ms, 0);
    if (m_duration > 0)
        ms = qMin(ms, m_duration);
    m_position = ms;
    // Without a running clock position() returns the target itself until the backend's next
    // report.
    m_positionClock.invalidate();
    m_backend->seek(ms);
}

void QtMediaPlayer::setLoopCount(int count)
{
    // -1 means endless; 0 and other negative values fall back to a single play.
    m_loopCount = (count == -1 || count > 1) ? count : 1;
}

void QtMediaPlayer::setVolume(qreal volume)
{
    m_volume = qBound<qreal>(0.0, volume, 1.0);
    // The backend takes whole percent: 0.35 is sent as 35, and 1.7 is bounded to 1.0 and sent as
    // 100.
    m_backend->setVolume(qRound(m_volume * 100));
}

void QtMediaPlayer::setMuted(bool muted)
{
    m_muted = muted;
    m_backend->setMuted(muted);
}

void QtMediaPlayer::setInterruptTimeout(int ms)
{
    m_interruptTimeout = ms;
    // updateWatchdog() leaves a running timer alone, so it is stopped first to let the new timeout
    // apply. Zero or less leaves it off.
    m_watchdog->stop();
    updateWatchdog();
}

// If the last report said 4000 and 70 ms have passed, the result is 4070. The added time is capped
// at two report intervals, so the estimate cannot run away when reports stop coming.
qint64 QtMediaPlayer::position() const
{
    if (!m_open)
        return 0;
    // Between the backend's reports a playing medium moves on by the time that passed.
    if (m_state == PlayingState && m_backendPlaying && m_positionClock.isValid())
        return m_position +
               qMin<qint64>(m_positionClock.elapsed(), 2 * MediaBackend::NotifyIntervalMs);
    return m_position;
}

void QtMediaPlayer::setFrameSink(MediaFrameSink *sink)
{
    m_surface->setSink(sink);
}

MediaFrameSink *QtMediaPlayer::frameSink() const
{
    return m_surface->sink();
}

void QtMediaPlayer::open()
{
    // From here on, reports and queued checks that name an earlier opening are stale.
    ++m_openId;
    m_open = true;
    m_loadedSent = false;
    m_endPending = false;
    m_lastPosition = 0;
    m_lastBuffer = 0;
    m_position = 0;
    m_positionClock.invalidate();
    m_backendStopped = true;
    m_backendPlaying = false;
    m_status = LoadingMedia;

    QString problem;
    m_openUrl = mediaUrl(m_source, &problem);
    m_network =
        m_openUrl.scheme() == QLatin1String("http") || m_openUrl.scheme() == QLatin1String("https");
    // Reopening the same address keeps the known duration and the sink's last picture; another
    // address, or a refused one, clears the duration and begins a new medium on the surface.
    if (m_openUrl != m_mediumUrl || m_openUrl.isEmpty()) {
        m_mediumUrl = m_openUrl;
        m_duration = 0;
        m_surface->beginMedium();
    }
    if (!problem.isEmpty()) {
        releaseBackend();
        // Queued rather than immediate, so that load() or play() finishes its own state change
        // before the error is told.
        failLater(ResourceError, problem);
        return;
    }
    m_backendOpen = true;
    m_backend->open(m_openId, m_openUrl, m_loopCount > 1 ? m_loopCount : 1, m_loopCount < 0);
    updateWatchdog();
}

void QtMediaPlayer::close()
{
    if (!m_open)
        return;
    endOpening();
    releaseBackend();
}

// Ends the opening for this player but leaves the backend holding its medium; releaseBackend() is
// the other half, which afterBackendCallback() puts off.
void QtMediaPlayer::endOpening()
{
    m_open = false;
    m_endPending = false;
    m_watchdog->stop();
}

void QtMediaPlayer::releaseBackend()
{
    if (!m_backendOpen)
        return;
    m_backendOpen = false;
    m_backend->release();
}

void QtMediaPlayer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Counted before the signal, so that reportFailure() can tell whether a receiver of its error
    // changed the state.
    ++m_stateSerial;
    emit stateChanged(state);
}

void QtMediaPlayer::fail(Error code, const QString &text)
{
    if (!m_open)
        return;
    close();
    reportFailure(code, text);
}

// Expects the opening to be closed already. If a receiver of error() calls play(), setState()
// raises the serial and the late StoppedState signal is left out, as it would contradict the new
// state.
void QtMediaPlayer::reportFailure(Error code, const QString &text)
{
    m_status = code == StalledError ? StalledMedia : InvalidMedia;
    const bool wasRunning = m_state != StoppedState;
    // Stopped before the error is told, so that a receiver may start again at once.
    m_state = StoppedState;
    const quint64 serial = ++m_stateSerial;
    emit error(code, text);
    if (wasRunning && serial == m_stateSerial)
        emit stateChanged(StoppedState);
}

void QtMediaPlayer::failLater(Error code, const QString &text)
{
    const quint64 openId = m_openId;
    QMetaObject::invokeMethod(
        this,
        [this, openId, code, text] {
            // The number guards against a newer opening, and fail() itself ignores one that was
            // closed meanwhile.
            if (m_openId == openId)
                fail(code, text);
        },
        Qt::QueuedConnection);
}

// Must be called with the opening still current: m_open goes false at once, which mutes further
// reports, but m_openId stays, so the queued part can tell whether open() ran in between.
void QtMediaPlayer::afterBackendCallback(std::function<void()> report)
{
    endOpening();
    const quint64 openId = m_openId;
    QMetaObject::invokeMethod(
        this,
        [this, openId, report] {
            if (m_openId != openId) // opened again since: that news is stale
                return;
            releaseBackend();
            report();
        },
        Qt::QueuedConnection);
}

void QtMediaPlayer::finishEnd()
{
    afterBackendCallback([this] {
        m_status = EndOfMedia;
        setState(StoppedState);
        // A receiver of the state change may have called play() or load(); the first changes the
        // state, the second the status, and either way the old end is no longer announced.
        if (m_state == StoppedState && m_status == EndOfMedia)
            emit endOfMedia();
    });
}

void QtMediaPlayer::reportLoaded(qint64 duration)
{
    if (m_loadedSent)
        return;
    // Set before the signals, so a receiver cannot cause a second loaded(). The duration goes
    // first, so it is known when loaded() arrives.
    m_loadedSent = true;
    onBackendDuration(m_openId, duration);
    emit loaded();
}

// A running timer is not restarted here, so a stream switching between buffering and stalled gains
// no extra time; only noteProgress() extends the wait. A stream opened by load() is watched too,
// since StoppedState counts as waiting.
void QtMediaPlayer::updateWatchdog()
{
    const bool waiting =
        m_open && m_network && m_interruptTimeout > 0 && m_state != PausedState &&
        (m_status == LoadingMedia || m_status == BufferingMedia || m_status == StalledMedia);
    if (!waiting)
        m_watchdog->stop();
    else if (!m_watchdog->isActive())
        m_watchdog->start(m_interruptTimeout);
}

void QtMediaPlayer::noteProgress()
{
    if (m_watchdog->isActive())
        m_watchdog->start(m_interruptTimeout);
}

// EndOfMedia on the last item merely marks the end. The NoMedia status or the stopped state that
// follows, whichever comes first, calls finishEnd(), which closes the opening so the other is
// ignored.
void QtMediaPlayer::onBackendStatus(quint64 openId, int status, bool lastItem, qint64 duration)
{
    if (!m_open || openId != m_openId)
        return;
    switch (QMediaPlayer::MediaStatus(status)) {
    case QMediaPlayer::LoadingMedia:
        m_status = LoadingMedia;
        break;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        m_status = LoadedMedia;
        reportLoaded(duration);
        break;
    case QMediaPlayer::BufferingMedia:
        m_status = BufferingMedia;
        reportLoaded(duration);
        break;
    case QMediaPlayer::StalledMedia:
        m_status = StalledMedia;
        reportLoaded(duration);
        break;
    case QMediaPlayer::EndOfMedia:
        // Between loops the backend moves on to the next copy by itself.
        if (m_loopCount >= 0 && lastItem)
            m_endPending = true;
        break;
    case QMediaPlayer::NoMedia:
        if (m_endPending) {
            finishEnd();
            return;
        }
        break;
    case QMediaPlayer::InvalidMedia:
        // The backend's error follows.
        m_status = InvalidMedia;
        break;
    case QMediaPlayer::UnknownMediaStatus:
        break;
    }
    // A receiver of loaded() or durationChanged() may have closed the opening.
    if (m_open)
        updateWatchdog();
}

void QtMediaPlayer::onBackendState(quint64 openId, int state)
{
    if (!m_open || openId != m_openId)
        return;
    m_backendStopped = state == QMediaPlayer::StoppedState;
    m_backendPlaying = state == QMediaPlayer::PlayingState;
    if (!m_backendStopped)
        return;
    if (m_endPending) {
        finishEnd();
        return;
    }
    if (m_state == StoppedState)
        return;
    // A stop nobody asked for: the backend's error is on its way. Should none come, the stop is
    // still reported as a failure rather than passing unnoticed.
    QMetaObject::invokeMethod(
        this,
        [this, openId] {
            // A backend error handled before this runs has ended the opening, so fail() does
            // nothing. If the backend has left the stopped state again, the flag is false and
            // playback goes on.
            if (m_openId == openId && m_backendStopped)
                fail(ResourceError, tr("Playback stopped unexpectedly"));
        },
        Qt::QueuedConnection);
}

void QtMediaPlayer::onBackendError(quint64 openId, int error, const QString &backendText)
{
    if (!m_open || openId != m_openId || error == QMediaPlayer::NoError)
        return;
    const Error code = errorFromBackend(error);
    const QString text = error < 0 ? tr("No media playback service is installed") : backendText;
    // Network errors on http or https are reported after a further request to the server; other
    // failures go out as they are.
    if (code == NetworkError && m_network) {
        afterBackendCallback([this, text] { reportNetworkFailure(text); });
        return;
    }
    afterBackendCallback([this, code, text] { reportFailure(code, text); });
}

// Asks for the first byte alone. A server that honours ranges answers 206, which leaves
// NetworkError as the cause; 200 means the range was ignored, giving UnseekableError. No answer
// within the timeout finishes the reply with status 0, again NetworkError.
void QtMediaPlayer::reportNetworkFailure(const QString &text)
{
    if (!m_networkProbe)
        m_networkProbe = new QNetworkAccessManager(this);
    QNetworkRequest request(m_openUrl);
    request.setRawHeader("Range", "bytes=0-0");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(RangeProbeTimeoutMs);
    QNetworkReply *reply = m_networkProbe->get(request);
    const quint64 openId = m_openId;
    // Shared because both connections below hold their own copy of the lambda. It is set before
    // abort(), which can emit finished() and enter the lambda again.
    auto answered = std::make_shared<bool>(false);
    // Decided by the answer's status line; the medium itself is not wanted.
    const auto decide = [this, reply, openId, text, answered] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*answered || (status == 0 && !reply->isFinished()))
            return;
        *answered = true;
        reply->abort();
        reply->deleteLater();
        if (m_openId != openId) // opened again since: that news is stale
            return;
        if (status == 200)
            reportFailure(UnseekableError,
                          tr("The server sends this medium only whole, and it cannot be played "
                             "without reading parts of it out of order (%1)")
                              .arg(text));
        else
            reportFailure(NetworkError, text);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, decide);
    connect(reply, &QNetworkReply::finished, this, decide);
}

// The clock restarts even for a repeated position, keeping the estimate tied to the latest report,
// but a repeat is neither progress nor signalled. Reports after the end was marked are dropped.
void QtMediaPlayer::onBackendPosition(quint64 openId, qint64 ms)
{
    if (!m_open || openId != m_openId || m_endPending)
        return;
    m_position = ms;
    m_positionClock.start();
    if (ms == m_lastPosition)
        return;
    m_lastPosition = ms;
    noteProgress();
    emit positionChanged(ms);
}

void QtMediaPlayer::onBackendDuration(quint64 openId, qint64 ms)
{
    // Zero or negative lengths are ignored, so a known duration is not overwritten by an unknown
    // one.
    if (!m_open || openId != m_openId || ms <= 0 || ms == m_duration)
        return;
    m_duration = ms;
    emit durationChanged(ms);
}

void QtMediaPlayer::onBackendBuffer(quint64 openId, int percent)
{
    if (!m_open || openId != m_openId)
        return;
    // Compared with the previous report, not the highest: after 80 and then 30, a rise to 40
    // counts as progress and restarts a running watchdog.
    if (percent > m_lastBuffer)
        noteProgress();
    m_lastBuffer = percent;
}

} // namespace LS
