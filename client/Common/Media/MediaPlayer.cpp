/*
 * Keeps one process-wide maker that create() consults on each call, so replacing it affects only
 * players made afterwards.
 */
#include "Common/Media/MediaPlayer.h"

#include "Common/Media/QtMediaPlayer.h"

namespace LS {

namespace {

MediaPlayer::Maker &installedMaker()
{
    // Constructed empty on first use, whichever of create() and setMaker() comes first.
    static MediaPlayer::Maker maker;
    return maker;
}

} // namespace

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent) {}

MediaPlayer *MediaPlayer::create(QObject *parent)
{
    const Maker &maker = installedMaker();
    if (maker)
        return maker(parent);
    return new QtMediaPlayer(parent);
}

void MediaPlayer::setMaker(Maker maker)
{
    installedMaker() = std::move(maker);
}

} // namespace LS
