/*
 * Runs the media classes against real clips, a local HTTP service and hand-made frames, and checks
 * what callers can observe: signals and their order, states, positions, pictures and failures.
 * Most player tests follow one path: Events is attached to a new player, a source is set, play()
 * is called, and the test spins the event loop until the expected count is reached. initTestCase()
 * loads the clip and registers the routes that later tests stream from. The frame tests feed a
 * surface, sink or item directly, without a player.
 */
#include "Common/Media/MediaBackend.h"
#include "Common/Media/MediaFrameSink.h"
#include "Common/Media/MediaPlayer.h"
#include "Common/Media/MediaVideoItem.h"
#include "Common/Media/MediaVideoSurface.h"
#include "Common/Media/MediaVideoWidget.h"
#include "Common/Media/QtMediaPlayer.h"
#include "Common/Media/SoundEffect.h"

#include "LocalService.h"
#include "ScriptedMediaPlayer.h"

#include "Base/log/Log.h"

#include <QAbstractVideoBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QMediaPlayer>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVideoFrame>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using LS::MediaFrameSink;
using LS::MediaPlayer;
using LS::Test::LocalService;
using LS::Test::ScriptedReply;

namespace {

// A clip's end or wrap is waited for: the bound only ends a test gone wrong, with room for an
// instrumented build on a loaded machine.
constexpr int kClipEventMs = 60000;

// The clip's grey band (rows 180 to 239) is about 16.3 x the frame number in RGB.
int frameNumber(const QImage &frame)
{
    // Samples the middle column at 7/8 of the height, row 210 of 240, well inside the grey band. A
    // grey of 147 gives 147 / 16.3 = 9.02, so frame 9; rounding absorbs small decoding errors.
    return qRound(qGray(frame.pixel(frame.width() / 2, frame.height() * 7 / 8)) / 16.3);
}

// Compares channel by channel, bounds included, since lossy video and scaling never give exact
// colours. With the default tolerance, a red of 215 still matches Qt::red and 214 does not.
bool near(QRgb pixel, QColor expected, int tolerance = 40)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance &&
           qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
           qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// The clip's three coloured bands, sampled down the middle of a picture of the clip drawn into
// area.
void checkBands(const QImage &image, const QRect &area)
{
    // The fractions hit the middle of each 60-row band of a 240-row picture: rows 30, 90 and 150.
    // They scale with area, so a 200-row drawing that starts at 0 is sampled at rows 25, 75 and
    // 125. A failed check returns from this helper, not from the calling test, which is still
    // marked as failed.
    const int x = area.center().x();
    const auto row = [&](double fraction) { return area.top() + int(area.height() * fraction); };
    QVERIFY2(near(image.pixel(x, row(0.125)), Qt::red), "red band");
    QVERIFY2(near(image.pixel(x, row(0.375)), Qt::green), "green band");
    QVERIFY2(near(image.pixel(x, row(0.625)), Qt::blue), "blue band");
}

// Everything a player said, in order.
struct Events
{
    QStringList log;
    int ends = 0;
    int errors = 0;
    int loads = 0;
    int lastError = 0;
    int wraps = 0; // the position went back to the start: another loop began
    qint64 lastPosition = 0;
    MediaPlayer::MediaStatus statusAtError = MediaPlayer::NoMedia;
    bool offGuiThread = false;
    QElapsedTimer clock;
    qint64 endAt = -1;
    qint64 errorAt = -1;

    // The slots keep a pointer to this object, so it must outlive the player's signals. The tests
    // declare Events before the owning pointer, which destroys the player first. The clock starts
    // here, and endAt and errorAt count from this call.
    void attach(MediaPlayer *player)
    {
        clock.start();
        const auto onGui = [this] { offGuiThread |= QThread::currentThread() != qApp->thread(); };
        QObject::connect(player, &MediaPlayer::stateChanged, player, [this, onGui](int state) {
            onGui();
            log << QStringLiteral("state:%1").arg(state);
        });
        QObject::connect(player, &MediaPlayer::loaded, player, [this, onGui] {
            onGui();
            ++loads;
            log << QStringLiteral("loaded");
        });
        QObject::connect(player, &MediaPlayer::endOfMedia, player, [this, onGui] {
            onGui();
            ++ends;
            endAt = clock.elapsed();
            log << QStringLiteral("end");
        });
        QObject::connect(player, &MediaPlayer::error, player,
                         [this, player, onGui](int code, const QString &) {
                             onGui();
                             ++errors;
                             lastError = code;
                             errorAt = clock.elapsed();
                             // Read inside the slot, to show that the status is already set when
                             // the error is announced and not just afterwards.
                             statusAtError = player->mediaStatus();
                             log << QStringLiteral("error:%1").arg(code);
                         });
        QObject::connect(player, &MediaPlayer::positionChanged, player, [this](qint64 ms) {
            // The 300 ms margin keeps small backward corrections from counting as a loop: 980 to
            // 900 is ignored, 980 to 20 is a wrap. A backward seek of more than 300 ms would count
            // too.
            if (ms < lastPosition - 300)
                ++wraps;
            lastPosition = ms;
        });
    }
};

// A video buffer over memory the test owns, to see whether a frame is copied or only wrapped.
class BorrowedBuffer : public QAbstractVideoBuffer
{
public:
    BorrowedBuffer(uchar *data, int bytesPerLine)
        : QAbstractVideoBuffer(NoHandle), m_data(data), m_bytesPerLine(bytesPerLine)
    {
    }
    MapMode mapMode() const override { return m_mode; }
    uchar *map(MapMode mode, int *numBytes, int *bytesPerLine) override
    {
        // Remembers the mode so that a test can see through the frame whether it was unmapped
        // again. The size covers two rows, which fits the 4 x 2 frame built on it: 2 x 16 = 32
        // bytes. The pointer is the test's own memory, not a copy.
        m_mode = mode;
        *numBytes = m_bytesPerLine * 2;
        *bytesPerLine = m_bytesPerLine;
        return m_data;
    }
    void unmap() override { m_mode = NotMapped; }

private:
    uchar *m_data;
    int m_bytesPerLine;
    MapMode m_mode = NotMapped;
};

// The single grey level works as a tag: reading any one pixel on the receiving side tells which
// frame arrived.
QVideoFrame greyFrame(int level)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(level, level, level));
    return QVideoFrame(image);
}

} // namespace

