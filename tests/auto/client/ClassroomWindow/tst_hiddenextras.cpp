// The credits window and the jump game, with scripted players in place of the real one and a
// seeded generator for the game's draws; the windows as drawn under X land in widget-grabs/.

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/OurVeltro.h"
#include "ClassroomWindow/SuperSwineMan.h"
#include "ClassroomWindow/SuperSwineManResult.h"

#include "Base/InstallSettings.h"
#include "Base/Locale.h"
#include "GlobalConfig.h"
#include "ScriptedMediaPlayer.h"
#include "SkinTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

using namespace LS;
using LS::Test::ScriptedMediaPlayer;

namespace {

// Upper limit for the polling waits. They return as soon as their condition holds, so the full
// time is spent only when a test is about to fail.
constexpr int kWaitMs = 5000;

// Every player made, and every state change of any of them as "<file name>:<state>"; the
// record outlives the players.
struct PlayerLog
{
    // Entries are never taken out: a deleted player leaves a null pointer behind, so each use has
    // to test for null. Unlike `states`, the list is not cleared between tests.
    QList<QPointer<ScriptedMediaPlayer>> players;
    QStringList states;

    // Newest player whose source ends in `fileName`, or null. The search runs backwards because
    // players of earlier tests or of a game still waiting to be deleted may be in the list too.
    // Matching the end of the source covers file paths and qrc: addresses alike.
    ScriptedMediaPlayer *find(const QString &fileName) const
    {
        for (int i = players.size() - 1; i >= 0; --i) {
            if (players.at(i) && players.at(i)->source().endsWith(fileName))
                return players.at(i);
        }
        return nullptr;
    }
};

PlayerLog &playerLog()
{
    static PlayerLog log;
    return log;
}

QString namesText()
{
    return Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_NAMES_LINE"));
}

// Labels in the order they were added to the frame, which the tests rely on when they compare
// position n with the n-th expected name. Without the frame the list is empty.
QList<QLabel *> shownNames(const OurVeltro *credits)
{
    const QFrame *frame = credits->findChild<QFrame *>(QStringLiteral("OurVeltroList"));
    return frame ? frame->findChildren<QLabel *>(QStringLiteral("OurVeltroName"))
                 : QList<QLabel *>();
}

// Gives -1 for a widget without an opacity effect. No real opacity has that value, so a missing
// effect fails a comparison with 0.0 or 1.0 instead of passing for one of them.
qreal opacityOf(const QWidget *widget)
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect ? effect->opacity() : -1;
}

QImage pictureOf(const QString &name, int width, int height)
{
    return QPixmap(QStringLiteral(":/Image/OurVeltro/") + name)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .toImage();
}

// Compares pixel by pixel, so pictureOf has to scale to the runner's size in the same way as the
// game does; smooth scaling on one side alone would make equal pictures differ.
bool runnerShows(const SuperSwineMan *game, const QString &name)
{
    return game->runner()->pixmap(Qt::ReturnByValue).toImage() == pictureOf(name, 90, 72);
}

// Widths of the four obstacle pictures, in the order the game draws them.
const int kBaffleWidths[] = {60, 48, 47, 83};

// Makes the game add an obstacle whose x is `x`: the next two draws of `generator` (picture,
// then gap) are read ahead from a copy, and generateBaffle is given the start that lands there.
int placeBaffle(SuperSwineMan *game, QRandomGenerator *generator, int x)
{
    // A copy yields the same numbers as the original and leaves it unadvanced, so the game draws
    // these very values afterwards. Both draws must keep the game's order and bounds: leaving out
    // the picture draw would turn it into the gap.
    QRandomGenerator ahead = *generator;
    ahead.bounded(0, 4);
    const int gap = ahead.bounded(600, 1300);
    // The game adds its width and the gap to the start it is given, so both are taken off here.
    // With a width of 1000, a gap of 700 and x = 300 the start is -1400, and -1400 + 1000 + 700 is
    // 300 again.
    game->generateBaffle(x - gap - game->width());
    // The new obstacle is the last in the list. The index holds only until an obstacle before it
    // is removed.
    return game->baffles().size() - 1;
}

