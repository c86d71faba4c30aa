/*
 * Plays one medium through a MediaPlayer and turns the player's signals into whole-second
 * positions, a duration, an end and a failure. setFile picks the source: a cached audio file, or
 * the given path, which for audio is also downloaded so that onDownloadFileSucceed can swap the
 * local copy in. m_position outlives a stop only when m_stalled or m_switching was set beforehand,
 * and the change to PlayingState seeks back to it. So both flags must be set before the stop they
 * explain reaches onStoped.
 */
#include "BoardPlayerEngine.h"

#include "Base/Locale.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerCapture.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerRenderer.h"
#include "Common/Media/MediaPlayer.h"
#include "Common/Media/MediaVideoItem.h"
#include "GlobalConfig.h"
#include "Http/Download/DownloadHelper.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QUuid>

#include <cmath>

namespace LS {

BoardPlayerEngine::BoardPlayerEngine(QObject *parent)
    : QObject(parent), m_player(MediaPlayer::create(this)), m_downloader(new DownloadHelper(this))
{
    m_player->setInterruptTimeout(kInterruptTimeoutMs);
    connect(m_player, &MediaPlayer::loaded, this, &BoardPlayerEngine::onLoaded);
    connect(m_player, &MediaPlayer::error, this, &BoardPlayerEngine::onException);
    connect(m_player, &MediaPlayer::positionChanged, this, &BoardPlayerEngine::onPositionChanged);
    connect(m_player, &MediaPlayer::stateChanged, this, &BoardPlayerEngine::onPlayingStateChanged);
    connect(m_player, &MediaPlayer::endOfMedia, this, &BoardPlayerEngine::onEndOfMedia);
    connect(m_downloader, &DownloadHelper::signal_downloadFileSucceed, this,
            &BoardPlayerEngine::onDownloadFileSucceed);
}

BoardPlayerEngine::~BoardPlayerEngine()
{
    // Stopping must not look like the end of the medium to anyone.
    disconnect(m_player, nullptr, this, nullptr);
    m_player->stop();
    m_downloader->cancel();
    delete m_player;
}

bool BoardPlayerEngine::isAudioSuffix(const QString &suffix)
{
    static const QStringList kAudio = {QStringLiteral("mp3"),  QStringLiteral("wav"),
                                       QStringLiteral("wma"),  QStringLiteral("aac"),
                                       QStringLiteral("flac"), QStringLiteral("m4a"),
                                       QStringLiteral("oga"),  QStringLiteral("opus")};
    return kAudio.contains(suffix);
}

QString BoardPlayerEngine::cacheFileFor(const QString &path)
{
    // Lowered first because the list holds lower-case names only: "Song.MP3" is looked up as
    // "mp3".
    if (!isAudioSuffix(QFileInfo(path).suffix().toLower()))
        return QString();
    const QByteArray md5 = QCryptographicHash::hash(path.toLocal8Bit(), QCryptographicHash::Md5);
    return QStringLiteral("%1//%2.media")
        .arg(GlobalConfig::GetInstance()->GetMediaCacheDir(), QString::fromLatin1(md5.toHex()));
}

void BoardPlayerEngine::setFile(const QString &path)
{
    m_cachePath = cacheFileFor(path);
    if (m_cachePath.isEmpty()) {
        // Videos play from where they lie.
        m_player->setSource(path);
        return;
    }
    if (QFileInfo::exists(m_cachePath)) {
        m_player->setSource(m_cachePath);
        return;
    }
    const QString folder = GlobalConfig::GetInstance()->GetMediaCacheDir();
    // The download gets a unique temporary name, because the exists check above takes a file under
    // the cache name as complete. If the folder cannot be made, the audio is only streamed.
    const QString partial = folder + QStringLiteral("//") + QUuid::createUuid().toString();
    if (QDir().mkpath(folder))
        m_downloader->DownloadFile(path, partial);
    // Streamed meanwhile.
    m_player->setSource(path);
}

void BoardPlayerEngine::setPos(int seconds)
{
    // A running player seeks now, and m_position follows with its position reports. For a stopped
    // one the seconds are kept and become the first seek in PlayingState.
    if (isRunning()) {
        m_player->seek(qint64(seconds) * 1000);
        return;
    }
    m_position = seconds;
}

void BoardPlayerEngine::play()
{
    // A paused player counts as running, so it is resumed where it stands; only a stopped one is
    // started.
    if (isRunning())
        m_player->pause(false);
    else
        m_player->play();
}

void BoardPlayerEngine::pause()
{
    qInfo() << "[Board][Player] Pause";
    m_player->pause(true);
}

bool BoardPlayerEngine::isPlaying() const
{
    return m_player->state() == MediaPlayer::PlayingState;
}

bool BoardPlayerEngine::isRunning() const
{
    return m_player->state() != MediaPlayer::StoppedState;
}

void BoardPlayerEngine::setCapture(BoardPlayerCapture *capture)
{
    if (!capture)
        return;
    m_player->setMuted(true);
    m_player->setFrameSink(capture->frameSink());
}

void BoardPlayerEngine::setRenderer(BoardPlayerRenderer *renderer)
{
    if (!renderer)
        return;
    m_player->setFrameSink(renderer->getRenderer()->frameSink());
}

void BoardPlayerEngine::onLoaded()
{
    qInfo() << "[Board][Player] Loaded";
    emit timeChanged(int(std::floor(m_player->duration() / 1000.0)));
}

void BoardPlayerEngine::onException(int code, const QString &text)
{
    const char *name = QMetaEnum::fromType<MediaPlayer::Error>().valueToKey(code);
    if (m_player->mediaStatus() == MediaPlayer::StalledMedia) {
        qInfo().noquote() << "[Board][Player] Stalled:" << text;
        // The stop that follows reopens the stream.
        m_stalled = true;
        return;
    }
    qWarning().noquote() << "[Board][Player] Error:" << (name ? name : "unknown error") << code
                         << "|" << (text.isEmpty() ? QStringLiteral("no detail") : text);
    // Only a store that cannot send parts of a file is a reason a user can act on.
    const QString tip =
        code == MediaPlayer::UnseekableError
            ? Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_MEDIA_CANNOT_SEEK"))
            : QString();
    emit failed(tip);
}

void BoardPlayerEngine::onPositionChanged(qint64 position)
{
    // Whole seconds by truncation: 5999 ms gives 5, so the same value can be emitted several times
    // in a row.
    m_position = int(position / 1000);
    emit posChanged(m_position);
    if (m_id != m_playingId && isPlaying()) {
        // Another medium of the board was started since.
        qInfo() << "[Board][Player] Pause";
        m_player->pause(true);
    }
}

void BoardPlayerEngine::onPlayingStateChanged(int state)
{
    qInfo() << "[Board][Player] State:" << state;
    switch (state) {
    case MediaPlayer::StoppedState:
        onStoped();
        break;
    case MediaPlayer::PlayingState:
        // Serves a start position from setPos, a reopened stream and the swap to a local file.
        // With m_position 30 and the player at 0 ms, 0 != 30 leads to seek(30000); a resume after
        // a pause at second 30 compares equal and does not seek.
        if (m_position > 0 && m_player->position() / 1000 != m_position && isRunning())
            m_player->seek(qint64(m_position) * 1000);
        m_switching = false;
        break;
    default:
        break;
    }
}

void BoardPlayerEngine::onStoped()
{
    // The flag is cleared before reopening, so a later ordinary stop is not taken for a stall.
    // m_position is left alone for the seek in PlayingState.
    if (m_stalled) {
        m_stalled = false;
        m_player->load();
        m_player->play();
        return;
    }
    // An ordinary stop rewinds: the next play starts from the beginning unless setPos is called in
    // between.
    if (!m_switching)
        m_position = 0;
}

void BoardPlayerEngine::onEndOfMedia()
{
    // Only a medium that played to its end finishes; errors stop without it.
    if (!m_switching)
        emit finished();
}

void BoardPlayerEngine::onDownloadFileSucceed(QString file_path)
{
    // Set before setSource, so that a stop caused by the change of source keeps m_position and an
    // end reported meanwhile is not passed on as finished.
    m_switching = true;
    QString local = m_cachePath;
    // QFile::rename does not overwrite, so it also fails when the cache file already exists; the
    // download is then played under its temporary name.
    if (!QFile::rename(file_path, m_cachePath)) {
        qInfo() << "rename file:" << file_path << " to:" << m_cachePath << "fail";
        local = file_path;
    }
    m_player->setSource(local);
    if (isPlaying()) {
        qInfo() << "onDownloadFileSucceed play:id=" << m_id;
        m_player->play();
        return;
    }
    // Nothing restarts now; the next start opens the local file.
    m_switching = false;
}

} // namespace LS
