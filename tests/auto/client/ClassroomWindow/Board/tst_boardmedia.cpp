/*
 * Drives the board's audio and video cards, the player window, the playback engine and the
 * multimedia layer, then checks both their state and the signals they emit. Most tests build a
 * medium on a fresh board, let the layer take it up by running the events, and press its controls
 * by emitting the widget's signals. A scripted player, installed through the player maker, stands
 * in for decoding: a test feeds it positions, ends and errors and reads back the calls it
 * received. A few tests clear the maker and run real files through the real player, and the
 * scripted one has to be put back afterwards. init() and cleanup() rebuild the board and the
 * global singletons around each test, while the temporary directory with the media cache lasts for
 * the whole run.
 */
#include "../StallMeter.h"

#include "ClassroomWindow/Board/BoardBoundingBox.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/New/BoardMultimediaLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAudioMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAudioMediaWidget.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardPlayerMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardPlayerMediaWidget.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardVideoMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardVideoMediaWidget.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerCapture.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerEngine.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerRenderer.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/LoadFailPanel.h"
#include "Common/CachedDropShadowEffect.h"
#include "Common/Media/MediaFrameSink.h"
#include "Common/Media/MediaVideoItem.h"
#include "GlobalConfig.h"
#include "Media/ScriptedMediaPlayer.h"
#include "SkinTestSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LS;
using LS::Test::ScriptedMediaPlayer;

namespace {

// Creator id of media that belong to another user; the tests pass 0 for the local user's own. The
// difference decides what a position change emits: modified for an own medium, seeked for somebody
// else's.
const quint32 kSomebodyElse = 7;

// Follows the real player where a test needs it: play() on a playing medium whose source
// changed since it was opened stops it and starts the new source.
class RestartingPlayer : public ScriptedMediaPlayer
{
public:
    using ScriptedMediaPlayer::ScriptedMediaPlayer;
    // Compares the current source with the one remembered at the last start from the stopped
    // state. A paused player falls straight through to the base class and resumes, even if its
    // source has changed meanwhile.
    void play() override
    {
        // A source that is still the opened one leaves a playing medium alone, so a repeated
        // play() adds no "stop" to the recorded calls.
        if (state() == PlayingState && source() != m_opened) {
            // If the player is in any state but stopped after this call, the start is dropped and
            // m_opened keeps its old value.
            stop();
            if (state() != StoppedState)
                return;
        }
        // Noted on a start from stopped and not on a resume, so m_opened names the source that was
        // really opened and a change made during playback is noticed by the next play().
        if (state() == StoppedState)
            m_opened = source();
        // The base class records the call and changes the state; it runs last so that a restart
        // shows up in the calls as "stop" followed by "play".
        ScriptedMediaPlayer::play();
    }

private:
    // Source at the last start from the stopped state; empty until the first play().
    QString m_opened;
};

// Every player the client makes in a test, in order.
QList<QPointer<ScriptedMediaPlayer>> g_players;

// Replaces the maker for the whole program, not for one engine: players made before the call stay
// as they are. A test that needs real playback sets an empty maker and must call this again before
// the next test runs.
void installScriptedPlayers()
{
    MediaPlayer::setMaker([](QObject *parent) {
        auto *player = new RestartingPlayer(parent);
        // The list does not own the player. Its QPointer turns null when the player is deleted but
        // keeps its place, so the order of creation stays readable.
        g_players.append(player);
        return player;
    });
}

// The cast is unchecked: it holds only for an engine whose player was made while the scripted
// maker was installed. A null engine gives null.
ScriptedMediaPlayer *playerOf(BoardPlayerEngine *engine)
{
    return engine ? static_cast<ScriptedMediaPlayer *>(engine->getPlayer()) : nullptr;
}

// Builds a shown board of 1920 x 1080, the size the expected positions are worked out from: a
// centred 1632 x 918 window, for example, lies at (144, 81). Returns null if the window is not
// exposed in time, which the callers turn into a test failure.
std::unique_ptr<PlainBoardView> board()
{
    auto view = std::make_unique<PlainBoardView>(nullptr);
    view->resize(1920, 1080);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return view;
}

// Delivers the pending deleteLater() calls of all objects. A test function runs outside an event
// loop of its own, where processEvents() leaves such deletions waiting, so a check that an object
// is gone needs this first.
void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A medium of the board as the scene or a record would make it; the layer takes it up
// once the events have run.
template<typename T> T *medium(BoardScene *scene, quint16 id, quint32 creator, const QString &path)
{
    // Id, creator and path are set before the events run, so the layer finds them complete when it
    // takes the object up. The test startedBeforeTheLayerTookItUp builds its object by hand
    // because it needs the gap this helper closes.
    auto *object = new T(scene->getMultimediaLayer());
    object->setObjectId(id);
    object->setCreatorId(creator);
    object->setPath(path);
    object->show();
    scene->addElement(object);
    // Lets the layer take the object up; before this a press of its play button has no listener in
    // the layer.
    QCoreApplication::processEvents();
    return object;
}

// Makes a picture with a red band on top, a blue one at the bottom and green between, so that a
// crop or a shift shows in which rows carry which colour. bands(320, 180, 40) is red in rows 0 to
// 39, green in 40 to 139 and blue in 140 to 179.
QImage bands(int width, int height, int edge)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, edge, Qt::red);
    painter.fillRect(0, height - edge, width, edge, Qt::blue);
    return image;
}

} // namespace

// Holds the tests and their two shared resources, the board and the temporary directory. The slots
// run in the order they are declared here, which the note on the last one depends on.
class tst_BoardMedia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void timeTexts_data();
    void timeTexts();
    void audioWidgetSliderAndName();
    void playerWidgetLayout();
    void endedPlayerTimeReadable();
    void clickOnThePlayerWindow_data();
    void clickOnThePlayerWindow();
    void videoWidgetHidesItsObject();
    void grabMediaObjects();
    void cardShadowFollowsTheOutline();

    void positionRules();
    void playAfterTheEnd_data();
    void playAfterTheEnd();
    void sliderOnlyWhilePlaying();
    void maximiseAndRestore();
    void draggedObjectStaysInView();
    void backgroundBoardPausesOwnMedium();

    void snapshot_data();
    void snapshot();

    void engineSettingsAndAudioCache();
    void oneMediumPlaysAtATime();
    void stalledStreamReloads();
    void endAndError_data();
    void endAndError();
    void downloadSwapsInWithoutEnd();
    void enginePausesForAnotherMedium();
    void seekOfTheCurrentMediumStartsIt();
    void destroyedMediumTakesItsEngine();
    void activationStartsPlayingAudio();
    void ownVideoOpensOnePlayerWindow();
    void lateSignalsAfterRemoval();
    void startedBeforeTheLayerTookItUp_data();
    void startedBeforeTheLayerTookItUp();

    void realClipThroughEngineAndRenderer();
    void clipThatCannotPlay_data();
    void clipThatCannotPlay();
    void damagedClipShowsItsFailureAtOnce();
    // Last: the pipeline it leaves holds the media thread until the program ends.
    void leavingNeverWaitsOnAPipeline();

private:
    // Both shortcuts go through m_view, so they may be used only while a board exists, not between
    // a reset of m_view and the next board().
    BoardScene *scene() const { return m_view->getScene(); }
    BoardMultimediaLayer *layer() const { return scene()->getMultimediaLayer(); }

    // Made by init() and dropped by cleanup(); a test may replace it, as the one about leaving the
    // board does in each round.
    std::unique_ptr<PlainBoardView> m_view;
    // Shared by all tests of the run. A file left here is seen by later tests, which is why tests
    // that fill the media cache remove their file at the end.
    QTemporaryDir m_dir;
};

// Sets up what outlives a single test: the skin, the cache directory and the scripted maker.
void tst_BoardMedia::initTestCase()
{
    Test::applySkin();
    QVERIFY(m_dir.isValid());
    // Keeps cached media inside the temporary directory. engineSettingsAndAudioCache() rebuilds
    // cache paths from this same folder name, so the two must change together.
    GlobalConfig::GetInstance()->SetMediaCacheDir(m_dir.filePath(QStringLiteral("Medias")));
    installScriptedPlayers();
}

// Gives each test a new board and an empty list of players.
void tst_BoardMedia::init()
{
    // Has to be repeated for each test because cleanup() resets the global data.
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(100, 60000);
    m_view = board();
    QVERIFY(m_view);
    // Cleared after the board is up, so the list holds only players made by the test itself;
    // lateSignalsAfterRemoval() counts on that when it takes the last one.
    g_players.clear();
}

// Takes the board down first and resets the singletons after it, so that objects of the board
// still find the global data they were built with while they are destroyed.
void tst_BoardMedia::cleanup()
{
    m_view.reset();
    BoardGlobalData::getInstance()->reset();
    BoardViewManager::getInstance()->reset();
    // Deletions posted during the teardown are carried out here instead of in the middle of the
    // next test.
    deleteLaterNow();
}

void tst_BoardMedia::cleanupTestCase()
{
    // An empty maker brings back the client's own player, just as the tests with real clips use
    // it.
    MediaPlayer::setMaker({});
}

