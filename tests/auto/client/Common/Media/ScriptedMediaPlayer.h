/*
 * Stands in for a real player in tests: no medium is opened and no time passes, so playback moves
 * on when the test calls a script function. The playback commands append themselves to calls and
 * change the state at once, while the script functions play the medium's part and emit what a real
 * one would report. Both sides share the same state, position and status fields, and setState() is
 * the one place that announces a state change.
 */
#pragma once

#include "Common/Media/MediaPlayer.h"

#include <QStringList>

namespace LS {
namespace Test {

// A player whose medium is whatever the test says: it records the calls it gets and emits the
// player's signals when the test calls the script functions. Install it with
// MediaPlayer::setMaker([](QObject *parent) { return new ScriptedMediaPlayer(parent); }).
class ScriptedMediaPlayer : public MediaPlayer
{
public:
    explicit ScriptedMediaPlayer(QObject *parent = nullptr) : MediaPlayer(parent) {}

    // Calls in order, e.g. "setSource:/a.mp4", "play", "pause:1", "seek:3000".
    QStringList calls;

    // Script: the medium opened with this duration.
    void scriptLoaded(qint64 durationMs)
    {
        // Fields are set before the signals go out, so a slot that asks the player back already
        // reads the new values. Scripting the same duration twice emits loaded() twice but
        // durationChanged() once.
        m_status = LoadedMedia;
        if (m_duration != durationMs) {
            m_duration = durationMs;
            emit durationChanged(durationMs);
        }
        emit loaded();
    }
    void scriptPosition(qint64 ms)
    {
        m_position = ms;
        emit positionChanged(ms);
    }
    void scriptEnd()
    {
        // A running player emits stateChanged before endOfMedia; one already stopped emits just
        // endOfMedia.
        m_status = EndOfMedia;
        m_position = 0;
        setState(StoppedState);
        emit endOfMedia();
    }
    void scriptError(int code, const QString &text, MediaStatus status = InvalidMedia)
    {
        m_status = status;
        // Sampled before error() goes out, because a slot may stop or restart the player. The stop
        // then follows the error, and setState() stays silent if the slot already stopped it.
        const bool wasRunning = m_state != StoppedState;
        emit error(code, text);
        if (wasRunning)
            setState(StoppedState);
    }

    void setSource(const QString &source) override
    {
        calls << QStringLiteral("setSource:") + source;
        m_source = source;
    }
    QString source() const override { return m_source; }
    void load() override
    {
        calls << QStringLiteral("load");
        m_status = LoadingMedia;
    }
    void play() override
    {
        calls << QStringLiteral("play");
        setState(PlayingState);
    }
    void pause(bool paused = true) override
    {
        calls << QStringLiteral("pause:%1").arg(int(paused));
        if (paused && m_state == PlayingState)
            setState(PausedState);
        else if (!paused && m_state == PausedState)
            setState(PlayingState);
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        m_position = 0;
        setState(StoppedState);
    }
    void seek(qint64 ms) override
    {
        calls << QStringLiteral("seek:%1").arg(ms);
        // No positionChanged here: a test that wants the report sends it with scriptPosition().
        m_position = ms;
    }
    // The settings from here on are stored and read back unchanged, with no clamping and no entry
    // in calls.
    void setLoopCount(int count) override { m_loopCount = count; }
    int loopCount() const override { return m_loopCount; }
    void setVolume(qreal volume) override { m_volume = volume; }
    qreal volume() const override { return m_volume; }
    void setMuted(bool muted) override { m_muted = muted; }
    bool isMuted() const override { return m_muted; }
    void setInterruptTimeout(int ms) override { m_interruptTimeout = ms; }
    int interruptTimeout() const override { return m_interruptTimeout; }
    State state() const override { return m_state; }
    MediaStatus mediaStatus() const override { return m_status; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    void setFrameSink(MediaFrameSink *sink) override { m_sink = sink; }
    MediaFrameSink *frameSink() const override { return m_sink; }

private:
    void setState(State state)
    {
        // Keeps repeated commands silent: a second play() is recorded in calls but emits nothing.
        if (m_state == state)
            return;
        m_state = state;
        emit stateChanged(state);
    }

    QString m_source;
    int m_loopCount = 1;
    qreal m_volume = 1.0;
    bool m_muted = false;
    int m_interruptTimeout = DefaultInterruptTimeout;
    State m_state = StoppedState;
    MediaStatus m_status = NoMedia;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    MediaFrameSink *m_sink = nullptr;
};

} // namespace Test
} // namespace LS