// The service and the clip's bytes are shared by the tests, while players, sinks and event logs
// are made anew in each. Qt Test runs the slots in the order they are declared, so a new test
// belongs before the last one.
class tst_MediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void clipScenarios_data();
    void clipScenarios();
    void framesShowTheClip();
    void videoItemKeepsAspect();
    void framesFromOtherThreadsArriveInOrder();
    void copiedFrameOwnsItsPixels();
    void resourceSoundPlaysToEnd_data();
    void resourceSoundPlaysToEnd();
    void failures_data();
    void failures();
    void stalledStream_data();
    void stalledStream();
    void indexAtTheEnd_data();
    void indexAtTheEnd();
    void newSourceWhilePlayingRestarts();
    void installedMakerIsUsed();
    void soundBackEndComplainsOncePerRun();
    // Last: the pipeline it leaves holds its thread until the program ends.
    void pipelineThatDoesNotAnswer();

private:
    QString clipUrl(const QString &kind) const;

    LocalService m_service;
    QByteArray m_clip;
};

void tst_MediaPlayer::initTestCase()
{
    QFile clip(QStringLiteral(LS_TEST_CLIP));
    QVERIFY2(clip.open(QIODevice::ReadOnly), LS_TEST_CLIP);
    m_clip = clip.readAll();
    // Stops early on an empty or cut-off clip, which would otherwise show up later as puzzling
    // playback failures.
    QVERIFY(m_clip.size() > 4000);
    QVERIFY(QFile::exists(QStringLiteral(":/media/beep.wav")));

    QVERIFY(m_service.start());
    ScriptedReply whole;
    whole.body = m_clip;
    whole.setHeader("Content-Type", "video/mp4");
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/media/clip.mp4"), whole);
    // The stalling replies are copies of the full one, so body and headers match and the stall is
    // the one difference between the routes.
    ScriptedReply headersOnly = whole;
    headersOnly.stallAfterHeaders = true;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/media/stall-at-once.mp4"),
                       headersOnly);
    ScriptedReply partOfBody = whole;
    // A clip of 10000 bytes would go quiet after 9000, so the player gets most of the data but
    // never the end.
    partOfBody.stallAfterBytes = m_clip.size() * 9 / 10;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/media/stall-midway.mp4"),
                       partOfBody);
}

void tst_MediaPlayer::cleanup()
{
    // Runs after each test, also a failed one. The maker in installedMakerIsUsed() refers to a
    // local variable of that test, so it must not stay installed for the next create().
    MediaPlayer::setMaker({});
}

// "file" gives the path on disk; any other kind names a route of the service, so "stall-midway"
// becomes media/stall-midway.mp4 below the base address.
QString tst_MediaPlayer::clipUrl(const QString &kind) const
{
    if (kind == QLatin1String("file"))
        return QStringLiteral(LS_TEST_CLIP);
    return m_service.baseUrl() + QStringLiteral("media/") + kind + QStringLiteral(".mp4");
}

enum class Action { None, LoadFirst, PauseResume, Seek, SeekAtStart, Volume };
// Lets the enum travel through a QTest data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(Action)

void tst_MediaPlayer::clipScenarios_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("loops");
    QTest::addColumn<Action>("action");

    QTest::newRow("plays to the end") << "file" << 1 << Action::None;
    QTest::newRow("plays to the end over http") << "clip" << 1 << Action::None;
    QTest::newRow("load, then play") << "file" << 1 << Action::LoadFirst;
    QTest::newRow("pause and resume") << "file" << 1 << Action::PauseResume;
    QTest::newRow("seek lands within a frame") << "file" << 1 << Action::Seek;
    // What the board does to resume a medium where it was: play, then seek at once.
    QTest::newRow("seek right after play") << "file" << 1 << Action::SeekAtStart;
    QTest::newRow("loop count 2 plays twice") << "file" << 2 << Action::None;
    QTest::newRow("endless loop keeps playing") << "file" << -1 << Action::None;
    QTest::newRow("mute and volume") << "file" << 1 << Action::Volume;
}