// Rows of position and duration in seconds with the two rich texts expected. Minutes do not roll
// over into hours: 3725 s is 62 x 60 + 5 and reads 62:05.
void tst_BoardMedia::timeTexts_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("time");
    // The two formats differ in more than colour: the audio card writes "/03:00" without spaces,
    // the player window " / 03:00" with them.
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("player");
    QTest::newRow("nothing known") << 0 << 0
                                   << "<font color='#333333'>00:00</font>"
                                      "<font color='#BFBFBF'>/00:00</font>"
                                   << "<font color='#FFFFFF'>00:00</font>"
                                      "<font color='#FFFFFF'> / 00:00</font>";
    QTest::newRow("minutes and seconds") << 75 << 180
                                         << "<font color='#333333'>01:15</font>"
                                            "<font color='#BFBFBF'>/03:00</font>"
                                         << "<font color='#FFFFFF'>01:15</font>"
                                            "<font color='#FFFFFF'> / 03:00</font>";
    QTest::newRow("past an hour") << 3725 << 3725
                                  << "<font color='#333333'>62:05</font>"
                                     "<font color='#BFBFBF'>/62:05</font>"
                                  << "<font color='#FFFFFF'>62:05</font>"
                                     "<font color='#FFFFFF'> / 62:05</font>";
}

// Checks the text functions by themselves; the widget tests then use audioTimeText() to build what
// they expect of a label.
void tst_BoardMedia::timeTexts()
{
    QFETCH(int, pos);
    QFETCH(int, time);
    QFETCH(QString, audio);
    QFETCH(QString, player);
    QCOMPARE(BoardMediaWidget::audioTimeText(pos, time), audio);
    QCOMPARE(BoardMediaWidget::playerTimeText(pos, time), player);
}

// Takes one audio widget, without a board, through unknown duration, playing, dragging and
// finished. The steps build on each other: the drag needs the duration of 180 set before it.
void tst_BoardMedia::audioWidgetSliderAndName()
{
    BoardAudioMediaWidget widget(nullptr);
    QSlider *slider = widget.getTimeSlider();
    QCOMPARE(widget.getTimeLabel()->text(), BoardMediaWidget::audioTimeText(0, 0));
    // With no duration there is nothing to seek in, so the slider stays hidden until setTime()
    // brings one.
    QVERIFY(slider->isHidden());

    widget.setTime(180);
    QVERIFY(!slider->isHidden());
    // The slider counts in seconds, so its value can be reported as a position without conversion.
    QCOMPARE(slider->maximum(), 180);
    widget.setPlay(true);
    QVERIFY(slider->isEnabled());
    QVERIFY(widget.getPlayButton()->isHidden());
    QVERIFY(widget.getPlayingAnimation());

    // A press in the middle jumps there at once; the release reports the slider's value.
    QSignalSpy dragged(&widget, &BoardMediaWidget::progressSliderDragged);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(261, 9), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent() delivers the press before it returns, so the signal can be counted in the next
    // line. Position 261 across the slider is its middle and gives 90 of 180 s.
    QCoreApplication::sendEvent(slider, &press);
    QCOMPARE(dragged.count(), 1);
    QCOMPARE(dragged.at(0).at(0).toInt(), 90);
    // From here the slider counts as held. The position 50 reported meanwhile must not reach the
    // label, which still reads 00:00 of 03:00, or playback would fight the user's hand.
    slider->setSliderDown(true);
    widget.setPos(50);
    QCOMPARE(widget.getTimeLabel()->text(), BoardMediaWidget::audioTimeText(0, 180));
    // Moving the held slider reports nothing by itself: the count rises from 1 to 2 once, for the
    // release, and carries the final 120.
    slider->setValue(120);
    slider->setSliderDown(false);
    QCOMPARE(dragged.count(), 2);
    QCOMPARE(dragged.at(1).at(0).toInt(), 120);

    // The end puts the slider back to 0 and disables it, and the play button takes the place of
    // the animation, so the card looks ready for a new start.
    widget.setFinished(true);
    QCOMPARE(slider->value(), 0);
    QVERIFY(!slider->isEnabled());
    QVERIFY(!widget.getPlayButton()->isHidden());
    QVERIFY(!widget.getPlayingAnimation());

    const QString longName =
        QStringLiteral("第三单元 分数的意义与性质 课堂朗读录音（完整版）第二部分.mp3");
    widget.setName(longName);
    // U+2026 is the ellipsis: a name too long for its label is cut and marked, while the short
    // name below it stays whole.
    QVERIFY(widget.getNameLabel()->text().endsWith(QChar(0x2026)));
    widget.setName(QStringLiteral("朗读.mp3"));
    QCOMPARE(widget.getNameLabel()->text(), QStringLiteral("朗读.mp3"));
}

// Pins the places of the controls in both sizes of the player window, the normal 1632 x 918 and
// the maximised 1920 x 1080.
void tst_BoardMedia::playerWidgetLayout()
{
    BoardPlayerMediaWidget widget(nullptr);
    widget.switchToTeacherMode();
    widget.resize(1632, 918);
    // The close and the maximise button share a row and lie 831 - 751 = 80 pixels apart.
    QCOMPARE(widget.getCloseButton()->pos(), QPoint(831, 60));
    QCOMPARE(widget.getEnterMaxButton()->pos(), QPoint(751, 60));
    QCOMPARE(widget.getBottomFrame()->height(), 90);

    // The maximised state is set before the resize; the taller bottom frame expected below belongs
    // to this state, 150 pixels instead of 90.
    widget.setMax(true);
    widget.resize(1920, 1080);
    QCOMPARE(widget.getTimeSlider()->y(), 1080 - 81 - 20);
    // 930 + 150 = 1080: the frame ends exactly at the lower edge of the window.
    QCOMPARE(widget.getBottomFrame()->geometry(), QRect(0, 930, 1920, 150));
    QVERIFY(widget.getEnterMaxButton()->isHidden());
    QVERIFY(!widget.getLeaveMaxButton()->isHidden());

    // The finished state keeps the controls up.
    widget.setFinished(true);
    widget.hide();
    QVERIFY(widget.isVisible());
    // Once the finished state is cleared, the same hide() takes effect again.
    widget.setFinished(false);
    widget.hide();
    QVERIFY(!widget.isVisible());
}

// The dark cover of an ended video leaves its time on top, white as before.
void tst_BoardMedia::endedPlayerTimeReadable()
{
    BoardPlayerMediaWidget widget(nullptr);
    widget.switchToTeacherMode();
    widget.resize(960, 540);
    widget.setTime(83);
    widget.setFinished(true);
    // Grabbing the frame renders it with its children, so the cover and the label appear stacked
    // as the user would see them.
    const QImage shot = widget.getFrame()->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    // Saved before the brightness check, so the picture is there to look at when the check fails.
    QVERIFY(shot.save(QStringLiteral(LS_GRAB_DIR "/board_player_ended.png")));
    // The label's geometry serves directly as pixel coordinates of the grab. That holds while the
    // label's parent has the same origin as the frame and one logical pixel is one image pixel.
    const QRect time = widget.getTimeLabel()->geometry();
    // The brightest grey in the label's area decides. Text edges are blended with the background,
    // so a comparison of single pixels with white would depend on the font.
    int brightest = 0;
    for (int y = time.top(); y <= time.bottom(); ++y) {
        for (int x = time.left(); x <= time.right(); ++x)
            brightest = qMax(brightest, qGray(shot.pixel(x, y)));
    }
    QVERIFY2(brightest > 200, qPrintable(QString::number(brightest)));
}

// A press and release count as a click while the horizontal and vertical moves add up to 4 at
// most. The row 3 + 2 tells this sum from the straight distance: the distance is about 3.6, but
// the sum is 5, so it must not toggle. Its -2 also shows that the direction does not matter.
void tst_BoardMedia::clickOnThePlayerWindow_data()
{
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("still") << QPointF(0, 0) << true;
    QTest::newRow("4 across") << QPointF(4, 0) << true;
    QTest::newRow("3 + 1") << QPointF(3, 1) << true;
    QTest::newRow("5 across") << QPointF(5, 0) << false;
    QTest::newRow("3 + 2") << QPointF(3, -2) << false;
}

// Sends a press and a release to the player window and counts the play and pause signals of its
// widget, once while playing and once while paused.
void tst_BoardMedia::clickOnThePlayerWindow()
{
    QFETCH(QPointF, move);
    QFETCH(bool, toggles);
    auto *player = new BoardPlayerMediaObject(layer());
    player->setCreatorId(0);
    player->switchToDefaultMode();
    player->show();
    BoardPlayerMediaWidget *widget = player->getPlayerWidget();
    QSignalSpy played(widget, &BoardMediaWidget::playButtonClicked);
    QSignalSpy paused(widget, &BoardMediaWidget::pauseButtonClicked);

    // The point is fixed in the item's coordinates and then mapped to the scene, because the moved
    // distance is measured between scene positions.
    const QPointF at = player->mapToScene(QPointF(400, 400));
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setScenePos(at);
    // Sent straight to the item, past the view and its tools, so the chosen tool has no part in
    // the result.
    scene()->sendEvent(player, &press);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    release.setScenePos(at + move);
    scene()->sendEvent(player, &release);
    // The play button is hidden while nothing is paused: the click pauses.
    QCOMPARE(paused.count(), toggles ? 1 : 0);
    // The click must give one signal and not both, or a pause would be undone at once.
    QCOMPARE(played.count(), 0);

    // Brings the play button up, so the same pair of events now has to ask for play. In the rows
    // with too long a move the count stays 0 here too.
    widget->setPlay(false);
    scene()->sendEvent(player, &press);
    scene()->sendEvent(player, &release);
    QCOMPARE(played.count(), toggles ? 1 : 0);
}