// Has to be called before placeBaffle: it reads the next draw without using it up, and after
// placeBaffle the next draw belongs to a later obstacle.
int predictedBaffleWidth(const QRandomGenerator &generator)
{
    QRandomGenerator ahead = generator;
    return kBaffleWidths[ahead.bounded(0, 4)];
}

// Reads the best score from the settings file and not through GlobalConfig, so a value held only
// in memory does not count. -1 means that nothing is stored, which keeps it apart from a stored 0.
int storedBest()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                         QStringLiteral("/userdata.ini");
    return QSettings(path, QSettings::IniFormat)
        .value(QStringLiteral("HIGHEST_SUPER_SWINE/HIGHEST_SUPER_SWINE"), -1)
        .toInt();
}

using LS::Test::drawnWithRealGlyphs;

// The label shows all of its text inside `frame`.
bool shownWhole(const QLabel *label, const QWidget *frame)
{
    // The label's rectangle in the coordinates of `frame`, which must be one of its ancestors. The
    // size hint is the room the text needs, so a smaller label would cut it off.
    const QRect area(label->mapTo(frame, QPoint(0, 0)), label->size());
    return label->isVisible() && label->width() >= label->sizeHint().width() &&
           label->height() >= label->sizeHint().height() && frame->rect().contains(area);
}

// QVERIFY returns from this function only: when saving fails the test is marked as failed, but its
// remaining lines still run.
void save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// Copies the window's area out of a picture of the whole screen, so anything lying above the
// window is in it too. The area is used as pixel coordinates, which fits a primary screen that
// starts at 0,0 and has a scale of 1.
QImage grabScreen(const QWidget *window)
{
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
}

} // namespace

// Credits are made as children of m_host and games as children of the classroom, so cleanup can
// find and delete whatever a test leaves behind, even one that stopped at a failed check. Players
// are reached through playerLog(), and the game's draws come from m_generator, which a test may
// read ahead to know where an obstacle will land.
class tst_HiddenExtras : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void creditsNamesFadeInOneByOne();
    void creditsClosingStopsMusic();
    void creditsWithoutNames();
    void relaxOpensOneGame();
    void speed_data();
    void speed();
    void collision_data();
    void collision();
    void scoreAndBestScore();
    void hintAndJump();
    void resultPanel();
    void picturesUnderX();

private:
    ClassroomWindow *makeClassroom();

    // Takes the place of the Resources folder; the tests compare the paths built from it.
    QTemporaryDir m_resources;
    // Owned here, while the game is given a bare pointer. It therefore has to be replaced between
    // games and withdrawn before this object goes.
    QScopedPointer<QRandomGenerator> m_generator;
    // Turns null if the classroom is deleted elsewhere, so the delete in cleanup is right in
    // either case.
    QPointer<ClassroomWindow> m_classroom;
    QWidget m_host;
};

void tst_HiddenExtras::initTestCase()
{
    // A separate run with this variable set tries the credits without names. The tests that need
    // names skip themselves then, and creditsWithoutNames skips itself in the normal run.
    if (qEnvironmentVariableIsSet("LS_TEST_EMPTY_NAMES")) {
        // The table keeps the first text of a key: this one comes before the client's own.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text is two blanks, which is empty once trimmed; that is what the tests look at to
        // decide whether to skip.
        file.write("IDS_NAMES_LINE\t\"  \"\n");
        // Closed before Init so that the text is really in the file. The file is gone at the end
        // of this block, when `dir` removes its folder.
        file.close();
        Locale::GetInstance()->Init(path);
    }
    LS::Test::applySkin();
    QVERIFY(m_resources.isValid());
    InstallSettings::SetResourcesDir(m_resources.path());
    // Has to be set before the first window is made, or that window would get a real player. The
    // file name is looked up at each state change, because the source is not yet known when the
    // player is made. A source ending in /Assets/Sound/background2.mp3 that starts to play is
    // recorded as "background2.mp3:1", and stopping gives ":0".
    MediaPlayer::setMaker([](QObject *parent) {
        auto *player = new ScriptedMediaPlayer(parent);
        playerLog().players << player;
        QObject::connect(player, &MediaPlayer::stateChanged, [player](int state) {
            playerLog().states
                << QStringLiteral("%1:%2").arg(QFileInfo(player->source()).fileName()).arg(state);
        });
        return player;
    });
    m_host.resize(1200, 800);
    m_host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_host));
}