void tst_MediaPlayer::clipScenarios()
{
    QFETCH(QString, source);
    QFETCH(int, loops);
    QFETCH(Action, action);

    // Events, sink and number list are declared before the player, so they are destroyed after it
    // and a late signal still finds them alive.
    Events events;
    MediaFrameSink sink;
    QList<int> frameNumbers;
    connect(&sink, &MediaFrameSink::frameChanged, this,
            [&](const QImage &frame) { frameNumbers << frameNumber(frame); });
    std::unique_ptr<MediaPlayer> player(MediaPlayer::create());
    events.attach(player.get());
    player->setFrameSink(&sink);
    player->setSource(clipUrl(source));
    player->setLoopCount(loops);
    QCOMPARE(player->loopCount(), loops);
    QCOMPARE(player->state(), MediaPlayer::StoppedState);

    if (action == Action::Volume) {
        // Set before play(), so the Volume case can check below that values given before the
        // medium opened have reached the backend once it is loaded.
        player->setVolume(0.25);
        player->setMuted(true);
    }
    if (action == Action::LoadFirst) {
        player->load();
        // Loading must announce the medium and its duration without starting it: one loaded(),
        // still stopped. The later check that loads is 1 then also proves that play() does not
        // load it a second time.
        QTRY_COMPARE_WITH_TIMEOUT(events.loads, 1, 10000);
        QCOMPARE(player->state(), MediaPlayer::StoppedState);
        QCOMPARE(player->mediaStatus(), MediaPlayer::LoadedMedia);
        QVERIFY2(qAbs(player->duration() - 1000) <= 100,
                 qPrintable(QString::number(player->duration())));
    }

    player->play();
    // Checked without running the event loop in between: play() must report the playing state at
    // once, not when the pipeline has started.
    QCOMPARE(player->state(), MediaPlayer::PlayingState);
    const qint64 startedAt = events.clock.elapsed();

    switch (action) {
    case Action::PauseResume: {
        // Waits for real progress, so that the pause meets a running clip and not one that is
        // still opening.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 200, 10000);
        player->pause(true);
        QCOMPARE(player->state(), MediaPlayer::PausedState);
        const qint64 pausedAt = player->position();
        QTest::qWait(500);
        // Allows 40 ms for a position that settles after the pause; half a second of further
        // playing would be far outside it.
        QVERIFY2(qAbs(player->position() - pausedAt) <= 40, "the position moved while paused");
        QCOMPARE(events.ends, 0);
        player->pause(false);
        QCOMPARE(player->state(), MediaPlayer::PlayingState);
        break;
    }
    case Action::Seek: {
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 100, 10000);
        player->pause(true);
        // The seek is made while paused, so position and picture must both follow without
        // playback. At 67 ms a frame, 600 ms is 600 / 67 = 8.96, so frame 9, with one frame of
        // room either way.
        player->seek(600);
        // One frame lasts 67 ms.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->position() - 600) <= 67, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(sink.hasFrame() && qAbs(frameNumber(sink.lastFrame()) - 9) <= 1,
                                 5000);
        player->pause(false);
        break;
    }
    case Action::SeekAtStart: {
        player->seek(600);
        QTRY_COMPARE_WITH_TIMEOUT(events.ends, 1, kClipEventMs);
        // Only the few pictures shown while the medium opens come from before the seek (without
        // it there would be eight).
        const auto early =
            std::count_if(frameNumbers.begin(), frameNumbers.end(), [](int n) { return n < 8; });
        QVERIFY2(early <= 3, qPrintable(QString::number(early)));
        break;
    }
    case Action::Volume: {
        // The cast holds because no maker is installed here, so create() returns the Qt player.
        // Asking the backend shows what was really applied, not just what the player remembers.
        const LS::MediaBackend *backend = static_cast<LS::QtMediaPlayer *>(player.get())->backend();
        QTRY_COMPARE_WITH_TIMEOUT(events.loads, 1, 10000);
        // The player's volume runs from 0 to 1 and the backend's from 0 to 100, so 0.25 must
        // arrive as 25.
        QCOMPARE(backend->appliedVolume(), 25);
        QVERIFY(backend->appliedMuted());
        // A volume above the range is clamped: 3.0 reads back as 1.0 at once, and the backend
        // follows with 100 a little later, hence the wait.
        player->setVolume(3.0);
        QCOMPARE(player->volume(), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(backend->appliedVolume(), 100, 5000);
        player->setMuted(false);
        QVERIFY(!player->isMuted());
        QTRY_VERIFY_WITH_TIMEOUT(!backend->appliedMuted(), 5000);
        break;
    }
    case Action::None:
    case Action::LoadFirst:
        break;
    }

    // An endless loop has no end to wait for, so two wraps, meaning a third pass has begun, count
    // as proof. An explicit stop() then clears the status to NoMedia and must not be reported as
    // an end, even 300 ms later.
    if (loops < 0) {
        QTRY_VERIFY_WITH_TIMEOUT(events.wraps >= 2, kClipEventMs);
        QCOMPARE(player->state(), MediaPlayer::PlayingState);
        QCOMPARE(events.ends, 0);
        player->stop();
        QCOMPARE(player->state(), MediaPlayer::StoppedState);
        QCOMPARE(player->mediaStatus(), MediaPlayer::NoMedia);
        QTest::qWait(300);
        QCOMPARE(events.ends, 0);
        QCOMPARE(events.errors, 0);
        return;
    }

    QTRY_COMPARE_WITH_TIMEOUT(events.ends, 1, kClipEventMs);
    QCOMPARE(events.errors, 0);
    QCOMPARE(events.loads, 1);
    // Looping stays inside one medium: a loop count of 2 gives one loaded(), one wrap and one end.
    QCOMPARE(events.wraps, loops - 1);
    QCOMPARE(player->state(), MediaPlayer::StoppedState);
    QCOMPARE(player->mediaStatus(), MediaPlayer::EndOfMedia);
    QCOMPARE(player->position(), qint64(0));
    QVERIFY2(qAbs(player->duration() - 1000) <= 100,
             qPrintable(QString::number(player->duration())));
    // The stop is announced before the end, so a slot on endOfMedia already finds the player
    // stopped and may start the next medium.
    QCOMPARE(events.log.last(), QStringLiteral("end"));
    QCOMPARE(events.log.at(events.log.size() - 2), QStringLiteral("state:0"));
    QVERIFY(!events.offGuiThread);
    const qint64 played = events.endAt - startedAt;
    // Lower bounds only, so a slow machine cannot fail them. A pass of about 1000 ms must take
    // 900, two passes 1800; the pause adds its 500 ms, giving 1400; after a seek to 600 about 400
    // ms remain, of which 300 are required.
    qint64 expected = 900 * loops;
    if (action == Action::PauseResume)
        expected = 1400;
    else if (action == Action::Seek || action == Action::SeekAtStart)
        expected = 300;
    QVERIFY2(played >= expected, qPrintable(QString::number(played)));

    // Nothing more comes after the end.
    const int logged = events.log.size();
    QTest::qWait(500);
    QCOMPARE(events.log.size(), logged);
}

