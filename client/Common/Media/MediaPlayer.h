#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace LS {

class MediaFrameSink;

// The client's one media player: board audio and video, audio and video courseware, background
// music and sounds all play through it. create() gives the real player; tests install a maker
// that gives scripted ones. Everything runs on the thread that owns the player (the GUI thread).
// A state change that a call causes is signalled before the call returns; loading, errors and
// the end are signalled from the event loop, never from inside a call.
//
// Life of a medium: setSource() names it; load() opens it (the medium is read, `loaded` follows);
// play() opens it when needed and starts it. A medium plays loopCount() times in a row and then
// ends: `stateChanged(StoppedState)`, then `endOfMedia`. A medium that cannot be played ends in
// `error` followed by `stateChanged(StoppedState)`, never in `endOfMedia`.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    enum State { StoppedState = 0, PlayingState = 1, PausedState = 2 };
    Q_ENUM(State)

    enum MediaStatus {
        NoMedia = 0,        // nothing open: before the first load, after stop()
        LoadingMedia = 1,   // opening, or waiting for the first data
        LoadedMedia = 2,    // open, duration known, data flowing
        BufferingMedia = 3, // a stream is filling its buffer
        StalledMedia = 4,   // a playing stream has run out of data
        EndOfMedia = 5,     // played to its end (all loops)
        InvalidMedia = 6,   // could not be played; `error` said why
    };
    Q_ENUM(MediaStatus)

    enum Error {
        NoError = 0,
        ResourceError = 1,     // missing file, unreachable address, unsupported address scheme
        FormatError = 2,       // the data is not a medium the player can decode
        NetworkError = 3,      // the stream broke off
        AccessDeniedError = 4, // no permission to read the file or address
        StalledError = 5,      // a stream gave no data for longer than the interrupt timeout
        BackendError = 6,      // no playback service on this machine
        // A stream that can only be played by reading it out of order (a clip whose index lies
        // at its end) from a server that sends it only whole.
        UnseekableError = 7,
    };
    Q_ENUM(Error)

    static constexpr int DefaultInterruptTimeout = 30000;

    // Makes a player; the parent owns it.
    using Maker = std::function<MediaPlayer *(QObject *parent)>;

    // The player the client uses: the installed maker's when one is installed, otherwise the one
    // that plays through Qt Multimedia.
    static MediaPlayer *create(QObject *parent = nullptr);
    // Installs the maker create() uses from now on; an empty maker restores the real player.
    static void setMaker(Maker maker);

    // A local file path, a "file:", "http:" or "https:" URL, or a Qt resource (":/..." or
    // "qrc:/..."). Takes effect at the next load() or play(); a medium that is playing goes on
    // until then. Other schemes are refused with ResourceError when the medium is opened.
    virtual void setSource(const QString &source) = 0;
    virtual QString source() const = 0;

    // Opens the medium without starting it; `loaded` follows once it is read. When a medium is
    // open or playing it is stopped first (`stateChanged(StoppedState)`).
    virtual void load() = 0;
    // Stopped: opens the medium when it is not open (after load() and seek() it starts where the
    // seek put it, otherwise from the beginning) and starts it. Paused:
    // resumes. Playing: restarts on the new source when setSource() changed it since the medium
    // was opened (stop, open, start); otherwise nothing.
    virtual void play() = 0;
    // true pauses a playing medium, false resumes a paused one; anything else does nothing.
    virtual void pause(bool paused = true) = 0;
    // Stops and closes the medium; the position goes back to 0. Emits no `endOfMedia`.
    virtual void stop() = 0;
    // Jumps to ms within the open medium (clamped to its duration); ignored while nothing is
    // open.
    virtual void seek(qint64 ms) = 0;

    // How many times the medium plays before it ends: 1 (the default) once, n > 1 n times in a
    // row, -1 without end. 0 and other negative numbers count as 1. Takes effect at the next
    // opening.
    virtual void setLoopCount(int count) = 0;
    virtual int loopCount() const = 0;
    // 0.0 (silent) to 1.0 (full), clamped; default 1.0. Kept across media.
    virtual void setVolume(qreal volume) = 0;
    virtual qreal volume() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    // How long a stream may wait for data (while opening, buffering or stalled) before the player
    // gives up with StalledError, status StalledMedia, and stops. 0 or less waits for ever.
    // Local files and resources never time out. Default DefaultInterruptTimeout ms.
    virtual void setInterruptTimeout(int ms) = 0;
    virtual int interruptTimeout() const = 0;

    virtual State state() const = 0;
    virtual MediaStatus mediaStatus() const = 0;
    // Milliseconds within the open medium, 0 while nothing is open.
    virtual qint64 position() const = 0;
    // Milliseconds, 0 while unknown; the last known duration stays after the end.
    virtual qint64 duration() const = 0;

    // Where the pictures of a video go; null sends them nowhere. The player does not own the
    // sink and forgets it when it is destroyed. Replacing the sink leaves the old one showing its
    // last frame.
    virtual void setFrameSink(MediaFrameSink *sink) = 0;
    virtual MediaFrameSink *frameSink() const = 0;

signals:
    // The medium is open and its duration known (0 for a stream without one); once per opening.
    void loaded();
    // One of State, as an int.
    void stateChanged(int state);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    // The medium played to its end (after its last loop); comes after stateChanged(StoppedState),
    // unless a receiver of that started the player again.
    void endOfMedia();
    // code is one of Error; text says what happened, for the log.
    void error(int code, const QString &text);

protected:
    explicit MediaPlayer(QObject *parent = nullptr);
};

} // namespace LS