void tst_BoardMedia::videoWidgetHidesItsObject()
{
    auto *video = medium<BoardVideoMediaObject>(scene(), 101, 0, QStringLiteral("/v.mp4"));
    auto *widget = static_cast<BoardVideoMediaWidget *>(video->getWidget());
    // Set on the widget, yet it is the object around it that disappears, both by visibility and by
    // opacity. The check on both keeps the two in step when playing ends.
    widget->setPlay(true);
    QVERIFY(!video->isVisible());
    QCOMPARE(video->opacity(), 0.0);
    widget->setPlay(false);
    QVERIFY(video->isVisible());
    QCOMPARE(video->opacity(), 1.0);
}

// Puts the cards and two player windows on one board, saves a picture of it and samples two
// points. The rest of the picture is there for the eye.
void tst_BoardMedia::grabMediaObjects()
{
    auto *audio = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    audio->setName(QStringLiteral("第一单元 课文朗读.mp3"));
    audio->setTime(185);
    audio->setPosition(QPointF(60, 60));
    auto *playing = medium<BoardAudioMediaObject>(scene(), 102, 0, QStringLiteral("/b.mp3"));
    playing->setName(QStringLiteral("听力练习 第二部分（完整版）很长很长的名字.mp3"));
    playing->setTime(3725);
    playing->getWidget()->setPlay(true);
    // This update() takes the playback position in seconds; it is not the repaint call of a
    // graphics item.
    playing->update(62);
    playing->setPosition(QPointF(60, 200));
    auto *video = medium<BoardVideoMediaObject>(scene(), 103, 0, QStringLiteral("/v.mp4"));
    video->setName(QStringLiteral("实验视频"));
    video->setPosition(QPointF(640, 60));

    auto *player = new BoardPlayerMediaObject(layer());
    player->setCreatorId(0);
    player->setName(QStringLiteral("实验视频.mp4"));
    player->setTime(95);
    player->update(31);
    player->setSize(QSizeF(800, 450), true);
    player->setPosition(QPointF(60, 330));
    player->show();
    player->getPlayerWidget()->show();
    // The picture goes straight into the renderer's sink, so the window shows something with no
    // engine behind it.
    player->getRenderer()->getRenderer()->frameSink()->presentFrame(bands(320, 180, 40));

    auto *finished = new BoardPlayerMediaObject(layer());
    finished->setCreatorId(kSomebodyElse);
    finished->setSize(QSizeF(640, 360), true);
    finished->setPosition(QPointF(900, 330));
    finished->show();
    // The second window belongs to another user and is shown in its ended state, so the picture
    // also covers the look of that state.
    finished->getWidget()->setFinished(true);
    finished->getRenderer()->getRenderer()->frameSink()->presentFrame(bands(320, 180, 40));
    // Gives the board time to paint the frames just presented before it is grabbed.
    QTest::qWait(50);

    const QImage image = m_view->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/board-media.png")));
    // The audio card is white; the video icon is its dark default picture.
    QCOMPARE(image.pixelColor(400, 140).rgb() | 0xFF000000, QColor(Qt::white).rgb());
    // The point lies 60 pixels right of and below the video's corner at (640, 60), well inside its
    // icon.
    QVERIFY(image.pixelColor(700, 120).lightness() < 120);
}