void tst_MediaPlayer::framesShowTheClip()
{
    Events events;
    LS::MediaVideoWidget widget;
    widget.resize(400, 200);
    MediaFrameSink *sink = widget.frameSink();
    QList<QImage> firsts;
    int frames = 0;
    bool offGuiThread = false;
    // firstFrame is kept apart from frameChanged to show that it comes once per medium, although
    // the clip is played twice below.
    connect(sink, &MediaFrameSink::firstFrame, this, [&](const QImage &frame) { firsts << frame; });
    connect(sink, &MediaFrameSink::frameChanged, this, [&](const QImage &) {
        ++frames;
        offGuiThread |= QThread::currentThread() != qApp->thread();
    });

    std::unique_ptr<MediaPlayer> player(MediaPlayer::create());
    events.attach(player.get());
    player->setFrameSink(sink);
    QCOMPARE(player->frameSink(), sink);
    player->setSource(clipUrl(QStringLiteral("file")));
    player->setLoopCount(2); // one medium, however often it plays
    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(events.ends, 1, kClipEventMs);

    QCOMPARE(firsts.size(), 1);
    const QImage first = firsts.first();
    QCOMPARE(first.size(), QSize(320, 240));
    checkBands(first, first.rect());
    QCOMPARE(frameNumber(first), 0);
    // Two passes of about 15 frames make 30 pictures; asking for 20 leaves room for dropped ones.
    QVERIFY2(frames >= 20, qPrintable(QString::number(frames)));
    QVERIFY(!offGuiThread);

    // The last picture stays after the end, in the sink and on screen.
    QTest::qWait(300);
    QVERIFY(sink->hasFrame());
    // The clip's last frame is number 14. Accepting 12 and up allows a few dropped at the end, but
    // fails if the picture went back to the start or was cleared.
    QVERIFY2(frameNumber(sink->lastFrame()) >= 12,
             qPrintable(QString::number(frameNumber(sink->lastFrame()))));
    const QImage shot = widget.grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(shot.save(QStringLiteral(LS_GRAB_DIR "/media-video-widget.png")));
    // 4:3 in 400 x 200: a 267 x 200 picture in the middle, black on both sides.
    QVERIFY(near(shot.pixel(20, 100), Qt::black, 8));
    QVERIFY(near(shot.pixel(380, 100), Qt::black, 8));
    // The height decides the scale: 200 x 4 / 3 = 266.7 wide, which leaves (400 - 266.7) / 2 =
    // 66.7 on each side, so the picture starts near column 67.
    checkBands(shot, QRect(67, 0, 266, 200));

    // A new medium drops the kept picture and announces its first one again.
    player->setSource(clipUrl(QStringLiteral("clip")));
    player->play();
    // Holds before the event loop runs again: the old picture must be gone when play() returns,
    // not when the new medium delivers its first one.
    QVERIFY(!sink->hasFrame());
    QTRY_COMPARE_WITH_TIMEOUT(firsts.size(), 2, 10000);
    QCOMPARE(frameNumber(firsts.last()), 0);
}

