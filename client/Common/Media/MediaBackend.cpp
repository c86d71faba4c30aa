#include "Common/Media/MediaBackend.h"

#include "Common/Media/MediaVideoSurface.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QHash>
#include <QMediaPlaylist>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace LS {

namespace {

// Hands the backend's pictures to the surface its relay names; the surface's owner may let go
// of it at any time from its own thread.
class RelaySurface : public QAbstractVideoSurface
{
public:
    RelaySurface(std::shared_ptr<MediaBackend::FrameRelay> relay, QObject *parent)
        : QAbstractVideoSurface(parent), m_relay(std::move(relay))
    {
    }

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        return MediaVideoSurface::pixelFormats(type);
    }

    bool present(const QVideoFrame &frame) override
    {
        QMutexLocker lock(&m_relay->mutex);
        return !m_relay->surface || m_relay->surface->present(frame);
    }

private:
    std::shared_ptr<MediaBackend::FrameRelay> m_relay;
};

// How long a player may take to stop before the log says that its pipeline does not answer.
constexpr int TeardownLimitMs = 2000;

// The media thread, and every media thread not yet ended. The backends share one thread: Qt
// Multimedia's objects (some of them children of its own shared objects, which belong to the
// thread that first made a player) are made and destroyed on that one thread. A pipeline that
// does not answer holds its thread until the program ends; the players and sound effects made
// after it go to a new media thread, where Qt's shared parent does not adopt their resource
// sets (Qt warns once for each of them, and each stays allocated until the program ends).
struct MediaThreads
{
    QMutex mutex;
    QThread *current = nullptr;
    // Each thread with an object that lives on it, through which work is queued behind what
    // the thread has to do. Never freed: a thread held by a pipeline keeps its QThread until
    // the process ends (a QThread destroyed while it runs aborts the program).
    QHash<QThread *, QObject *> running;
    // The threads held by a pipeline that does not answer: nobody waits for them.
    QSet<QThread *> held;
};

MediaThreads &mediaThreads()
{
    static auto *threads = new MediaThreads;
    return *threads;
}

// Ends the thread once the work queued on it before is done; with the lock held.
void quitAfterQueuedWork(MediaThreads &threads, QThread *thread)
{
    if (QObject *anchor = threads.running.value(thread))
        QMetaObject::invokeMethod(
            anchor, [thread] { thread->quit(); }, Qt::QueuedConnection);
}

QThread *currentMediaThread()
{
    MediaThreads &threads = mediaThreads();
    QMutexLocker lock(&threads.mutex);
    if (threads.current)
        return threads.current;
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("media"));
    auto *anchor = new QObject;
    anchor->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, anchor, &QObject::deleteLater);
    // An ended thread is let go of on the application's thread.
    QObject::connect(thread, &QThread::finished, qApp, [thread] {
        MediaThreads &threads = mediaThreads();
        QMutexLocker lock(&threads.mutex);
        if (!threads.running.remove(thread))
            return;
        thread->wait();
        delete thread;
    });
    threads.running.insert(thread, anchor);
    threads.current = thread;
    thread->start();
    return thread;
}

} // namespace

MediaBackend::MediaBackend(std::shared_ptr<FrameRelay> relay) : m_relay(std::move(relay)) {}

MediaBackend *MediaBackend::start(std::shared_ptr<FrameRelay> relay)
{
    auto *backend = new MediaBackend(std::move(relay));
    backend->moveToThread(mediaThread());
    backend->later([backend] { backend->create(); });
    return backend;
}

QThread *MediaBackend::mediaThread()
{
    static const bool atExit = [] {
        qAddPostRoutine([] { waitForEnded(3000); });
        return true;
    }();
    Q_UNUSED(atExit)
    return currentMediaThread();
}

void MediaBackend::finish()
{
    QThread *own = thread();
    auto done = std::make_shared<std::atomic<bool>>(false);
    later([this, done] {
        destroyPlayer();
        *done = true;
        deleteLater();
    });
    QTimer::singleShot(TeardownLimitMs, qApp, [own, done] {
        if (*done)
            return;
        {
            MediaThreads &threads = mediaThreads();
            QMutexLocker lock(&threads.mutex);
            threads.held.insert(own);
            if (threads.current == own)
                threads.current = nullptr;
        }
        qWarning() << "[Media] A player did not stop within" << TeardownLimitMs
                   << "ms: its pipeline does not answer and holds its media thread until the "
                      "program ends; the media opened from now on play on a new one";
    });
}