void tst_HiddenExtras::cleanupTestCase()
{
    // Both settings are static and would outlast this object, while the generator is deleted with
    // it.
    SuperSwineMan::setRandomGenerator(nullptr);
    MediaPlayer::setMaker({});
}

void tst_HiddenExtras::init()
{
    // A new generator with the same seed for each test and each data row, so the draws do not
    // depend on which tests ran before. The reset deletes the old generator, so the new pointer is
    // handed over right after it.
    m_generator.reset(new QRandomGenerator(61));
    SuperSwineMan::setRandomGenerator(m_generator.data());
    playerLog().states.clear();
}

void tst_HiddenExtras::cleanup()
{
    // Deletes the games inside the classroom with it. Deleting a null pointer does nothing, so
    // tests without a classroom need no special case.
    delete m_classroom.data();
    qDeleteAll(m_host.findChildren<OurVeltro *>());
}

// Keeps one classroom for cleanup to delete; a second call within the same test would leave the
// first one undeleted. The size matters to relaxOpensOneGame, which checks where the game is
// centred.
ClassroomWindow *tst_HiddenExtras::makeClassroom()
{
    m_classroom = new ClassroomWindow;
    m_classroom->resize(1280, 800);
    return m_classroom;
}

void tst_HiddenExtras::creditsNamesFadeInOneByOne()
{
    if (namesText().trimmed().isEmpty())
        QSKIP("run without names");
    const QStringList expected = namesText().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(expected.size(), 48);

    auto *credits = new OurVeltro(&m_host);
    QElapsedTimer clock;
    clock.start();
    credits->show();
    // The first name at once, fading in from nothing.
    QList<QLabel *> names = shownNames(credits);
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.first()->text(), expected.first());
    // Nothing has run the event loop since show(), so the fade cannot have moved yet.
    QCOMPARE(opacityOf(names.first()), 0.0);

    // Then one every 500 ms, each once the one before is fully shown, fading in from nothing
    // (a loaded machine may show them later, never sooner).
    qint64 previous = 0;
    for (int count = 2; count <= 4; ++count) {
        QTRY_COMPARE_WITH_TIMEOUT(shownNames(credits).size(), count, 5000);
        const qint64 at = clock.elapsed();
        // The limit is below 500 because polling may notice a name late, which shortens the next
        // measured gap: one seen 50 ms late and the next seen at once are 450 ms apart.
        QVERIFY2(at - previous >= 430,
                 qPrintable(QStringLiteral("name %1 %2 ms after the one before")
                                .arg(count)
                                .arg(at - previous)));
        previous = at;
        names = shownNames(credits);
        QCOMPARE(names.at(count - 1)->text(), expected.at(count - 1));
        // Positions count from 0: with `count` at 2, the new name is at 1 and the one before it at
        // 0.
        QCOMPARE(opacityOf(names.at(count - 2)), 1.0);
        // By the time polling sees the new label its fade may be some steps in, so the start value
        // is checked and not the present opacity.
        const auto *fade = names.at(count - 1)->findChild<QPropertyAnimation *>();
        if (fade)
            QCOMPARE(fade->startValue().toReal(), 0.0);
        else
            QCOMPARE(opacityOf(names.at(count - 1)), 1.0); // its fade already ran
    }

    // The music loops from the bundle's Resources.
    ScriptedMediaPlayer *music = playerLog().find(QStringLiteral("background2.mp3"));
    QVERIFY(music);
    QCOMPARE(music->source(), m_resources.path() + QStringLiteral("/Assets/Sound/background2.mp3"));
    QCOMPARE(music->loopCount(), -1);
    QCOMPARE(music->state(), MediaPlayer::PlayingState);
}