void tst_MediaPlayer::videoItemKeepsAspect()
{
    QGraphicsScene scene(0, 0, 400, 400);
    scene.setBackgroundBrush(Qt::white);
    auto *item = new LS::MediaVideoItem;
    scene.addItem(item);
    item->setPos(0, 100);
    item->setSize(QSizeF(400, 200));
    // The bounding rectangle is in the item's own coordinates, so it starts at 0, 0 although the
    // item sits at 0, 100 in the scene.
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 400, 200));

    QImage frame(320, 240, QImage::Format_RGB32);
    QPainter bands(&frame);
    bands.fillRect(0, 0, 320, 60, Qt::red);
    bands.fillRect(0, 60, 320, 60, Qt::green);
    // Blue also fills the rows where the clip has its grey band; checkBands() samples no lower
    // than 5/8 of the height, so this picture passes as well.
    bands.fillRect(0, 120, 320, 120, Qt::blue);
    bands.end();
    item->frameSink()->presentFrame(frame);

    // Same size as the scene, so scene coordinates and pixels agree. The item covers rows 100 to
    // 299, and the bands are sampled at rows 125, 175 and 225.
    QImage shot(400, 400, QImage::Format_RGB32);
    QPainter painter(&shot);
    scene.render(&painter);
    painter.end();
    QVERIFY(shot.save(QStringLiteral(LS_GRAB_DIR "/media-video-item.png")));
    QVERIFY(near(shot.pixel(200, 50), Qt::white, 8)); // outside the item
    QVERIFY(near(shot.pixel(20, 200), Qt::black, 8)); // the item's bars
    QVERIFY(near(shot.pixel(380, 200), Qt::black, 8));
    checkBands(shot, QRect(67, 100, 266, 200));
}

void tst_MediaPlayer::framesFromOtherThreadsArriveInOrder()
{
    MediaFrameSink sink;
    LS::MediaVideoSurface surface;
    surface.setSink(&sink);
    QList<int> levels;
    QList<int> firsts;
    bool offGuiThread = false;
    connect(&sink, &MediaFrameSink::frameChanged, this, [&](const QImage &frame) {
        offGuiThread |= QThread::currentThread() != qApp->thread();
        // A null picture carries no level to read, so it is skipped and the list holds real frames
        // alone.
        if (!frame.isNull())
            levels << qGray(frame.pixel(0, 0));
    });
    connect(&sink, &MediaFrameSink::firstFrame, this,
            [&](const QImage &frame) { firsts << qGray(frame.pixel(0, 0)); });

    // Presents the frames from a new thread and waits for that thread to finish. wait() blocks
    // without running the event loop, so on return the frames have been handed over but cannot
    // have been delivered. The checks right after each call depend on this.
    const auto presentFrom = [&](QList<int> frameLevels) {
        std::unique_ptr<QThread> decoder(QThread::create([&surface, frameLevels] {
            for (int level : frameLevels)
                surface.present(greyFrame(level));
        }));
        decoder->start();
        QVERIFY(decoder->wait(5000));
    };

    presentFrom({10, 20, 30, 40});
    QCOMPARE(levels.size(), 0); // nothing is delivered on the decoder's thread
    QTRY_COMPARE(levels, QList<int>({10, 20, 30, 40}));
    QCOMPARE(firsts, QList<int>({10}));

    // Frames of the old medium still on their way when a new one begins are dropped.
    presentFrom({50, 60});
    // At this point 50 and 60 are still waiting for delivery. If they were not dropped, they would
    // reach the list ahead of 70; instead the size goes from four to five and 70 is the last. The
    // new medium also announces its own first frame.
    surface.beginMedium();
    QVERIFY(!sink.hasFrame());
    presentFrom({70});
    QTRY_COMPARE(levels.size(), 5);
    QCOMPARE(levels.last(), 70);
    QCOMPARE(firsts, QList<int>({10, 70}));
    QVERIFY(!offGuiThread);

    // The empty frame a backend presents when it stops leaves the last picture.
    QVERIFY(surface.present(QVideoFrame()));
    QVERIFY(sink.hasFrame());

    // A frame on its way to an output that is closed meanwhile goes nowhere.
    auto *closing = new MediaFrameSink;
    surface.setSink(closing);
    presentFrom({90});
    // The frame with level 90 is still undelivered when its sink goes away. Running the events
    // must neither reach the deleted sink nor bring the frame to the earlier one, and the surface
    // must have forgotten its sink by itself.
    delete closing;
    QCoreApplication::processEvents();
    QVERIFY(!surface.sink());
    QCOMPARE(levels.size(), 5);
}

void tst_MediaPlayer::copiedFrameOwnsItsPixels()
{
    uchar pixels[2][16];
    memset(pixels, 0x80, sizeof pixels);
    // Four pixels of 4 bytes fill a 16-byte row exactly, so there is no padding between the rows.
    QVideoFrame frame(new BorrowedBuffer(&pixels[0][0], 16), QSize(4, 2),
                      QVideoFrame::Format_RGB32);
    const QImage copy = LS::MediaVideoSurface::copyFrame(frame);
    QCOMPARE(copy.size(), QSize(4, 2));
    QCOMPARE(frame.mapMode(), QAbstractVideoBuffer::NotMapped); // released again
    // Overwrites the memory behind the frame: an image that merely wrapped it would now read 0
    // instead of 0x80. The pixel tested is the last of the second row, so a copy that stopped
    // early would show too.
    memset(pixels, 0, sizeof pixels);
    QCOMPARE(qGray(copy.pixel(3, 1)), 0x80);
}