// A card's shadow is blurred once for its outline: its ticking clock redraws only what lies
// inside the card and reuses it, another picture on a video card brings a new one, and each
// looks as Qt's own drop shadow draws it.
void tst_BoardMedia::cardShadowFollowsTheOutline()
{
    auto *audio = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    audio->setName(QStringLiteral("第一单元 课文朗读.mp3"));
    audio->setTime(185);
    audio->setPosition(QPointF(60, 60));
    auto *video = medium<BoardVideoMediaObject>(scene(), 103, 0, QStringLiteral("/v.mp4"));
    video->setPosition(QPointF(700, 60));
    auto *audioShadow = qobject_cast<CachedDropShadowEffect *>(audio->graphicsEffect());
    auto *videoShadow = qobject_cast<CachedDropShadowEffect *>(video->graphicsEffect());
    // Both casts give null if the card carries another kind of effect; without this check the
    // counters below would be read through a null pointer.
    QVERIFY(audioShadow && videoShadow);
    // Runs the pending events first, so the grab shows the latest state, and takes 40 pixels more
    // on each side because the shadow falls outside the item's own rectangle.
    const auto drawn = [&](QGraphicsItem *item) {
        QCoreApplication::processEvents();
        const QRect area = m_view->mapFromScene(item->sceneBoundingRect())
                               .boundingRect()
                               .adjusted(-40, -40, 40, 40);
        return m_view->grab(area).toImage();
    };
    // The same item under Qt's drop shadow with the same settings.
    const auto stock = [&](QGraphicsItem *item, const QGraphicsDropShadowEffect *cached) {
        auto *plain = new QGraphicsDropShadowEffect;
        plain->setColor(cached->color());
        plain->setOffset(cached->offset());
        plain->setBlurRadius(cached->blurRadius());
        // setGraphicsEffect() deletes the effect the item had, which is the one passed in as
        // `cached`. Its settings must therefore be copied before this line, and audioShadow or
        // videoShadow must not be used once stock() has run for that item.
        item->setGraphicsEffect(plain);
        return drawn(item);
    };

    QImage before = drawn(audio);
    // The first grab has to blur the outline once; from here on the number may not rise while the
    // outline stays the same.
    QCOMPARE(audioShadow->shadowsMade(), 1);
    // Twelve new seconds change the text inside the card. Comparing each picture with the one
    // before proves that the card is really redrawn, so the unchanged counter cannot come from a
    // card that stands still.
    for (int second = 1; second <= 12; ++second) {
        audio->update(second);
        const QImage now = drawn(audio);
        QVERIFY2(now != before, "the clock's new second is drawn");
        before = now;
    }
    QCOMPARE(audioShadow->shadowsMade(), 1);
    const QImage audioCached = drawn(audio);
    // Comes after the counter checks on purpose, since stock() destroys the effect that holds the
    // counter.
    QCOMPARE(audioCached, stock(audio, audioShadow));

    // A picture with a clear half: the shadow falls from its painted half only.
    QImage half(256, 144, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the right half would not be reliably
    // clear.
    half.fill(Qt::transparent);
    // The painter is a temporary that ends with the statement, so the image is free to be saved
    // below.
    QPainter(&half).fillRect(0, 0, 128, 144, QColor(0x3D, 0x8B, 0xFF));
    const QString path = m_dir.filePath(QStringLiteral("half.png"));
    QVERIFY(half.save(path));
    // Draws the card with its first picture, so its one shadow is already made and the next one
    // can be put down to setIcon().
    drawn(video);
    const int made = videoShadow->shadowsMade();
    QCOMPARE(made, 1);
    video->setIcon(path);
    const QImage videoCached = drawn(video);
    QCOMPARE(videoShadow->shadowsMade(), made + 1);
    QCOMPARE(videoCached, stock(video, videoShadow));
}

// Checks which position changes count as news and which signal carries them. An own medium writes
// its change to the room through modified; somebody else's answers a change with seeked, so that
// the player here follows.
void tst_BoardMedia::positionRules()
{
    auto *own = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    // Set before the spies exist, so this first change is in neither count.
    own->setPos(12);
    QSignalSpy modified(own, &BoardStandardObject::modified);
    QSignalSpy seeked(own, &BoardMediaObject::seeked);
    // The keep value leaves the position at 12, and setting 12 again is no change, so neither call
    // may emit anything.
    own->setPos(BoardMediaObject::kKeepPos);
    own->setPos(12);
    QCOMPARE(own->getPos(), 12);
    // The finished value is stored as -1. It emits neither signal here, which the sum of both
    // counts being 0 confirms.
    own->setPos(BoardMediaObject::kFinishedPos);
    QCOMPARE(own->getPos(), -1);
    QCOMPARE(modified.count() + seeked.count(), 0);
    own->setPos(20);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(seeked.count(), 0);
    // The player reports the position five times a second, in whole seconds: only a new second
    // is written to the room.
    own->update(21);
    own->update(21);
    own->update(21);
    // One for the 20 set above and one for the first report of 21; the two repeats add nothing.
    QCOMPARE(modified.count(), 2);
    own->update(22);
    QCOMPARE(modified.count(), 3);

    auto *other =
        medium<BoardAudioMediaObject>(scene(), 102, kSomebodyElse, QStringLiteral("/b.mp3"));
    QSignalSpy otherSeeked(other, &BoardMediaObject::seeked);
    QSignalSpy otherModified(other, &BoardStandardObject::modified);
    // With another creator the same call gives one seeked and no modified: writing it back would
    // echo the other user's change to the room.
    other->setPos(30);
    QCOMPARE(otherSeeked.count(), 1);
    QCOMPARE(otherModified.count(), 0);
    // A negative duration is taken as unknown and becomes 0.
    other->setTime(-5);
    QCOMPARE(other->getTime(), 0);
}

// Lists the signals in the order in which a restart from the end must give them. The first comes
// from the position going from -1 to 0: modified for an own medium, seeked for another's, as
// positionRules() has it. Then both report played and seeked.
void tst_BoardMedia::playAfterTheEnd_data()
{
    QTest::addColumn<quint32>("creator");
    // The trailing underscore keeps the name apart from Qt's `signals` macro.
    QTest::addColumn<QStringList>("signals_");
    QTest::newRow("own") << quint32(0) << QStringList{"modified", "played", "seeked"};
    QTest::newRow("another user's") << kSomebodyElse << QStringList{"seeked", "played", "seeked"};
}

void tst_BoardMedia::playAfterTheEnd()
{
    QFETCH(quint32, creator);
    QFETCH(QStringList, signals_);
    auto *audio = medium<BoardAudioMediaObject>(scene(), 101, creator, QStringLiteral("/a.mp3"));
    // -1 is the finished position, the state in which the play button means a new start from 0.
    audio->setPos(-1);
    QStringList seen;
    // The medium outlives this function; what it says afterwards must not reach `seen`.
    QObject scope;
    // `scope` is declared after `seen` and so destroyed before it, which cuts these connections
    // while the list still exists.
    connect(audio, &BoardStandardObject::modified, &scope, [&] { seen << "modified"; });
    connect(audio, &BoardMediaObject::played, &scope, [&] { seen << "played"; });
    connect(audio, &BoardMediaObject::seeked, &scope, [&] { seen << "seeked"; });
    // Neither row lists "changed", so this connection makes the comparison fail if a restart
    // should emit it.
    connect(audio, &BoardMediaObject::changed, &scope, [&] { seen << "changed"; });
    auto *widget = static_cast<BoardAudioMediaWidget *>(audio->getWidget());
    emit widget->playButtonClicked();
    QCOMPARE(seen, signals_);
    QCOMPARE(audio->getPos(), 0);
    QVERIFY(audio->isPlaying());
    QVERIFY(widget->getPlayButton()->isHidden());
}

// A drag reported while the medium is not playing must change neither the position nor the player;
// the same drag during playback does both.
void tst_BoardMedia::sliderOnlyWhilePlaying()
{
    auto *audio = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    QSignalSpy seeked(audio, &BoardMediaObject::seeked);
    emit audio->getWidget()->progressSliderDragged(30);
    QCOMPARE(seeked.count(), 0);
    QCOMPARE(audio->getPos(), 0);
    audio->setPlay(true);
    emit audio->getWidget()->progressSliderDragged(30);
    // An own medium does emit seeked here, unlike with a plain setPos(): the user moved the
    // slider, so the local player has to follow.
    QCOMPARE(seeked.count(), 1);
    QCOMPARE(audio->getPos(), 30);
}

// Checks that maximising remembers size and place and that restoring brings them back, and what
// happens when there is nothing to bring back.
void tst_BoardMedia::maximiseAndRestore()
{
    auto *player = new BoardPlayerMediaObject(layer());
    player->setCreatorId(0);
    player->setSize(QSizeF(800, 450), true);
    player->setPosition(QPointF(100, 120));
    player->show();
    QSignalSpy modified(player, &BoardStandardObject::modified);
    auto *widget = player->getPlayerWidget();

    emit widget->enterMaxButtonClicked();
    QVERIFY(player->isMax());
    QCOMPARE(player->rect().size(), QSizeF(1920, 1080));
    // A window that fills the board must not be dragged away from its edges.
    QVERIFY(!(player->flags() & QGraphicsItem::ItemIsMovable));
    emit widget->leaveMaxButtonClicked();
    QVERIFY(!player->isMax());
    QCOMPARE(player->rect().size(), QSizeF(800, 450));
    QCOMPARE(player->pos(), QPointF(100, 120));
    // Both steps have to reach the room. The count has a lower bound because a step may report
    // size and position separately.
    QVERIFY(modified.count() >= 2);

    // Maximised by a record: nothing saved, so restoring gives the default size, centred.
    player->setMax(true);
    emit widget->leaveMaxButtonClicked();
    QCOMPARE(player->rect().size(), BoardPlayerMediaObject::kDefaultSize);
    // Gives (144, 81), the place that centres 1632 x 918 on a board of 1920 x 1080.
    QCOMPARE(player->pos(), QPointF((1920 - 1632) / 2.0, (1080 - 918) / 2.0));
}

// The limits apply to a selected object, which is one the user is dragging.
void tst_BoardMedia::draggedObjectStaysInView()
{
    auto *audio = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    audio->setSelected(true);
    QVERIFY(audio->isSelected());
    const QRectF own = audio->rect();
    audio->setPosition(QPointF(1900, 500));
    // 1900 would push the card over the right edge, so x is pulled back until its right side lies
    // at 1920. The y of 500 is within the board and stays.
    QCOMPARE(audio->pos(), QPointF(1920 - own.width(), 500));
    audio->setPosition(QPointF(-40, 2000));
    // Both axes are limited independently: -40 becomes 0 and 2000 becomes the last y at which the
    // card's lower side still lies on the board.
    QCOMPARE(audio->pos(), QPointF(0, 1080 - own.height()));
    // Not selected: placed where it is put (a record may place it anywhere).
    audio->setSelected(false);
    audio->setPosition(QPointF(1900, 500));
    QCOMPARE(audio->pos(), QPointF(1900, 500));
}

// A board that goes to the background pauses the local user's playing medium (which the
// others see as a pause) and resumes it when it comes back.
void tst_BoardMedia::backgroundBoardPausesOwnMedium()
{
    auto *audio = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    emit audio->getWidget()->playButtonClicked();
    BoardPlayerEngine *engine = layer()->getCurrentEngine();
    QVERIFY(engine->isPlaying());
    // Created after the start, so it counts only what the change to the background and back emits.
    QSignalSpy changed(audio, &BoardMediaObject::changed);
    scene()->squeeze();
    QVERIFY(!engine->isPlaying());
    QVERIFY(!audio->isPlaying());
    // One report for the pause and, further down, one more for the resume: a second one per step
    // would be written to the room for nothing.
    QCOMPARE(changed.count(), 1);
    scene()->unsqueeze();
    QVERIFY(engine->isPlaying());
    QVERIFY(audio->isPlaying());
    QCOMPARE(changed.count(), 2);
}

// Frames of three shapes with the rows of the snapshot where each colour must appear. The portrait
// row expects green alone: 480 x 640 scaled to a width of 512 is about 683 high, so some 197 rows
// are cut at each end, more than the 85 rows of a scaled band.
void tst_BoardMedia::snapshot_data()
{
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<QList<int>>("redRows");
    QTest::addColumn<QList<int>>("greenRows");
    QTest::addColumn<QList<int>>("blueRows");
    // 16:9 is scaled to 512 x 288 whole: the 108-row bands are 28.8 rows high.
    QTest::newRow("16:9") << bands(1920, 1080, 108) << QList<int>{5, 25} << QList<int>{40, 250}
                          << QList<int>{263, 283};
    // 4:3 is scaled to 512 x 384 and cropped to rows 48 to 335: its 80-row bands (64 rows
    // scaled) leave 16 rows each.
    QTest::newRow("4:3") << bands(640, 480, 80) << QList<int>{5, 12} << QList<int>{20, 270}
                         << QList<int>{276, 283};
    // Taller than 16:9: cropped the same way.
    QTest::newRow("portrait") << bands(480, 640, 80) << QList<int>{} << QList<int>{5, 283}
                              << QList<int>{};
}

// Checks the size, the crop and the rounded corners of the picture a video card is given.
void tst_BoardMedia::snapshot()
{
    QFETCH(QImage, frame);
    QFETCH(QList<int>, redRows);
    QFETCH(QList<int>, greenRows);
    QFETCH(QList<int>, blueRows);
    const QImage shot = BoardPlayerCapture::makeSnapshot(frame);
    QCOMPARE(shot.size(), QSize(512, 288));
    // Samples the centre column, away from the corners. The tolerance of 40 allows for blending
    // where the frame was scaled. A failing QVERIFY2 returns from this lambda only; the test is
    // marked as failed while the later checks still run.
    const auto check = [&](const QList<int> &rows, QRgb colour) {
        for (int row : rows) {
            const QColor seen = shot.pixelColor(256, row);
            QVERIFY2(qAbs(seen.red() - qRed(colour)) < 40 &&
                         qAbs(seen.green() - qGreen(colour)) < 40 &&
                         qAbs(seen.blue() - qBlue(colour)) < 40,
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(seen.name())));
        }
    };
    check(redRows, qRgb(255, 0, 0));
    check(greenRows, qRgb(0, 255, 0));
    check(blueRows, qRgb(0, 0, 255));
    // Rounded corners.
    QCOMPARE(qAlpha(shot.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(shot.pixel(511, 287)), 0);
    // The centre is opaque, so the clear corners come from the rounding and not from a picture
    // that is transparent altogether.
    QCOMPARE(qAlpha(shot.pixel(256, 144)), 255);
}

// Follows an engine without a board from its first settings to the choice between streaming and
// the cache.
void tst_BoardMedia::engineSettingsAndAudioCache()
{
    BoardPlayerEngine engine(nullptr);
    ScriptedMediaPlayer *player = playerOf(&engine);
    // Read right after construction, so the engine itself must set this limit, in milliseconds, on
    // each player it makes.
    QCOMPARE(player->interruptTimeout(), 2000);

    // Videos are never downloaded: they play from where they lie.
    engine.setFile(QStringLiteral("http://127.0.0.1:9/v/lesson.mp4"));
    // An empty cache path marks a medium that is played from its own address.
    QVERIFY(engine.getCachePath().isEmpty());
    QCOMPARE(player->source(), QStringLiteral("http://127.0.0.1:9/v/lesson.mp4"));

    // The suffix counts in lower case.
    const QString url = QStringLiteral("http://127.0.0.1:9/a/Lesson.MP3");
    // The hash is taken over the address exactly as given, capitals included; the lower case
    // matters only for recognising the suffix.
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(url.toLocal8Bit(), QCryptographicHash::Md5).toHex());
    // The path is compared as a string, so the double slash has to match the way the engine joins
    // folder and name.
    const QString cache = m_dir.filePath(QStringLiteral("Medias")) + "//" + md5 + ".media";
    engine.setFile(url);
    QCOMPARE(engine.getCachePath(), cache);
    QCOMPARE(player->source(), url); // streamed while it downloads
    // setFile() must have created the folder, since nothing in this test does and a download needs
    // it.
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("Medias"))).exists());

    QFile file(cache);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three bytes are enough: the file's existence makes the engine use it, and the scripted
    // player does not read it.
    file.write("ID3");
    file.close();
    BoardPlayerEngine second(nullptr);
    second.setFile(url);
    // A second engine for the same address finds the cache file at once and does not stream.
    QCOMPARE(playerOf(&second)->source(), cache);
    // Removed so that a later test using the same address starts without a cached copy.
    QVERIFY(QFile::remove(cache));
}