void tst_HiddenExtras::creditsClosingStopsMusic()
{
    QPointer<OurVeltro> credits = new OurVeltro(&m_host);
    credits->show();
    QCOMPARE(playerLog().states, QStringList{QStringLiteral("background2.mp3:1")});
    // A second show does not start a second sequence of names.
    credits->hide();
    credits->show();
    QCOMPARE(shownNames(credits).size(), namesText().trimmed().isEmpty() ? 0 : 1);

    // Deletion follows through the event loop, hence the wait. The record is compared as a whole,
    // so it also shows that hiding and showing again neither stopped nor restarted the music.
    credits->close();
    QTRY_VERIFY_WITH_TIMEOUT(credits.isNull(), kWaitMs);
    QCOMPARE(playerLog().states, (QStringList{QStringLiteral("background2.mp3:1"),
                                              QStringLiteral("background2.mp3:0")}));
}

void tst_HiddenExtras::creditsWithoutNames()
{
    if (!namesText().trimmed().isEmpty())
        QSKIP("runs alone, with an empty names text (tst_hiddenextras_emptynames)");
    auto *credits = new OurVeltro(&m_host);
    credits->show();
    QVERIFY(QTest::qWaitForWindowExposed(credits));
    // Longer than the 500 ms between names, so a name that came with the second step would be seen
    // too.
    QTest::qWait(700);
    QVERIFY(shownNames(credits).isEmpty());
    QVERIFY(credits->isVisible());
    QCOMPARE(playerLog().find(QStringLiteral("background2.mp3"))->state(),
             MediaPlayer::PlayingState);
}

void tst_HiddenExtras::relaxOpensOneGame()
{
    ClassroomWindow *classroom = makeClassroom();
    // Shown first, because a child of a hidden window never counts as visible.
    classroom->show();
    // Called twice with no event loop in between: the second call has to find the game of the
    // first.
    classroom->haveARelax();
    classroom->haveARelax();
    QList<SuperSwineMan *> games = classroom->findChildren<SuperSwineMan *>();
    QCOMPARE(games.size(), 1);
    QPointer<SuperSwineMan> game = games.first();
    // A frame inside the classroom, centred, running, with its music.
    QCOMPARE(game->parentWidget(), classroom);
    QVERIFY(!game->isWindow());
    // Centred in 1280 x 800: (1280 - 1000) / 2 = 140 and (800 - 700) / 2 = 50.
    QCOMPARE(game->geometry(), QRect(140, 50, 1000, 700));
    QVERIFY(game->isVisible());
    QVERIFY(!game->isGameOver());
    ScriptedMediaPlayer *music = playerLog().find(QStringLiteral("background.mp3"));
    QVERIFY(music);
    QCOMPARE(music->source(), m_resources.path() + QStringLiteral("/Assets/Sound/background.mp3"));
    QCOMPARE(music->loopCount(), -1);
    QCOMPARE(music->state(), MediaPlayer::PlayingState);
    QCOMPARE(playerLog().find(QStringLiteral("jump.wav"))->source(),
             QStringLiteral("qrc:/sound/jump.wav"));

    // Its close button ends it with its music; the next call opens a new one at once.
    game->findChild<QPushButton *>(QStringLiteral("SuperSwineManClose"))->click();
    QVERIFY(game->isHidden());
    // The closed game is hidden but not yet deleted here, so haveARelax must not take it for an
    // open one. Only after the wait below can the games be counted, as until then both are
    // children of the classroom.
    classroom->haveARelax();
    QTRY_VERIFY_WITH_TIMEOUT(game.isNull(), kWaitMs);
    QVERIFY(playerLog().states.contains(QStringLiteral("background.mp3:0")));
    games = classroom->findChildren<SuperSwineMan *>();
    QCOMPARE(games.size(), 1);
    QVERIFY(games.first()->isVisible());
}