void tst_MediaPlayer::resourceSoundPlaysToEnd_data()
{
    // The same resource in Qt's two spellings, as a URL and as a file path; the player must accept
    // both.
    QTest::addColumn<QString>("source");
    QTest::newRow("qrc:") << "qrc:/media/beep.wav";
    QTest::newRow(":/") << ":/media/beep.wav";
}

void tst_MediaPlayer::resourceSoundPlaysToEnd()
{
    QFETCH(QString, source);
    Events events;
    std::unique_ptr<MediaPlayer> player(MediaPlayer::create());
    events.attach(player.get());
    player->setSource(source);
    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(events.ends, 1, 10000);
    QCOMPARE(events.errors, 0);
    // The duration of about 300 ms must still be readable after the end, when the player has
    // stopped.
    QVERIFY2(qAbs(player->duration() - 300) <= 50, qPrintable(QString::number(player->duration())));
    QCOMPARE(player->state(), MediaPlayer::StoppedState);
}

void tst_MediaPlayer::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("loops");
    QTest::addColumn<int>("code");

    // Each failure also runs with an endless loop, where a player that treats a failure like the
    // end of a pass would start again and again.
    for (int loops : {1, -1}) {
        const QByteArray suffix = loops < 0 ? " (endless loop)" : "";
        QTest::newRow(QByteArray("missing file" + suffix).constData())
            << "missing" << loops << int(MediaPlayer::ResourceError);
        QTest::newRow(QByteArray("not media" + suffix).constData())
            << "text" << loops << int(MediaPlayer::ResourceError);
    }
    QTest::newRow("unsupported scheme") << "ftp" << 1 << int(MediaPlayer::ResourceError);
    QTest::newRow("no source") << "none" << 1 << int(MediaPlayer::ResourceError);
}

void tst_MediaPlayer::failures()
{
    QFETCH(QString, kind);
    QFETCH(int, loops);
    QFETCH(int, code);

    QTemporaryDir dir;
    QString source;
    if (kind == QLatin1String("missing")) {
        // The directory is new and empty, so this name cannot exist in it.
        source = dir.filePath(QStringLiteral("gone.mp4"));
    } else if (kind == QLatin1String("text")) {
        source = dir.filePath(QStringLiteral("notes.mp4"));
        QFile text(source);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("These are lesson notes, not a video.\n");
    } else if (kind == QLatin1String("ftp")) {
        source = QStringLiteral("ftp://127.0.0.1/clip.mp4");
    }

    Events events;
    std::unique_ptr<MediaPlayer> player(MediaPlayer::create());
    events.attach(player.get());
    player->setSource(source);
    player->setLoopCount(loops);
    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(events.errors, 1, 10000);
    QCOMPARE(events.lastError, code);
    QCOMPARE(events.statusAtError, MediaPlayer::InvalidMedia);
    // The whole log is compared: the start is announced, then the error, then the stop. A loaded()
    // or a second error in between would fail it.
    QCOMPARE(events.log,
             QStringList({QStringLiteral("state:1"), QStringLiteral("error:%1").arg(code),
                          QStringLiteral("state:0")}));
    QCOMPARE(player->state(), MediaPlayer::StoppedState);
    QCOMPARE(player->mediaStatus(), MediaPlayer::InvalidMedia);

    // No retries behind the caller's back, not even unseen ones, and never an end.
    const LS::MediaBackend *backend = static_cast<LS::QtMediaPlayer *>(player.get())->backend();
    // The count of the backend's status reports is taken after the failure and must stand still
    // for 1500 ms. The player's signals alone would not show a silent retry.
    const int backendActivity = backend->statusReports();
    QTest::qWait(1500);
    QCOMPARE(backend->statusReports(), backendActivity);
    QCOMPARE(events.log.size(), 3);
    QCOMPARE(events.ends, 0);
}

void tst_MediaPlayer::stalledStream_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("no data after the headers") << "stall-at-once";
    QTest::newRow("stalls midway") << "stall-midway";
}

void tst_MediaPlayer::stalledStream()
{
    QFETCH(QString, route);
    // A short limit instead of the player's default, so the test need not wait long for the stall
    // to be noticed.
    const int timeout = 1000;

    Events events;
    std::unique_ptr<MediaPlayer> player(MediaPlayer::create());
    events.attach(player.get());
    player->setInterruptTimeout(timeout);
    QCOMPARE(player->interruptTimeout(), timeout);
    player->setSource(clipUrl(route));
    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(events.errors, 1, 10000);
    QCOMPARE(events.lastError, int(MediaPlayer::StalledError));
    QCOMPARE(events.statusAtError, MediaPlayer::StalledMedia);
    QVERIFY2(events.errorAt >= timeout, qPrintable(QString::number(events.errorAt)));
    // The error comes first, then the stop.
    QCOMPARE(events.log.last(), QStringLiteral("state:0"));
    // Only the last two entries are compared, because a clip that stalls midway may or may not
    // have been announced as loaded before it.
    QCOMPARE(events.log.at(events.log.size() - 2), QStringLiteral("error:5"));
    QCOMPARE(player->state(), MediaPlayer::StoppedState);
    QCOMPARE(player->mediaStatus(), MediaPlayer::StalledMedia);
    // Waits longer than one more timeout, so a stall timer that was still running after the stop
    // would show up as a second error.
    QTest::qWait(timeout + 500);
    QCOMPARE(events.errors, 1);
    QCOMPARE(events.ends, 0);
}