// Starts one medium after another and checks that the layer pauses the earlier one and keeps its
// engine for later.
void tst_BoardMedia::oneMediumPlaysAtATime()
{
    auto *a = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    auto *a2 = medium<BoardAudioMediaObject>(scene(), 102, 0, QStringLiteral("/b.mp3"));
    auto *b = medium<BoardAudioMediaObject>(scene(), 103, 0, QStringLiteral("/c.mp3"));
    Q_UNUSED(a2);

    emit a->getWidget()->playButtonClicked();
    BoardPlayerEngine *engineA = layer()->getEngine(101);
    QVERIFY(engineA);
    QCOMPARE(layer()->getCurrentEngine(), engineA);
    QVERIFY(engineA->isPlaying());
    QCOMPARE(playerOf(engineA)->source(), QStringLiteral("/a.mp3"));
    // The player speaks in milliseconds, the medium in whole seconds: 7000 becomes 7.
    playerOf(engineA)->scriptPosition(7000);
    QCOMPARE(a->getPos(), 7);

    emit b->getWidget()->playButtonClicked();
    BoardPlayerEngine *engineB = layer()->getEngine(103);
    QCOMPARE(layer()->getCurrentEngine(), engineB);
    QVERIFY(engineB->isPlaying());
    // Paused and not stopped, because a stopped player would have to open its source again and
    // would lose its place.
    QCOMPARE(playerOf(engineA)->state(), MediaPlayer::PausedState);
    QVERIFY(!a->isPlaying());
    QVERIFY(!static_cast<BoardAudioMediaWidget *>(a->getWidget())->getPlayButton()->isHidden());

    // A again: the same engine resumes where it was paused.
    playerOf(engineA)->calls.clear();
    emit a->getWidget()->playButtonClicked();
    QCOMPARE(layer()->getEngine(101), engineA);
    // Three media but two engines: the one that was never started has none.
    QCOMPARE(layer()->getEngineCount(), 2);
    // The single call lifts the pause. A load, play or seek in the list would mean that the medium
    // was opened anew.
    QCOMPARE(playerOf(engineA)->calls, QStringList{"pause:0"});
    QCOMPARE(playerOf(engineB)->state(), MediaPlayer::PausedState);
    QVERIFY(!b->isPlaying());
}

// A stream that runs dry is opened again without the room or the user seeing an end.
void tst_BoardMedia::stalledStreamReloads()
{
    auto *audio =
        medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("http://127.0.0.1:9/a.wav"));
    emit audio->getWidget()->playButtonClicked();
    BoardPlayerEngine *engine = layer()->getCurrentEngine();
    ScriptedMediaPlayer *player = playerOf(engine);
    QSignalSpy finished(engine, &BoardPlayerEngine::finished);
    player->scriptPosition(4000);
    // Forgets the calls of the normal start, so the list below shows the reload alone.
    player->calls.clear();
    player->scriptError(MediaPlayer::StalledError, QStringLiteral("no data for 2000 ms"),
                        MediaPlayer::StalledMedia);
    QCOMPARE(player->calls, (QStringList{"load", "play"}));
    QVERIFY(engine->isPlaying());
    // Had the engine reported finished, the medium would go to -1 and its owner's card would write
    // the end to the room; instead it stays at second 4 and playing.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(audio->getPos(), 4);
    QVERIFY(audio->isPlaying());
}

// Each row names an error and the text the card must then show. A store without partial reads has
// a text of its own, since the file itself may be in order.
void tst_BoardMedia::endAndError_data()
{
    QTest::addColumn<int>("error"); // MediaPlayer::NoError: the medium ends
    QTest::addColumn<QString>("tip");
    QTest::newRow("end of the medium") << int(MediaPlayer::NoError) << QString();
    QTest::newRow("error") << int(MediaPlayer::FormatError) << QStringLiteral("额，加载失败了~");
    QTest::newRow("store sends whole files only")
        << int(MediaPlayer::UnseekableError)
        << QStringLiteral("文件服务器不支持分段读取，无法播放");
}

// Shares its steps between a normal end and an error, because the two differ just in what the
// medium and the room learn.
void tst_BoardMedia::endAndError()
{
    QFETCH(int, error);
    QFETCH(QString, tip);
    auto *audio = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    emit audio->getWidget()->playButtonClicked();
    BoardPlayerEngine *engine = layer()->getCurrentEngine();
    ScriptedMediaPlayer *player = playerOf(engine);
    player->scriptPosition(3000);
    // Created after the position report, so a count of 1 can only come from the end itself.
    QSignalSpy modified(audio, &BoardStandardObject::modified);
    if (error != MediaPlayer::NoError) {
        // More than a filter: the test fails if this warning is not printed, so it must be
        // announced in the error rows alone.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Player\\] Error")));
        player->scriptError(error, QStringLiteral("cannot be played"));
    } else {
        player->scriptEnd();
    }
    QVERIFY(!engine->isRunning());
    // An error tells nobody that the medium finished; the card says why it stopped.
    const bool failed = error != MediaPlayer::NoError;
    // A normal end gives -1, not playing and one write to the room. An error leaves second 3,
    // still playing and no write, since others may be able to play the medium.
    QCOMPARE(audio->getPos(), failed ? 3 : -1);
    QCOMPARE(audio->isPlaying(), failed);
    QCOMPARE(modified.count(), failed ? 0 : 1);
    QCOMPARE(audio->isFailed(), failed);
    if (failed)
        QCOMPARE(static_cast<BoardAudioMediaWidget *>(audio->getWidget())->getTimeLabel()->text(),
                 tip);
}

// Covers the moment a finished download replaces the stream under a playing engine. Nobody outside
// may notice: no end is reported and the position stays at second 5.
void tst_BoardMedia::downloadSwapsInWithoutEnd()
{
    BoardPlayerEngine engine(nullptr);
    ScriptedMediaPlayer *player = playerOf(&engine);
    const QString url = QStringLiteral("http://127.0.0.1:9/a/song.mp3");
    engine.setFile(url);
    engine.play();
    player->scriptPosition(5000);
    QSignalSpy finished(&engine, &BoardPlayerEngine::finished);
    QSignalSpy positions(&engine, &BoardPlayerEngine::posChanged);

    // Plays the part of the temporary file the download has just completed, in the cache folder.
    const QString downloaded = m_dir.filePath(QStringLiteral("Medias/{download}"));
    QFile file(downloaded);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ID3");
    file.close();
    player->calls.clear();
    QVERIFY(
        QMetaObject::invokeMethod(&engine, "onDownloadFileSucceed", Q_ARG(QString, downloaded)));
    // Restarted on the cache file and put back at the same second.
    QCOMPARE(player->source(), engine.getCachePath());
    // The file was moved and not copied: it exists under the cache name and no longer under its
    // temporary one.
    QVERIFY(QFileInfo::exists(engine.getCachePath()));
    QVERIFY(!QFileInfo::exists(downloaded));
    QCOMPARE(player->calls,
             (QStringList{"setSource:" + engine.getCachePath(), "stop", "play", "seek:5000"}));
    // The "stop" and "play" above come from RestartingPlayer::play(), which finds a source other
    // than the opened one. The seek has to follow the start, because a restarted medium begins at
    // 0.
    QVERIFY(engine.isPlaying());
    QCOMPARE(engine.getPos(), 5);
    // The stop in the middle of the swap looks like an end to the player, but the engine must not
    // pass it on.
    QCOMPARE(finished.count(), 0);
    QVERIFY(QFile::remove(engine.getCachePath()));
}