// The speed is 14 plus one for each full 4000 ms: 3999 ms still gives 14, one minute 14 + 15 = 29
// and ten minutes 14 + 150 = 164, so it is not capped within that time. The rows just before 4 s
// and 8 s catch rounding up.
void tst_HiddenExtras::speed_data()
{
    QTest::addColumn<qint64>("runMs");
    QTest::addColumn<int>("speed");
    QTest::newRow("start") << qint64(0) << 14;
    QTest::newRow("3.999 s") << qint64(3999) << 14;
    QTest::newRow("4 s") << qint64(4000) << 15;
    QTest::newRow("7.999 s") << qint64(7999) << 15;
    QTest::newRow("8 s") << qint64(8000) << 16;
    QTest::newRow("1 min") << qint64(60000) << 29;
    QTest::newRow("10 min") << qint64(600000) << 164;
}

void tst_HiddenExtras::speed()
{
    QFETCH(qint64, runMs);
    QFETCH(int, speed);
    QCOMPARE(SuperSwineMan::speedAfter(runMs), speed);
}

// The rows stand on both sides of the limits: 3 common columns or 5 common rows let the game go
// on, 4 by 6 end it. Only a hit from the left shows the dizzy pig. The landing rows leave
// `overlapWidth` at 0, since their place comes from `fromX`.
void tst_HiddenExtras::collision_data()
{
    // The pig (90 x 72) placed against an obstacle: `overlapWidth` columns and `overlapHeight`
    // rows in common, coming from its left or standing with its left edge `fromX` px right
    // of the obstacle's.
    QTest::addColumn<bool>("fromLeft");
    QTest::addColumn<int>("fromX");
    QTest::addColumn<int>("overlapWidth");
    QTest::addColumn<int>("overlapHeight");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("dizzy");
    QTest::newRow("3 wide") << true << 0 << 3 << 30 << false << false;
    QTest::newRow("5 high") << true << 0 << 30 << 5 << false << false;
    QTest::newRow("4 wide, 6 high") << true << 0 << 4 << 6 << true << true;
    QTest::newRow("deep, from the left") << true << 0 << 40 << 40 << true << true;
    QTest::newRow("landing on its left edge") << false << 0 << 0 << 10 << true << false;
    QTest::newRow("landing further right") << false << 10 << 0 << 10 << true << false;
    QTest::newRow("landing, 5 high") << false << 10 << 0 << 5 << false << false;
}

void tst_HiddenExtras::collision()
{
    QFETCH(bool, fromLeft);
    QFETCH(int, fromX);
    QFETCH(int, overlapWidth);
    QFETCH(int, overlapHeight);
    QFETCH(bool, ends);
    QFETCH(bool, dizzy);

    // An idle game: nothing moves but what the test moves.
    auto *game = new SuperSwineMan(makeClassroom());
    game->initBaffles();
    game->initSwine();
    const int index = placeBaffle(game, m_generator.data(), 300);
    QCOMPARE(game->baffles().at(index).pos.x(), 300);
    game->changeBafflesPos();
    // One step at the starting speed of 14.
    QCOMPARE(game->baffles().at(index).pos.x(), 300 - 14);
    // Painted until the obstacle is drawn where it is.
    for (int i = 0; i < 50 && game->baffles().at(index).lastPos != game->baffles().at(index).pos;
         ++i)
        game->grab();
    const SuperSwineMan::PaintingElement baffle = game->baffles().at(index);
    QCOMPARE(baffle.lastPos, baffle.pos);
    QVERIFY(!game->isGameOver());

    // With the obstacle at 286 and 4 common columns the pig goes to 286 - 90 + 4 = 200. It then
    // covers 200 to 289 and shares 286 to 289. The height works the same way: the pig's lower edge
    // ends up `overlapHeight` rows below the obstacle's top.
    const int x = fromLeft ? baffle.pos.x() - 90 + overlapWidth : baffle.pos.x() + fromX;
    game->runner()->move(x, baffle.pos.y() - 72 + overlapHeight);
    // grab() paints at once, and no event loop runs between the move and the check, so it is this
    // painting that finds the collision.
    game->grab();
    QCOMPARE(game->isGameOver(), ends);
    QCOMPARE(runnerShows(game, QStringLiteral("pig_giddiness.png")), dizzy);
    if (ends)
        QTRY_VERIFY_WITH_TIMEOUT(game->findChild<SuperSwineManResult *>(), kWaitMs);
}