// A clip as ffmpeg writes it by default, with its index after its data, streamed from a store that
// sends parts of files plays; from one that sends only whole files it cannot, and the player says
// why.
void tst_MediaPlayer::indexAtTheEnd_data()
{
    QTest::addColumn<bool>("partsSent");
    QTest::newRow("store sends parts of files") << true;
    QTest::newRow("store sends whole files only") << false;
}

void tst_MediaPlayer::indexAtTheEnd()
{
    QFETCH(bool, partsSent);
    const QFileInfo clip(QStringLiteral(LS_TEST_LATE_INDEX_CLIP));
    // A missing file has size 0 and fails here too, with its path as the message.
    QVERIFY2(clip.size() > 4 * 1024 * 1024, LS_TEST_LATE_INDEX_CLIP);
    QString url = m_service.baseUrl() + QStringLiteral("cdn/") + clip.fileName();
    if (partsSent) {
        // Serves the clip's directory below cdn/, where the address above already points. The
        // other case sets up a scripted route with the complete body and replaces the address.
        m_service.setContentRoot(clip.absolutePath());
    } else {
        QFile file(clip.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        ScriptedReply whole;
        whole.body = file.readAll();
        whole.setHeader("Content-Type", "video/mp4");
        m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/media/whole.mp4"), whole);
        url = m_service.baseUrl() + QStringLiteral("media/whole.mp4");
    }

    Events events;
    std::unique_ptr<MediaPlayer> player(MediaPlayer::create());
    events.attach(player.get());
    player->setSource(url);
    player->play();
    if (partsSent) {
        QTRY_COMPARE_WITH_TIMEOUT(events.ends, 1, kClipEventMs);
        QCOMPARE(events.errors, 0);
        QCOMPARE(events.loads, 1);
        // Whole-number division: any duration from 3000 to 3999 ms passes.
        QCOMPARE(player->duration() / 1000, 3);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(events.errors, 1, kClipEventMs);
    // The failure has its own code, so a caller can tell a store that cannot send parts from a
    // broken or missing file.
    QCOMPARE(events.lastError, int(MediaPlayer::UnseekableError));
    QCOMPARE(events.log.last(), QStringLiteral("state:0"));
    QCOMPARE(player->mediaStatus(), MediaPlayer::InvalidMedia);
    QCOMPARE(events.ends, 0);
}

// A medium whose pipeline does not answer: its file is a pipe whose writer went quiet, so the
// pipeline's reading thread never returns and stopping the pipeline waits for ever. Stopping and
// destroying its player never waits on it, the pipeline is left to end with the program, which
// ends as usual (the writer is never closed), and the media opened after it play as before.
void tst_MediaPlayer::pipelineThatDoesNotAnswer()
{
    static QTemporaryDir dir; // outlives the test: the pipeline holds the pipe until the end
    const QString pipe = dir.filePath(QStringLiteral("stuck.mp4"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Read and write ends in one: the open does not wait for a reader, and the reader never
    // sees the end of the data.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(writer >= 0);
    const QByteArray start = m_clip.left(8192);
    // One write of at most 8192 bytes fits into an empty pipe on Linux, so it does not block even
    // before the pipeline reads. The full count must be accepted, or the pipeline would start from
    // less data than intended.
    QCOMPARE(::write(writer, start.constData(), size_t(start.size())), ssize_t(start.size()));

    Events events;
    // A plain pointer, because the destruction is part of what is timed below.
    auto *player = MediaPlayer::create();
    events.attach(player);
    player->setSource(pipe);
    player->play();
    // The pipeline has read what there is and waits for more.
    QTest::qWait(1000);
    // Waiting for more data is not yet a failure, so the stop below meets a pipeline that is truly
    // stuck and not one already given up.
    QCOMPARE(events.errors, 0);
    QElapsedTimer clock;
    clock.start();
    player->stop();
    delete player;
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    // Must be registered before the wait, as the warning is expected while the event loop runs
    // below. Qt Test also fails the test if the message never comes, so this checks the warning as
    // well as hiding it.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[Media\\] A player did not stop")));
    QTest::qWait(2500);

    // A clip opened later plays to its end.
    Events later;
    std::unique_ptr<MediaPlayer> next(MediaPlayer::create());
    later.attach(next.get());
    next->setSource(clipUrl(QStringLiteral("file")));
    next->play();
    QTRY_COMPARE_WITH_TIMEOUT(later.ends, 1, 10000);
    QCOMPARE(later.errors, 0);
}

void tst_MediaPlayer::newSourceWhilePlayingRestarts()
{
    // What the board does when a download of the streamed medium completes.
    Events events;
    std::unique_ptr<MediaPlayer> player(MediaPlayer::create());
    events.attach(player.get());
    player->setSource(clipUrl(QStringLiteral("clip")));
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 200, 10000);

    player->play(); // same source: nothing happens
    QCOMPARE(events.log.count(QStringLiteral("state:1")), 1);
    player->setSource(clipUrl(QStringLiteral("file")));
    // Setting a source while playing just notes it for the next play(); the running medium is not
    // cut off.
    QCOMPARE(player->state(), MediaPlayer::PlayingState); // goes on until play()
    const int before = events.log.size();
    player->play();
    // The change is made within play() itself, before the event loop runs: a stop for the old
    // medium, then a start for the new one. Callers therefore see two state changes, not one
    // unbroken playing state.
    QCOMPARE(events.log.mid(before),
             QStringList({QStringLiteral("state:0"), QStringLiteral("state:1")}));
    QTRY_COMPARE_WITH_TIMEOUT(events.ends, 1, 10000);
    QCOMPARE(events.errors, 0);
    // One load for each medium, but a single end: the medium that was replaced must not report
    // one.
    QCOMPARE(events.loads, 2);
}

void tst_MediaPlayer::installedMakerIsUsed()
{
    // Owns the scripted player through the parent given to create(), so the test never deletes it.
    QObject owner;
    LS::Test::ScriptedMediaPlayer *made = nullptr;
    MediaPlayer::setMaker([&made](QObject *parent) {
        made = new LS::Test::ScriptedMediaPlayer(parent);
        return made;
    });
    MediaPlayer *player = MediaPlayer::create(&owner);
    QVERIFY(made);
    QCOMPARE(player, made);
    QCOMPARE(player->parent(), &owner);

    QSignalSpy ends(player, &MediaPlayer::endOfMedia);
    player->setSource(QStringLiteral("/lesson/a.mp3"));
    player->play();
    made->scriptEnd();
    // Shows that create() hands over the maker's player untouched, with no calls on it beyond
    // those the test made.
    QCOMPARE(made->calls,
             QStringList({QStringLiteral("setSource:/lesson/a.mp3"), QStringLiteral("play")}));
    QCOMPARE(ends.count(), 1);

    // An empty maker brings back the built-in player. Clearing the pointer first lets the check
    // below show that the old maker was not run again.
    MediaPlayer::setMaker({});
    made = nullptr;
    std::unique_ptr<MediaPlayer> real(MediaPlayer::create());
    QVERIFY(!made);
    QCOMPARE(real->metaObject()->className(), "LS::QtMediaPlayer");
}

namespace {
// Messages can be logged from any thread, so the list is read and written under this lock.
QMutex g_writtenLock;
QStringList g_written;

// What the log's message handler lets through of Qt's own messages (those without a place).
void KeepWritten(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    // Asking is not a pure query: the log remembers the text, and a later one with the same
    // beginning counts as a repeat. This is why the checks in the test below hold whether or not a
    // complaint came through here.
    if (context.file || LS::Log::GetInstance()->IsRepeatOfOncePerRun(text))
        return;
    QMutexLocker locker(&g_writtenLock);
    g_written << text;
}
} // namespace

// Without a sound server Qt's back end complains at every sound, and already while the first
// effect is made; the log keeps the first complaint.
void tst_MediaPlayer::soundBackEndComplainsOncePerRun()
{
    const QtMessageHandler previous = qInstallMessageHandler(&KeepWritten);
    {
        LS::SoundEffect effect;
        LS::SoundEffect another;
        effect.setSource(QUrl(QStringLiteral("qrc:/media/beep.wav")));
        effect.play();
        QTest::qWait(300);
    }
    qInstallMessageHandler(previous);
    {
        QMutexLocker locker(&g_writtenLock);
        // At most one, not exactly one: with a working sound server there is no complaint at all.
        QVERIFY2(g_written.filter(QStringLiteral("PulseAudioService:")).size() <= 1,
                 qPrintable(g_written.join(QLatin1Char('|'))));
    }
    LS::Log *log = LS::Log::GetInstance();
    const QString connectFailed = QStringLiteral("PulseAudioService: pa_context_connect() failed");
    // The first of each beginning is written, whether above or here; the rest are not.
    log->IsRepeatOfOncePerRun(connectFailed);
    QVERIFY(log->IsRepeatOfOncePerRun(connectFailed));
    // The text differs from the one above and still counts as a repeat, since the beginning up to
    // the colon is what matters.
    QVERIFY(log->IsRepeatOfOncePerRun(QStringLiteral("PulseAudioService: Connection failure")));
    log->IsRepeatOfOncePerRun(QStringLiteral("QSoundEffect(pulseaudio): Failed"));
    QVERIFY(log->IsRepeatOfOncePerRun(QStringLiteral("QSoundEffect(pulseaudio): Failed")));
    // A beginning outside the once-per-run ones is let through, so the filter does not swallow
    // other messages.
    QVERIFY(!log->IsRepeatOfOncePerRun(QStringLiteral("GStreamer: something else")));
}

// The class is declared with Q_OBJECT in a .cpp file, so its generated moc code has to be included
// here, after the class, for the test to link.
QTEST_MAIN(tst_MediaPlayer)
#include "tst_mediaplayer.moc"