void MediaBackend::waitForEnded(int ms)
{
    const QDeadlineTimer deadline(ms);
    MediaThreads &threads = mediaThreads();
    QMutexLocker lock(&threads.mutex);
    threads.current = nullptr;
    QList<QThread *> running;
    for (auto it = threads.running.cbegin(); it != threads.running.cend(); ++it) {
        // A thread held by a pipeline ends with the process.
        if (!threads.held.contains(it.key()))
            running << it.key();
    }
    for (QThread *thread : qAsConst(running))
        quitAfterQueuedWork(threads, thread);
    for (QThread *thread : qAsConst(running)) {
        if (!thread->wait(deadline))
            continue; // held by a pipeline that was not yet found out
        threads.running.remove(thread);
        delete thread;
    }
}

template<typename F> void MediaBackend::later(F work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void MediaBackend::create()
{
    m_player = new QMediaPlayer(this);
    m_surface = new RelaySurface(m_relay, this);
    m_player->setNotifyInterval(NotifyIntervalMs);
    m_player->setVideoOutput(m_surface);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (m_openId != 0)
                    ++m_statusReports;
                if (status == QMediaPlayer::InvalidMedia)
                    guardInvalidMedia();
                const bool lastItem =
                    m_playlist && m_playlist->currentIndex() >= m_playlist->mediaCount() - 1;
                emit statusChanged(m_openId, status, lastItem, m_player->duration());
            });
    connect(m_player, &QMediaPlayer::stateChanged, this,
            [this](QMediaPlayer::State state) { emit stateChanged(m_openId, state); });
    connect(m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            [this](QMediaPlayer::Error error) {
                ++m_errors;
                const quint64 openId = m_openId;
                // The opening ends here, and with it the player's own retries of the failed
                // item: released next, without waiting for the owner to ask.
                m_openId = 0;
                later([this] { releasePlaylist(); });
                emit failed(openId, error, m_player->errorString());
            });
    connect(m_player, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { emit positionChanged(m_openId, ms); });
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { emit durationChanged(m_openId, ms); });
    connect(m_player, &QMediaPlayer::bufferStatusChanged, this,
            [this](int percent) { emit bufferChanged(m_openId, percent); });
}

void MediaBackend::guardInvalidMedia()
{
    // The player's error follows at once, in the same call; this only guards against one that
    // never comes.
    const quint64 openId = m_openId;
    const int errors = m_errors;
    later([this, openId, errors] {
        if (m_openId == openId && m_errors == errors)
            emit failed(openId, QMediaPlayer::ResourceError, tr("The medium cannot be played"));
    });
}

void MediaBackend::destroyPlayer()
{
    m_openId = 0;
    if (m_player)
        m_player->disconnect(this);
    // Stops the pipeline first: this is what may never return.
    delete m_player;
    m_player = nullptr;
    delete m_playlist;
    m_playlist = nullptr;
    delete m_surface;
    m_surface = nullptr;
}

void MediaBackend::open(quint64 openId, const QUrl &url, int copies, bool endless)
{
    later([this, openId, url, copies, endless] {
        m_openId = 0;
        if (m_playlist) {
            m_player->setPlaylist(nullptr);
            m_playlist->deleteLater();
            m_playlist = nullptr;
        }
        m_openId = openId;
        if (m_player->availability() == QMultimedia::ServiceMissing) {
            emit failed(openId, -1, QString());
            return;
        }
        m_playlist = new QMediaPlaylist(this);
        for (int i = 0; i < copies; ++i)
            m_playlist->addMedia(url);
        m_playlist->setPlaybackMode(endless ? QMediaPlaylist::CurrentItemInLoop
                                            : QMediaPlaylist::Sequential);
        m_playlist->setCurrentIndex(0);
        m_player->setPlaylist(m_playlist);
    });
}

void MediaBackend::release()
{
    later([this] {
        m_openId = 0;
        releasePlaylist();
    });
}

void MediaBackend::releasePlaylist()
{
    if (!m_playlist || m_openId != 0)
        return; // opened again since
    // Also ends the player's own retries of a failed item.
    m_player->setPlaylist(nullptr);
    m_playlist->deleteLater();
    m_playlist = nullptr;
}

void MediaBackend::play()
{
    later([this] {
        if (m_playlist)
            m_player->play();
    });
}

void MediaBackend::pause()
{
    later([this] {
        if (m_playlist)
            m_player->pause();
    });
}

void MediaBackend::seek(qint64 ms)
{
    later([this, ms] {
        if (m_playlist)
            m_player->setPosition(ms);
    });
}

void MediaBackend::setVolume(int volume)
{
    later([this, volume] {
        m_player->setVolume(volume);
        m_appliedVolume = m_player->volume();
    });
}

void MediaBackend::setMuted(bool muted)
{
    later([this, muted] {
        m_player->setMuted(muted);
        m_appliedMuted = m_player->isMuted();
    });
}

} // namespace LS