void tst_HiddenExtras::scoreAndBestScore()
{
    // Set before the game is made, because the game takes its best score when it is constructed.
    GlobalConfig::GetInstance()->SetHighestSuperSwine(2);
    auto *game = new SuperSwineMan(makeClassroom());
    QCOMPARE(game->bestScore(), 2);
    const QLabel *score = game->findChild<QLabel *>(QStringLiteral("SuperSwineManScore"));
    const QLabel *best = game->findChild<QLabel *>(QStringLiteral("SuperSwineManBest"));
    QCOMPARE(score->text(), QStringLiteral("得分 0"));
    QCOMPARE(best->text(), QStringLiteral("最高得分     2"));
    // A stored best score means no hint.
    QVERIFY(!game->findChild<QLabel *>(QStringLiteral("SuperSwineManHint")));
    game->initBaffles();

    // Obstacles that leave on the left score; the best moves only once it is beaten, and is
    // written at that moment.
    const int expectedBest[] = {2, 2, 3, 4};
    for (int point = 1; point <= 4; ++point) {
        const int width = predictedBaffleWidth(*m_generator);
        // Leaves the obstacle's right edge at 10, so that a single step of 14 takes it out of
        // view. A width of 60 gives x = -50, then -64, with the right edge at -4.
        placeBaffle(game, m_generator.data(), -width + 10);
        game->changeBafflesPos();
        QCOMPARE(game->currentScore(), point);
        QCOMPARE(score->text(), QStringLiteral("得分 %1").arg(point));
        QCOMPARE(game->bestScore(), expectedBest[point - 1]);
        QCOMPARE(best->text(), QStringLiteral("最高得分     %1").arg(expectedBest[point - 1]));
        QTRY_COMPARE_WITH_TIMEOUT(storedBest(), expectedBest[point - 1], kWaitMs);
    }
    // Only the obstacles still on their way are left.
    for (const SuperSwineMan::PaintingElement &baffle : game->baffles())
        QVERIFY(baffle.pos.x() > 0);

    // The next game starts from it.
    auto *next = new SuperSwineMan(m_classroom);
    // The first game still exists, so the 4 comes from the shared configuration and not from
    // anything done when a game closes.
    QCOMPARE(next->bestScore(), 4);
}