// An engine compares its own id with the id the board is playing, and gives way when a position
// report finds them different.
void tst_BoardMedia::enginePausesForAnotherMedium()
{
    BoardPlayerEngine engine(nullptr);
    engine.setId(1);
    engine.setPlayingId(1);
    engine.setFile(QStringLiteral("/a.mp3"));
    engine.play();
    playerOf(&engine)->scriptPosition(1000);
    QVERIFY(engine.isPlaying());
    // A position report that arrives after the board started another medium.
    engine.setPlayingId(2);
    playerOf(&engine)->scriptPosition(2000);
    QVERIFY(!engine.isPlaying());
    // The late report is still taken over before the pause, so a later resume goes on from second
    // 2.
    QCOMPARE(engine.getPos(), 2);
}

// Somebody else's seek also means "play from here": the current engine, already stopped at its
// end, has to start again.
void tst_BoardMedia::seekOfTheCurrentMediumStartsIt()
{
    auto *audio =
        medium<BoardAudioMediaObject>(scene(), 101, kSomebodyElse, QStringLiteral("/a.mp3"));
    audio->setPlay(true);
    BoardPlayerEngine *engine = layer()->getCurrentEngine();
    ScriptedMediaPlayer *player = playerOf(engine);
    // Leaves an engine that is still the layer's current one but no longer running.
    player->scriptEnd();
    QVERIFY(!engine->isRunning());
    player->calls.clear();
    audio->setPos(42);
    QVERIFY(engine->isPlaying());
    // The player is stopped, so the start comes first and the seek to 42 s, 42000 ms, after it.
    QCOMPARE(player->calls.first(), QStringLiteral("play"));
    QVERIFY(player->calls.contains(QStringLiteral("seek:42000")));
}

// Removing a medium has to end its sound at once and leave the engines of the others as they were.
void tst_BoardMedia::destroyedMediumTakesItsEngine()
{
    auto *a = medium<BoardAudioMediaObject>(scene(), 101, 0, QStringLiteral("/a.mp3"));
    auto *b = medium<BoardAudioMediaObject>(scene(), 102, 0, QStringLiteral("/b.mp3"));
    emit b->getWidget()->playButtonClicked();
    // Leaves the second medium with a paused engine, so the test can tell "not touched" from
    // "resumed by mistake".
    emit b->getWidget()->pauseButtonClicked();
    emit a->getWidget()->playButtonClicked();
    QPointer<BoardPlayerEngine> engineA = layer()->getEngine(101);
    BoardPlayerEngine *engineB = layer()->getEngine(102);
    QPointer<ScriptedMediaPlayer> playerA = playerOf(engineA);
    a->remove();
    // No deferred deletes are run in between: the engine and its player must be gone when remove()
    // returns.
    QVERIFY(!engineA);
    QVERIFY(!playerA);
    // There is no fallback to the other medium; it stays paused until someone starts it.
    QVERIFY(!layer()->getCurrentEngine());
    QCOMPARE(layer()->getEngine(102), engineB);
    QCOMPARE(playerOf(engineB)->state(), MediaPlayer::PausedState);
    QVERIFY(!b->isPlaying());
}

// When a board becomes active, audio marked as playing is started after a pause, while a video of
// another user is not.
void tst_BoardMedia::activationStartsPlayingAudio()
{
    auto *video =
        medium<BoardVideoMediaObject>(scene(), 101, kSomebodyElse, QStringLiteral("/v.mp4"));
    auto *audio =
        medium<BoardAudioMediaObject>(scene(), 102, kSomebodyElse, QStringLiteral("/a.mp3"));
    // Marked playing as the room's snapshot leaves them, without a start.
    {
        // With its signals blocked an object changes its state without the layer hearing of it,
        // which leaves it marked as playing with no engine.
        const QSignalBlocker blockVideo(video);
        const QSignalBlocker blockAudio(audio);
        video->setPlay(true);
        audio->setPlay(true);
    }
    scene()->activate();
    QTest::qWait(500);
    // Half a second after the activation nothing may have started yet; the start must then come
    // within the next 2 s.
    QVERIFY(!layer()->getCurrentEngine());
    QTRY_VERIFY_WITH_TIMEOUT(layer()->getCurrentEngine(), 2000);
    QCOMPARE(layer()->getCurrentEngine()->getId(), 102);
    QVERIFY(layer()->getCurrentEngine()->isPlaying());
    QVERIFY(!layer()->getEngine(101));
}

// Follows the single player window through its life: opening, a second click, the end, a switch to
// another video and the start of another user's video.
void tst_BoardMedia::ownVideoOpensOnePlayerWindow()
{
    auto *video = medium<BoardVideoMediaObject>(scene(), 101, 0, QStringLiteral("/v.mp4"));
    video->setName(QStringLiteral("实验"));
    video->setTime(95);
    video->setLoop(true);
    // Name, duration, loop and position are set on the card first, since the window has to take
    // them over when it opens.
    video->setPos(12);
    emit video->getWidget()->playButtonClicked();
    BoardPlayerMediaObject *player = layer()->getPlayerObject();
    QVERIFY(player);
    QCOMPARE(player->getMediaId(), quint16(101));
    QCOMPARE(player->getPos(), 12);
    QCOMPARE(player->getTime(), 95);
    QVERIFY(player->isLooping());
    QVERIFY(player->isPlaying());
    QCOMPARE(player->getName(), QStringLiteral("实验"));
    QCOMPARE(player->getPath(), QStringLiteral("/v.mp4"));
    QCOMPARE(player->zValue(), 1000000.0);
    // The window comes up selected and far above the other objects in the stacking order, so its
    // controls can be used at once.
    QVERIFY(player->isSelected());
    QCOMPARE(player->rect().size(), BoardPlayerMediaObject::kDefaultSize);
    QCOMPARE(player->pos(), QPointF((1920 - 1632) / 2.0, (1080 - 918) / 2.0));
    QVERIFY(!video->isVisible());
    QCoreApplication::processEvents();

    // The engine's pictures go to the window; its end shows there, the video stays hidden.
    BoardPlayerEngine *engine = layer()->getCurrentEngine();
    // Comparing the sinks shows where pictures go without presenting one.
    QCOMPARE(playerOf(engine)->frameSink(), player->getRenderer()->getRenderer()->frameSink());
    emit video->getWidget()->playButtonClicked();
    // A second click on the card must reuse the window; another one would leave two windows for
    // one medium.
    QCOMPARE(layer()->getPlayerObject(), player);
    playerOf(engine)->scriptEnd();
    QCOMPARE(player->getPos(), -1);
    QVERIFY(!player->getPlayerWidget()->getReplayFrame()->isHidden());
    // The card counts as playing as long as its window is open, even after the end, and that is
    // what keeps it hidden.
    QVERIFY(video->isPlaying());
    QVERIFY(!video->isVisible());

    // Another video closes the window before its own opens; closing ends the engine and
    // shows the video again.
    auto *second = medium<BoardVideoMediaObject>(scene(), 102, 0, QStringLiteral("/w.mp4"));
    QPointer<BoardPlayerMediaObject> first = player;
    emit second->getWidget()->playButtonClicked();
    // The old window is deleted later and not inside the click, so its deletion must be run before
    // the pointer is checked.
    deleteLaterNow();
    QVERIFY(!first);
    QVERIFY(!layer()->getEngine(101));
    QVERIFY(!video->isPlaying());
    QVERIFY(video->isVisible());
    QVERIFY(layer()->getPlayerObject());
    QCOMPARE(layer()->getPlayerObject()->getMediaId(), quint16(102));

    // Somebody else's video started here closes ours and opens no window.
    auto *remote =
        medium<BoardVideoMediaObject>(scene(), 103, kSomebodyElse, QStringLiteral("/x.mp4"));
    remote->setPlay(true);
    deleteLaterNow();
    QVERIFY(!layer()->getPlayerObject());
    int windows = 0;
    // Looks through the whole scene, because getPlayerObject() being null would not reveal a
    // window the layer had merely forgotten. dynamic_cast is needed as QGraphicsItem is not a
    // QObject.
    for (QGraphicsItem *item : scene()->items())
        windows += dynamic_cast<BoardPlayerMediaObject *>(item) ? 1 : 0;
    QCOMPARE(windows, 0);
    QCOMPARE(layer()->getCurrentEngine(), layer()->getEngine(103));
}