void tst_HiddenExtras::hintAndJump()
{
    // With no best score yet the hint is shown, the opposite case to scoreAndBestScore.
    GlobalConfig::GetInstance()->SetHighestSuperSwine(0);
    ClassroomWindow *classroom = makeClassroom();
    classroom->show();
    classroom->haveARelax();
    auto *game = classroom->findChild<SuperSwineMan *>();
    QVERIFY(game);
    QLabel *hint = game->findChild<QLabel *>(QStringLiteral("SuperSwineManHint"));
    QVERIFY(hint && hint->isVisible());
    ScriptedMediaPlayer *sound = playerLog().find(QStringLiteral("jump.wav"));
    const QPoint rest(56, 504);
    QCOMPARE(game->runner()->pos(), rest);

    auto *jump = game->findChild<QPropertyAnimation *>();
    QVERIFY(jump);
    QTest::keyPress(game, Qt::Key_Space);
    QCOMPARE(jump->state(), QAbstractAnimation::Running);
    QVERIFY(runnerShows(game, QStringLiteral("pig_jump.png")));
    QCOMPARE(sound->calls.filter(QStringLiteral("play")).size(), 1);
    QVERIFY(!hint->isVisible());

    // Space again in the air: the sound starts over, the jump goes on.
    QTRY_VERIFY_WITH_TIMEOUT(jump->currentTime() >= 150, kWaitMs);
    QVERIFY(game->runner()->y() < rest.y());
    QTest::keyPress(game, Qt::Key_Space);
    QVERIFY(jump->currentTime() >= 150);
    QCOMPARE(sound->calls.last(), QStringLiteral("seek:0"));
    QCOMPARE(sound->calls.filter(QStringLiteral("play")).size(), 1);

    // Down again and running.
    QTRY_COMPARE_WITH_TIMEOUT(jump->state(), QAbstractAnimation::Stopped, kWaitMs);
    QCOMPARE(game->runner()->pos(), rest);
    // The picture may change back later than the animation stops, so it is polled for separately.
    QTRY_VERIFY_WITH_TIMEOUT(!runnerShows(game, QStringLiteral("pig_jump.png")), kWaitMs);
}

void tst_HiddenExtras::resultPanel()
{
    // The best score differs from the 3 set below, so swapped labels would be noticed.
    GlobalConfig::GetInstance()->SetHighestSuperSwine(7);
    ClassroomWindow *classroom = makeClassroom();
    classroom->show();
    classroom->haveARelax();
    QPointer<SuperSwineMan> game = classroom->findChild<SuperSwineMan *>();
    QVERIFY(game);
    game->setCurrentScore(3);
    const int clouds = game->skyElements().size();
    game->gameOver();
    QVERIFY(game->isGameOver());
    QTRY_VERIFY_WITH_TIMEOUT(game->findChild<SuperSwineManResult *>(), kWaitMs);
    QPointer<SuperSwineManResult> result = game->findChild<SuperSwineManResult *>();
    QVERIFY(result->isVisible());
    // Centred in the game: (1000 - 350) / 2 = 325 and (700 - 420) / 2 = 140.
    QCOMPARE(result->geometry(), QRect(325, 140, 350, 420));
    QStringList texts;
    for (const QLabel *label :
         result->findChildren<QLabel *>(QStringLiteral("SuperSwineManResultScore")))
        texts << label->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("本局得分   3"), QStringLiteral("最高得分   7")}));
    // Music goes on while the panel is up.
    QCOMPARE(playerLog().find(QStringLiteral("background.mp3"))->state(),
             MediaPlayer::PlayingState);

    // Space within the first 500 ms does nothing; later it starts the next run.
    QSignalSpy next(result.data(), &SuperSwineManResult::nextRound);
    // The panel acts on the release of Space, not on the press. A key still held down from the
    // last jump and let go in this first half second therefore does not start a run.
    QTest::keyRelease(result, Qt::Key_Space);
    QCOMPARE(next.count(), 0);
    QVERIFY(game->isGameOver());
    QTRY_VERIFY_WITH_TIMEOUT(result->isSpaceEnabled(), kWaitMs);
    QTest::keyRelease(result, Qt::Key_Space);
    // The checks up to the cloud count follow without a wait, so the new run has to be set up
    // within the key event itself.
    QCOMPARE(next.count(), 1);
    QVERIFY(!game->isGameOver());
    QCOMPARE(game->currentScore(), 0);
    QVERIFY(game->baffles().isEmpty());
    // The clouds of the last run drift on beside four new ones.
    QCOMPARE(game->skyElements().size(), clouds + 4);
    // The old panel has to be gone before the next game over, or the search below could find it in
    // place of the new one.
    QTRY_VERIFY_WITH_TIMEOUT(result.isNull(), kWaitMs);

    // The panel's close button ends the game.
    game->gameOver();
    QTRY_VERIFY_WITH_TIMEOUT(game->findChild<SuperSwineManResult *>(), kWaitMs);
    game->findChild<QPushButton *>(QStringLiteral("SuperSwineManResultClose"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(game.isNull(), kWaitMs);
    QVERIFY(classroom->findChildren<SuperSwineMan *>().isEmpty());
    QVERIFY(playerLog().states.contains(QStringLiteral("background.mp3:0")));
}

void tst_HiddenExtras::picturesUnderX()
{
    if (namesText().trimmed().isEmpty())
        QSKIP("run without names");
    // The credits with all their names.
    auto *credits = new OurVeltro(&m_host);
    credits->show();
    QVERIFY(QTest::qWaitForWindowExposed(credits));
    // 48 names, with 500 ms between them, need about 23.5 s, so kWaitMs would be too short here.
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(credits).size(), 48, 30000);
    // Names fade in one after the other, so once the last is opaque the others are too.
    QTRY_COMPARE_WITH_TIMEOUT(opacityOf(shownNames(credits).last()), 1.0, kWaitMs);
    QTest::qWait(100);
    save(grabScreen(credits), QStringLiteral("credits.png"));
    const QFrame *frame = credits->findChild<QFrame *>(QStringLiteral("OurVeltroList"));
    for (const QLabel *name : shownNames(credits)) {
        QVERIFY2(shownWhole(name, frame), qPrintable(name->text()));
        QVERIFY(drawnWithRealGlyphs(name, name->text()));
    }
    // The pictures are taken from the screen, so credits left open could cover the classroom in
    // the next ones.
    credits->close();

    // The game a few moments in, then its result panel.
    GlobalConfig::GetInstance()->SetHighestSuperSwine(0);
    ClassroomWindow *classroom = makeClassroom();
    classroom->show();
    QVERIFY(QTest::qWaitForWindowExposed(classroom));
    classroom->haveARelax();
    auto *game = classroom->findChild<SuperSwineMan *>();
    // The list is tested first because first() must not be called on an empty one. Below 900 in a
    // game 1000 wide, the obstacle has come into view.
    QTRY_VERIFY_WITH_TIMEOUT(!game->baffles().isEmpty() && game->baffles().first().pos.x() < 900,
                             kWaitMs);
    save(grabScreen(classroom), QStringLiteral("jump-game.png"));
    for (const QLabel *label : game->findChildren<QLabel *>()) {
        // Labels without text hold pictures and are passed over. With a best score of 0 the hint
        // is among those checked, so it must still be showing.
        if (!label->text().isEmpty()) {
            QVERIFY2(shownWhole(label, game), qPrintable(label->text()));
            QVERIFY(drawnWithRealGlyphs(label, label->text()));
        }
    }
    for (int i = 0; i < 12; ++i)
        game->onOneBaffleGoAway();
    game->gameOver();
    QTRY_VERIFY_WITH_TIMEOUT(game->findChild<SuperSwineManResult *>(), kWaitMs);
    auto *result = game->findChild<SuperSwineManResult *>();
    QVERIFY(QTest::qWaitForWindowExposed(classroom));
    // Gives the screen time to show the panel before it is copied.
    QTest::qWait(200);
    save(grabScreen(classroom), QStringLiteral("jump-game-result.png"));
    for (const QLabel *label : result->findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            QVERIFY2(shownWhole(label, result), qPrintable(label->text()));
            QVERIFY(drawnWithRealGlyphs(label, label->text()));
        }
    }
    const auto *next = result->findChild<QPushButton *>(QStringLiteral("SuperSwineManResultNext"));
    QCOMPARE(next->text(), QStringLiteral("再来一次"));
    QVERIFY(next->width() >= next->fontMetrics().horizontalAdvance(next->text()));
}

// Creates the QApplication before the test object, which is needed because m_host is a widget and
// a member of it.
QTEST_MAIN(tst_HiddenExtras)
#include "tst_hiddenextras.moc"