// Checks that work left over for an object that no longer exists does no harm.
void tst_BoardMedia::lateSignalsAfterRemoval()
{
    // An object gone before the layer takes it up is never reached.
    auto *gone = new BoardAudioMediaObject(layer());
    // The delete comes before any events run, so the layer's pending take-up of this object must
    // lapse.
    delete gone;
    QCoreApplication::processEvents();
    QCOMPARE(layer()->getEngineCount(), 0);

    // A snapshot whose video was removed before its first picture arrived.
    auto *video = medium<BoardVideoMediaObject>(scene(), 101, 0, QStringLiteral("/v.mp4"));
    QVERIFY(!g_players.isEmpty());
    // Creating an own video makes a player for its snapshot without any click; it is the latest in
    // the list.
    QPointer<ScriptedMediaPlayer> snapshotPlayer = g_players.last();
    QVERIFY(snapshotPlayer->frameSink());
    video->remove();
    deleteLaterNow();
    // Without a logged-in user the picture cannot be saved: the capture waits on.
    snapshotPlayer->frameSink()->presentFrame(bands(320, 180, 40));
    QCoreApplication::processEvents();
    // The capture lives on after its video: the player is still there although the card was
    // deleted above.
    QVERIFY(snapshotPlayer);
}

void tst_BoardMedia::startedBeforeTheLayerTookItUp_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("live: starts at once") << true;
    QTest::newRow("snapshot: waits for the activation") << false;
}

// A start record right behind the record that created the object is applied before the
// layer listens to the object.
void tst_BoardMedia::startedBeforeTheLayerTookItUp()
{
    QFETCH(bool, live);
    // False stands for a room whose stored records are still being applied.
    BoardEventHandler::setSynchronizationFinished(live);
    // Built by hand: medium() would run the events, and the layer would be listening before the
    // start below.
    auto *audio = new BoardAudioMediaObject(layer());
    audio->setObjectId(101);
    audio->setCreatorId(kSomebodyElse);
    audio->setPath(QStringLiteral("/a.mp3"));
    scene()->addElement(audio);
    audio->setPlay(true);
    // Set back before the events run, so the result can only depend on the flag's value while the
    // records were applied. It also restores the global flag for the tests that follow.
    BoardEventHandler::setSynchronizationFinished(true);
    QCoreApplication::processEvents();
    QCOMPARE(layer()->getCurrentEngine() != nullptr, live);
    if (live)
        QVERIFY(layer()->getCurrentEngine()->isPlaying());
}

void tst_BoardMedia::realClipThroughEngineAndRenderer()
{
    // The engine made below gets the real player.
    MediaPlayer::setMaker({});
    auto *player = new BoardPlayerMediaObject(layer());
    player->setCreatorId(0);
    player->setSize(QSizeF(640, 360), true);
    player->show();
    // A local engine is destroyed at the end of the test, before cleanup() takes down the board
    // that holds its renderer.
    BoardPlayerEngine engine(nullptr);
    // The spies are in place before play(), so the duration and the end cannot be missed.
    QSignalSpy time(&engine, &BoardPlayerEngine::timeChanged);
    QSignalSpy finished(&engine, &BoardPlayerEngine::finished);
    engine.setFile(QStringLiteral(LS_TEST_CLIP));
    engine.setRenderer(player->getRenderer());
    engine.play();
    // The engine already has its player by now. Going back here, before the first check that can
    // return early, keeps the real player out of later tests.
    installScriptedPlayers();
    MediaFrameSink *sink = player->getRenderer()->getRenderer()->frameSink();
    // Decoding a real clip is work for the processor, slow on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 40000 * Test::kInstrumentedSlowdown);
    QVERIFY(!time.isEmpty());
    QCOMPARE(time.last().at(0).toInt(), 1);
    QVERIFY(sink->hasFrame());
    // The clip is 4:3, 320 x 240. The sink keeps that size; fitting it into the wider window is
    // left to the renderer.
    QCOMPARE(sink->lastFrame().size(), QSize(320, 240));
    // The 16:9 renderer inside a 640 x 360 window.
    QCOMPARE(player->getRenderer()->getRenderer()->size(), QSizeF(640, 360));
    // At the end the engine itself goes back to 0; the -1 seen in other tests is the medium's mark
    // for finished.
    QCOMPARE(engine.getPos(), 0);
}

// Pairs two kinds of damage with different tools: a file that is noise throughout, and one whose
// container is intact but whose contents are not. The tools matter because the buttons are clicked
// through the view, which treats a click according to the tool.
void tst_BoardMedia::clipThatCannotPlay_data()
{
    QTest::addColumn<bool>("overwritten");
    QTest::addColumn<int>("tool");
    QTest::newRow("no medium, pen") << false << int(BoardActionPen);
    QTest::newRow("pictures and sound overwritten, pen") << true << int(BoardActionPen);
    QTest::newRow("no medium, selection") << false << int(BoardActionSelect);
    QTest::newRow("pictures and sound overwritten, eraser") << true << int(BoardActionEraser);
    QTest::newRow("no medium, arrow") << false << int(BoardActionNone);
}

// A clip the player cannot play: its window says so and offers its reload and close
// whatever tool is chosen; a reload plays the good file put in its place.
void tst_BoardMedia::clipThatCannotPlay()
{
    QFETCH(bool, overwritten);
    QFETCH(int, tool);
    MediaPlayer::setMaker({});
    // A failed check returns from the middle of the test; the guard puts the scripted maker back
    // on each way out.
    const auto scripted = qScopeGuard([] { installScriptedPlayers(); });

    QFile good(QStringLiteral(LS_TEST_CLIP));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray clip = good.readAll();
    QByteArray broken;
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    QRandomGenerator random(91);
    if (overwritten) {
        // The container stays; every byte of its pictures and sound is noise.
        const int data = clip.indexOf("mdat");
        QVERIFY(data > 0);
        broken = clip;
        // indexOf() gives the place of the tag's first letter; + 4 steps over "mdat" itself and
        // leaves the tag readable.
        for (int i = data + 4; i < broken.size(); ++i)
            broken[i] = char(random.bounded(256));
    } else {
        broken.resize(1024 * 1024);
        for (char &byte : broken)
            byte = char(random.bounded(256));
    }
    // A folder for each row, because the temporary directory is shared and rows must not meet each
    // other's clip.
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/clip.mp4");
    // Reports a short write as failure. The file is closed as the lambda returns, so the player
    // then finds the complete contents.
    const auto write = [&path](const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    };
    QVERIFY(write(broken));

    m_view->setAction(static_cast<BoardAction>(tool));
    auto *video = medium<BoardVideoMediaObject>(scene(), 101, 0, path);
    video->setName(QStringLiteral("clip.mp4"));
    // Each opening announces one error warning, so it has to be used once for each failure that is
    // expected.
    const auto open = [&]() -> BoardPlayerMediaObject * {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^\\[Board\\]\\[Player\\] Error: \\w+Error \\d+ \\| \\S")));
        emit video->getWidget()->playButtonClicked();
        BoardPlayerMediaObject *player = layer()->getPlayerObject();
        if (!player)
            return nullptr;
        // Hides the controls before the failure arrives; the later check that the widget is
        // visible then proves that the failure brings them back.
        player->getPlayerWidget()->hide();
        QCoreApplication::processEvents();
        return player;
    };
    // A click where a person would click: through the board's viewport.
    const auto click = [this](QWidget *button) {
        // The button lives in a widget embedded in the scene, so its centre is mapped from button
        // to window, from there through the proxy to the scene, and then to the view.
        auto *proxy = static_cast<QGraphicsProxyWidget *>(button->window()->graphicsProxyWidget());
        const QPointF inProxy = button->mapTo(button->window(), button->rect().center());
        const QPoint at = m_view->mapFromScene(proxy->mapToScene(inProxy));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    };
    const auto closeButtonOf = [](BoardPlayerMediaObject *player) {
        return player->getPlayerWidget()->getCloseButton();
    };
    const auto reloadButtonOf = [](BoardPlayerMediaObject *player) {
        return player->getPlayerWidget()->getLoadFailPanel()->findChild<QPushButton *>();
    };

    // A QPointer, because closing the window deletes the object and the test has to see that.
    QPointer<BoardPlayerMediaObject> player = open();
    QVERIFY(player);
    BoardPlayerMediaWidget *widget = player->getPlayerWidget();
    const int wait = 10000 * Test::kInstrumentedSlowdown;
    QTRY_VERIFY_WITH_TIMEOUT(widget->getLoadFailPanel() && widget->getLoadFailPanel()->isVisible(),
                             wait);
    QVERIFY(widget->isVisible());
    QVERIFY(player->isFailed());
    // The engine that would have taken the video's picture is gone; the player's stays.
    QTRY_COMPARE_WITH_TIMEOUT(layer()->findChildren<BoardPlayerEngine *>().size(), 1, wait);
    // The room still sees the video playing: the failure is this player's.
    QVERIFY(video->isPlaying());
    QVERIFY(closeButtonOf(player)->isVisible());
    QVERIFY(reloadButtonOf(player)->isVisible());
    QTest::qWait(50);
    // The picture is named after the row, with each run of other characters replaced by a dash, so
    // the rows do not overwrite each other's.
    const QImage shot = m_view->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(shot.save(
        QStringLiteral(LS_GRAB_DIR "/board-media-failed-%1.png")
            .arg(QString::fromLatin1(QTest::currentDataTag())
                     .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")))));

    // ✕ closes the window; the video is back on the board.
    click(closeButtonOf(player));
    deleteLaterNow();
    QVERIFY(!player);
    QVERIFY(video->isVisible());

    // Again, and a reload once the good clip lies where the broken one was.
    player = open();
    QVERIFY(player);
    // Fetched again, since the previous widget went with the closed window.
    widget = player->getPlayerWidget();
    QTRY_VERIFY_WITH_TIMEOUT(widget->getLoadFailPanel() && widget->getLoadFailPanel()->isVisible(),
                             wait);
    // The good clip goes to the very same path, so the reload has to read the file anew to
    // succeed.
    QVERIFY(write(clip));
    MediaFrameSink *sink = player->getRenderer()->getRenderer()->frameSink();
    click(reloadButtonOf(player));
    // The panel leaves with the click itself and not with the first picture, so the user sees that
    // the reload was taken.
    QVERIFY(!widget->getLoadFailPanel()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(sink->hasFrame(), wait);
    QCOMPARE(sink->lastFrame().size(), QSize(320, 240));
    QVERIFY(!player->isFailed());
    QVERIFY(!widget->getLoadFailPanel()->isVisible());
    // The duration of the good clip, 1 s, reaches the window after the reload.
    QTRY_COMPARE_WITH_TIMEOUT(player->getTime(), 1, wait);
}

// A clip the player cannot open says so as soon as the player has failed, without a click:
// the video's picture shows the failure and a reload where its play button was. The reload
// opens the player window, which fails too and shows its own panel, with no frame of the
// hidden video drawn over it.
void tst_BoardMedia::damagedClipShowsItsFailureAtOnce()
{
    MediaPlayer::setMaker({});
    const auto scripted = qScopeGuard([] { installScriptedPlayers(); });
    QByteArray noise(512 * 1024, '\0');
    // A fixed seed again, so the same bytes are tried each time.
    QRandomGenerator random(7);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    const QString path = m_dir.filePath(QStringLiteral("damaged.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(noise) == noise.size());
    // Closing writes out what is still buffered before a player opens the file.
    file.close();
    const QRegularExpression playerError(
        QStringLiteral("^\\[Board\\]\\[Player\\] Error: \\w+Error \\d+ \\| \\S"));
    const int wait = 10000 * Test::kInstrumentedSlowdown;
    const auto grab = [this](const char *name) {
        QTest::qWait(50);
        QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
        return m_view->grab().toImage().save(
            QStringLiteral(LS_GRAB_DIR "/%1.png").arg(QLatin1String(name)));
    };

    m_view->setAction(BoardActionSelect);
    // Announced before the medium is made: the layer opens the clip while medium() runs the
    // events.
    QTest::ignoreMessage(QtWarningMsg, playerError);
    auto *video = medium<BoardVideoMediaObject>(scene(), 101, 0, path);
    video->setName(QStringLiteral("damaged.mp4"));
    // Qualified because setPos() of a media object means the playback position, and it hides the
    // one that places the item.
    video->QGraphicsItem::setPos(QPointF(700, 400));
    auto *widget = static_cast<BoardVideoMediaWidget *>(video->getWidget());
    QTRY_VERIFY_WITH_TIMEOUT(video->isFailed(), wait);
    QFrame *panel = widget->getFailPanel();
    QVERIFY(panel && panel->isVisible());
    // The reload takes the place of the play button, so the two must not be shown together.
    QVERIFY(widget->getPlayButton()->isHidden());
    auto *reload = panel->findChild<QPushButton *>();
    QVERIFY(reload && reload->isVisible());
    // The room still knows the video as it was: the failure is this player's.
    QVERIFY(!video->isPlaying());

    // Chosen, the video has its frame round the panel, as any board object has.
    const QPoint onVideo =
        m_view->mapFromScene(video->mapToScene(video->rect().topLeft() + QPointF(20, 20)));
    // Clicked near the card's corner, 20 pixels in from each side, to choose the video without
    // pressing its reload.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, onVideo);
    QVERIFY(video->isSelected());
    BoardBoundingBox *frame = video->getBoundingBox();
    QVERIFY(frame && frame->isVisible());
    QVERIFY(grab("board-media-video-failed"));

    // A reload where a person would press it plays the clip; it fails again in its window.
    QTest::ignoreMessage(QtWarningMsg, playerError);
    // Goes from the button through its proxy to the view as a real click would, so the panel must
    // accept the mouse on the board itself.
    auto *proxy = static_cast<QGraphicsProxyWidget *>(reload->window()->graphicsProxyWidget());
    const QPointF inProxy = reload->mapTo(reload->window(), reload->rect().center());
    const QPoint at = m_view->mapFromScene(proxy->mapToScene(inProxy));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(video->isPlaying());
    // The new attempt clears the card's old failure; the next one is shown by the window.
    QVERIFY(!video->isFailed());
    QPointer<BoardPlayerMediaObject> player = layer()->getPlayerObject();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->getPlayerWidget()->getLoadFailPanel() &&
                                 player->getPlayerWidget()->getLoadFailPanel()->isVisible(),
                             wait);
    // The video is hidden behind its window, and so is its frame: nothing lies on the panel.
    QVERIFY(!video->isVisible());
    // The frame belongs to the selected video but is drawn separately, so it has to be hidden
    // along with it.
    QVERIFY(!frame->isVisible());
    QVERIFY(grab("board-media-player-failed"));
}

// A board holding a played mp4, a broken mp4, a played mp3 and a clip whose pipeline does not
// answer (its file is a pipe whose writer went quiet) is left and shown again ten times, the
// media coming back as the room's records bring them: leaving never waits on a pipeline.
void tst_BoardMedia::leavingNeverWaitsOnAPipeline()
{
    MediaPlayer::setMaker({});
    static QTemporaryDir pipes; // the pipeline holds its pipe until the program ends
    const QString stuck = pipes.filePath(QStringLiteral("stuck.mp4"));
    QCOMPARE(::mkfifo(QFile::encodeName(stuck).constData(), 0600), 0);
    // Opening for reading and writing does not wait for a reader. The descriptor also keeps a
    // writer on the pipe, so a reader that has used up the data waits for more instead of meeting
    // the end of the file.
    const int writer = ::open(QFile::encodeName(stuck).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(writer >= 0);
    QFile clip(QStringLiteral(LS_TEST_CLIP));
    QVERIFY(clip.open(QIODevice::ReadOnly));
    // A real beginning of a clip, so the pipeline starts on it as on any mp4 and comes to rest
    // while waiting for the rest. The piece is small enough for the pipe's buffer, so the write
    // below returns without a reader.
    const QByteArray start = clip.read(8192);
    QCOMPARE(::write(writer, start.constData(), size_t(start.size())), ssize_t(start.size()));
    const QString broken = m_dir.filePath(QStringLiteral("broken.mp4"));
    QFile noise(broken);
    QVERIFY(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(64 * 1024, '\x5a'));
    noise.close();

    for (int round = 0; round < 10; ++round) {
        // In the first round this replaces the board that init() made; later rounds start with
        // none, since each one drops its board.
        m_view = board();
        QVERIFY(m_view);
        auto *video = medium<BoardVideoMediaObject>(scene(), 101, 0, QStringLiteral(LS_TEST_CLIP));
        auto *damaged = medium<BoardVideoMediaObject>(scene(), 102, 0, broken);
        auto *song = medium<BoardAudioMediaObject>(scene(), 103, 0, QStringLiteral(LS_TEST_SONG));
        auto *silent = medium<BoardVideoMediaObject>(scene(), 104, 0, stuck);
        // The first round is a first visit; the later ones repeat what the records do on coming
        // back, with position and playing state set before the activation.
        if (round > 0) {
            // Entered again: the song was playing, at its second second.
            song->setPos(1);
            song->setPlay(true);
            layer()->activate();
        }
        emit silent->getWidget()->playButtonClicked();
        emit video->getWidget()->playButtonClicked();
        // The wait grows from 0 to 900 ms over the rounds, so the board is left with its pipelines
        // at different stages of starting.
        QTest::qWait(100 * round);
        emit damaged->getWidget()->playButtonClicked();
        emit song->getWidget()->playButtonClicked();
        QTest::qWait(300);

        // Times both the destruction of the board and the deferred deletes, since a wait for a
        // pipeline could hide in either.
        QElapsedTimer leaving;
        leaving.start();
        m_view.reset();
        deleteLaterNow();
        QVERIFY2(leaving.elapsed() < 1000 * Test::kInstrumentedSlowdown,
                 qPrintable(QStringLiteral("round %1: %2 ms").arg(round).arg(leaving.elapsed())));
    }
    m_view = board(); // for cleanup()
}

// Lets the test be created from outside, where the class itself cannot be named because it is
// defined in a source file. The caller owns the object. The moc output is included below for the
// same reason.
QObject *createBoardMediaTest()
{
    return new tst_BoardMedia;
}

#include "tst_boardmedia.moc"
