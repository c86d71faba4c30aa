/*
 * Runs a side-scrolling jumping game in a fixed-size frame: obstacles come in from the right, the
 * space key makes the runner jump, and touching an obstacle ends the run. startup() begins a round
 * and starts three timers, which move the elements, ask for repaints and step the running picture.
 * Painting also carries game state: it glides each element's drawn position (lastPos) towards its
 * logical one (pos) and tests the obstacles for a hit. gameOver() stops the timers and queues the
 * result panel, from which the player closes the game or starts the next round.
 */
#include "SuperSwineMan.h"

#include "Base/InstallSettings.h"
#include "Base/Locale.h"
#include "ClassroomWindow/SuperSwineManResult.h"
#include "Common/Media/MediaPlayer.h"
#include "GlobalConfig.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

namespace LS {
namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kGroundY = 576;
// The runner is 72 high, so at rest its feet are at 504 + 72 = 576, which is kGroundY; the apex is
// 190 pixels higher.
const QPoint kRunnerRest(56, 504);
const QPoint kRunnerApex(56, 314);
constexpr int kJumpMs = 500;
constexpr int kMoveMs = 20;
// Shorter than kMoveMs, so that drawGliding() can spread one move over more than one paint.
constexpr int kRepaintMs = 10;
constexpr int kFrameMs = 50;
constexpr int kMaxBaffles = 5;
constexpr int kSkyElements = 4;
// The smallest overlap with the pig that counts as touching.
constexpr int kHitWidth = 4;
constexpr int kHitHeight = 6;

// Returned by reference so that setRandomGenerator() can replace it; while it is null, draw() uses
// Qt's global generator.
QRandomGenerator *&testGenerator()
{
    static QRandomGenerator *generator = nullptr;
    return generator;
}

// A uniform integer in [low, high).
int draw(int low, int high)
{
    QRandomGenerator *generator = testGenerator();
    return (generator ? generator : QRandomGenerator::global())->bounded(low, high);
}

// Stretches to exactly the given size without keeping proportions; for obstacles that size is also
// the one used in the hit test.
QPixmap picture(const QString &name, int width, int height)
{
    return QPixmap(QStringLiteral(":/Image/OurVeltro/") + name)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Moves each element left by `speed`; those that have left the screen on the left are
// removed. Returns how many left.
template<typename Container> int moveElements(Container &elements, int speed)
{
    int gone = 0;
    for (auto it = elements.begin(); it != elements.end();) {
        const int x = it->pos.x() - speed;
        // An element goes once its right edge reaches the left side of the frame: 60 wide at -50
        // with speed 14 comes to -64 and is erased. An element without a picture has width 0 and
        // goes at x <= 0.
        if (x > -it->picture.width()) {
            // The drawn position restarts from the old logical one, so whatever glide was left
            // from the previous move is dropped here.
            it->lastPos = it->pos;
            it->pos.setX(x);
            ++it;
        } else {
            it = elements.erase(it);
            ++gone;
        }
    }
    return gone;
}

// The game goes on without its sounds, but the log says why they are missing.
MediaPlayer *player(QObject *parent, const QString &source)
{
    MediaPlayer *result = MediaPlayer::create(parent);
    QObject::connect(result, &MediaPlayer::error, parent, [source](int code, const QString &text) {
        qWarning() << "SuperSwineMan: cannot play" << source << code << text;
    });
    result->setSource(source);
    return result;
}

QLabel *label(QWidget *parent, const QString &name)
{
    auto *result = new QLabel(parent);
    result->setObjectName(name);
    return result;
}

} // namespace

SuperSwineMan::SuperSwineMan(QWidget *parent)
    : QFrame(parent)
    , m_runner(new QLabel(this))
    , m_moveTimer(new QTimer(this))
    , m_repaintTimer(new QTimer(this))
    , m_frameTimer(new QTimer(this))
    , m_bestScore(GlobalConfig::GetInstance()->GetHighestSuperSwine())
{
    setObjectName(QStringLiteral("SuperSwineMan"));
    // Closing deletes the object, so pointers to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);

    m_moveTimer->setInterval(kMoveMs);
    m_repaintTimer->setInterval(kRepaintMs);
    m_frameTimer->setInterval(kFrameMs);
    m_moveTimer->setTimerType(Qt::PreciseTimer);
    m_repaintTimer->setTimerType(Qt::PreciseTimer);

    m_runner->setObjectName(QStringLiteral("SuperSwineManRunner"));
    m_runner->setFixedSize(90, 72);
    m_runner->setScaledContents(true);
    m_runner->move(kRunnerRest);
    // Animates the label's real position, so the geometry read by the hit test follows the jump.
    m_jumpAnimation = new QPropertyAnimation(m_runner, "pos", this);
    // Slows towards the middle and speeds up after it; with the apex as the middle key value the
    // runner seems to rise and fall under gravity.
    m_jumpAnimation->setEasingCurve(QEasingCurve::OutInCubic);

    QLabel *ground = label(this, QStringLiteral("SuperSwineManGround"));
    ground->setGeometry(0, kGroundY - 1, kWidth, 4);

    m_scoreLabel = label(this, QStringLiteral("SuperSwineManScore"));
    m_scoreLabel->move(797, 64);
    m_scoreLabel->setMinimumWidth(200);
    m_bestLabel = label(this, QStringLiteral("SuperSwineManBest"));
    m_bestLabel->move(799, 114);
    m_bestLabel->setMinimumWidth(200);
    showBestScore();
    setCurrentScore(0);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("SuperSwineManClose"));
    m_closeButton->setGeometry(940, 20, 40, 40);
    m_closeButton->setCursor(Qt::PointingHandCursor);

    // The hint is made only while no best score exists, so keyPressEvent() checks the pointer
    // before using it.
    if (m_bestScore < 1) {
        m_hintLabel = label(this, QStringLiteral("SuperSwineManHint"));
        m_hintLabel->setGeometry(395, 616, 210, 34);
    }

    connect(m_moveTimer, &QTimer::timeout, this, &SuperSwineMan::onMoveTick);
    connect(m_repaintTimer, &QTimer::timeout, this, &SuperSwineMan::onRepaintTick);
    connect(m_frameTimer, &QTimer::timeout, this, &SuperSwineMan::changePigPaintingPixmap);
    // Swaps the jump picture for a running one on landing, without waiting for the next frame
    // tick.
    connect(m_jumpAnimation, &QPropertyAnimation::finished, this,
            &SuperSwineMan::changePigPaintingPixmap);
    connect(m_closeButton, &QPushButton::clicked, this, &SuperSwineMan::close);

    m_jumpSound = player(this, QStringLiteral("qrc:/sound/jump.wav"));
    m_music = player(this, InstallSettings::ResourcesDir() +
                               QStringLiteral("/Assets/Sound/background.mp3"));
    m_music->setLoopCount(-1);

    if (parent)
        move(parent->width() / 2 - kWidth / 2, parent->height() / 2 - kHeight / 2);
}

SuperSwineMan::~SuperSwineMan()
{
    releaseKeyboard();
    if (m_jumpSound->state() == MediaPlayer::PlayingState)
        m_jumpSound->stop();
    if (m_music->state() == MediaPlayer::PlayingState)
        m_music->stop();
}

void SuperSwineMan::setRandomGenerator(QRandomGenerator *generator)
{
    // The generator is shared by all instances and not owned, so it must stay alive while set;
    // null goes back to the global one.
    testGenerator() = generator;
}

int SuperSwineMan::speedAfter(qint64 runMs)
{
    // Whole seconds only, and the result is cut to an integer: 14 pixels a move at the start,
    // still 14 after 3 s (14.75), 15 after 4 s and 16 after 10 s.
    const qint64 seconds = runMs / 1000;
    return int(seconds * 0.25 + 14);
}

void SuperSwineMan::startup()
{
    m_gameOver = false;
    // Restarting the clock brings the speed back to its starting value for each round.
    m_runClock.start();
    m_moveTimer->start();
    m_repaintTimer->start();
    m_frameTimer->start();
    m_runner->move(kRunnerRest);
    // Space must reach the game whichever widget has the focus; gameOver(), hideEvent() and the
    // destructor release the grab.
    grabKeyboard();
    initBaffles();
    initSwine();
    initSky();
    setCurrentScore(0);
    m_music->play();
}

void SuperSwineMan::initBaffles()
{
    if (m_bafflePixmap1.isNull())
        m_bafflePixmap1 = picture(QStringLiteral("baffle1.png"), 60, 60);
    if (m_bafflePixmap2.isNull())
        m_bafflePixmap2 = picture(QStringLiteral("baffle2.png"), 48, 58);
    if (m_bafflePixmap3.isNull())
        m_bafflePixmap3 = picture(QStringLiteral("baffle3.png"), 47, 84);
    if (m_bafflePixmap4.isNull())
        m_bafflePixmap4 = picture(QStringLiteral("baffle4.png"), 83, 58);
    // The pictures are kept between rounds but the obstacles are not; the first move tick puts a
    // new one in.
    m_baffles.clear();
}

void SuperSwineMan::initSwine()
{
    if (m_runningPixmaps.isEmpty()) {
        for (int i = 1; i <= 4; ++i)
            m_runningPixmaps << picture(QStringLiteral("pig_running_%1.png").arg(i), 90, 72);
        m_runner->setPixmap(m_runningPixmaps.at(m_frameIndex));
    }
    if (m_dizzyPixmap.isNull())
        m_dizzyPixmap = picture(QStringLiteral("pig_giddiness.png"), 90, 72);
    if (m_jumpPixmap.isNull())
        m_jumpPixmap = picture(QStringLiteral("pig_jump.png"), 90, 72);
}

void SuperSwineMan::initSky()
{
    if (m_cloudPixmap1.isNull())
        m_cloudPixmap1 = picture(QStringLiteral("cloud1.png"), 45, 29);
    if (m_cloudPixmap2.isNull())
        m_cloudPixmap2 = picture(QStringLiteral("cloud2.png"), 117, 53);
    if (m_cloudPixmap3.isNull())
        m_cloudPixmap3 = picture(QStringLiteral("cloud3.png"), 74, 48);
    for (int i = 0; i < kSkyElements; ++i)
        generateSkyElement();
}

void SuperSwineMan::setCurrentScore(int score)
{
    m_currentScore = score;
    m_scoreLabel->setText(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CURRENT_SCORE_V2")).arg(score));
    // No layout manages the labels, so each has to be resized when its text changes.
    m_scoreLabel->adjustSize();
}

void SuperSwineMan::showBestScore()
{
    m_bestLabel->setText(Locale::GetInstance()
                             ->GetStringFromID(QStringLiteral("IDS_HIGHEST_SCORE_V1"))
                             .arg(m_bestScore));
    m_bestLabel->adjustSize();
}

int SuperSwineMan::currentSpeed() const
{
    // Before the first startup() the clock is invalid and the starting speed is used.
    return speedAfter(m_runClock.isValid() ? m_runClock.elapsed() : 0);
}

int SuperSwineMan::caculateDistance() const
{
    // With the frame 1000 wide the gap is drawn from 600 to 1299, as the upper bound is excluded.
    const int a = int(0.6 * width());
    const int b = int(1.3 * width());
    return draw(qMin(a, b), qMax(a, b));
}

int SuperSwineMan::caculateMiniDistance() const
{
    return int(0.6 * width());
}

void SuperSwineMan::generateBaffle(int from)
{
    PaintingElement baffle;
    switch (draw(0, 4)) {
    case 0:
        baffle.picture = m_bafflePixmap1;
        break;
    case 1:
        baffle.picture = m_bafflePixmap2;
        break;
    case 2:
        baffle.picture = m_bafflePixmap3;
        break;
    default:
        baffle.picture = m_bafflePixmap4;
        break;
    }
    // With the frame 1000 wide and a draw of 700, a last obstacle at 400 gives 1100 and then 2100,
    // while one at 1500 gives 2200 with nothing added.
    int x = from + caculateDistance();
    // A new obstacle always starts beyond the right edge.
    if (from < width())
        x += width();
    // Stands on the ground line: a picture 84 high gets y = 492. lastPos can wait, because the
    // obstacle starts outside the frame and moveElements() sets it before the first drawing.
    baffle.pos = QPoint(x, kGroundY - baffle.picture.height());
    m_baffles.append(baffle);
}

void SuperSwineMan::changeBafflesPos()
{
    const int gone = moveElements(m_baffles, currentSpeed());
    for (int i = 0; i < gone; ++i)
        onOneBaffleGoAway();
    const int n = m_baffles.size();
    if (n >= kMaxBaffles)
        return;
    // Adds at most one obstacle a tick until there are kMaxBaffles. Each is placed to the right of
    // the one before, so the last in the list is the rightmost.
    generateBaffle(n == 0 ? width() : m_baffles.last().pos.x());
}

void SuperSwineMan::onOneBaffleGoAway()
{
    setCurrentScore(m_currentScore + 1);
    // Equalling the best score changes nothing: with a best of 7, the eighth obstacle is the first
    // to be stored.
    if (m_currentScore <= m_bestScore)
        return;
    // Kept as soon as it is beaten, so that a run cut short still counts.
    GlobalConfig::GetInstance()->SetHighestSuperSwine(m_currentScore);
    m_bestScore = m_currentScore;
    showBestScore();
}

void SuperSwineMan::generateSkyElement()
{
    PaintingElement cloud;
    switch (draw(0, 4)) {
    case 0:
        cloud.picture = m_cloudPixmap1;
        break;
    case 1:
        cloud.picture = m_cloudPixmap2;
        break;
    case 2:
        cloud.picture = m_cloudPixmap3;
        break;
    // It still takes one of the kSkyElements places, which leaves the sky thinner at times.
    default:
        // A gap in the sky.
        break;
    }
    // Starts at x 1000 to 1349 and y 150 to 269; even the tallest cloud, 53 high, ends by 322 and
    // so stays inside skyPaintingRect().
    const int x = width() + draw(0, 350);
    const int y = 150 + draw(0, 120);
    cloud.pos = QPoint(x, y);
    m_skyElements.append(cloud);
}

void SuperSwineMan::changeSkyElementPos()
{
    moveElements(m_skyElements, currentSpeed());
    if (m_skyElements.size() < kSkyElements)
        generateSkyElement();
}

void SuperSwineMan::changePigPaintingPixmap()
{
    // The jump picture stays until the animation ends; the test for an empty list also keeps the
    // modulo below from dividing by zero.
    if (m_jumpAnimation->state() == QAbstractAnimation::Running || m_runningPixmaps.isEmpty())
        return;
    m_frameIndex = (m_frameIndex + 1) % m_runningPixmaps.size();
    m_runner->setPixmap(m_runningPixmaps.at(m_frameIndex));
}

void SuperSwineMan::gameOver()
{
    // Set first: for the rest of the current paint it stops the gliding and further hit tests, so
    // one run ends only once.
    m_gameOver = true;
    update();
    m_moveTimer->stop();
    m_repaintTimer->stop();
    m_frameTimer->stop();
    // Leaves the runner where it was hit. An animation stopped early does not emit finished(), so
    // a dizzy picture is not replaced.
    m_jumpAnimation->stop();
    releaseKeyboard();
    // The run may end while the game paints; the panel opens once that is done.
    QMetaObject::invokeMethod(this, &SuperSwineMan::showResult, Qt::QueuedConnection);
}

void SuperSwineMan::showResult()
{
    auto *result = new SuperSwineManResult(m_currentScore, m_bestScore, this);
    result->move((width() - result->width()) / 2, (height() - result->height()) / 2);
    connect(result, &SuperSwineManResult::needClose, this, &SuperSwineMan::close);
    // The panel is closed before startup() clears the game-over state and grabs the keyboard
    // again.
    connect(result, &SuperSwineManResult::nextRound, this, [this, result] {
        result->close();
        startup();
    });
    result->raise();
    result->show();
}

QRect SuperSwineMan::runnerPaintingRect() const
{
    return QRect(0, 325, width(), 250);
}

QRect SuperSwineMan::skyPaintingRect() const
{
    return QRect(0, 150, width(), 250);
}

void SuperSwineMan::onMoveTick()
{
    if (m_gameOver)
        return;
    changeBafflesPos();
    if (!m_gameOver)
        changeSkyElementPos();
}

void SuperSwineMan::onRepaintTick()
{
    // Only marks the areas; the gliding and the hit test happen when paintEvent() runs. Each
    // rectangle must cover at least what paintEvent() checks for, or that part is skipped.
    update(runnerPaintingRect());
    update(skyPaintingRect());
}

void SuperSwineMan::drawGliding(QPainter &painter, PaintingElement &element)
{
    int drawnX = element.lastPos.x();
    if (!m_gameOver) {
        // Covers a fifth of the remaining way, at least one pixel and never past pos: from 114
        // towards 100 the step is 2, giving 112, then 110. After the game is over the element
        // stands still.
        const int step = qMax(1, int((drawnX - element.pos.x()) * 0.2));
        drawnX = qMax(drawnX - step, element.pos.x());
    }
    if (!element.picture.isNull())
        painter.drawPixmap(drawnX, element.pos.y(), element.picture);
    element.lastPos.setX(drawnX);
}

void SuperSwineMan::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QFrame paints, since a widget can have only one
        // active painter at a time.
        QPainter painter(this);
        // Repainting a smaller area, such as the one behind a label, neither glides nor tests the
        // obstacles.
        if (event->rect().contains(runnerPaintingRect())) {
            for (PaintingElement &baffle : m_baffles) {
                if (baffle.pos.x() < width())
                    drawGliding(painter, baffle);
                if (m_gameOver)
                    continue;
                // Tests the drawn position, which the player sees, not the logical one. With the
                // runner at rest its right edge is at 146, so a 60 by 60 obstacle drawn at 143
                // overlaps by 3 and passes, while at 142 it overlaps by 4 and hits.
                const QRect hit =
                    QRect(baffle.lastPos, baffle.picture.size()) & m_runner->geometry();
                if (hit.width() >= kHitWidth && hit.height() >= kHitHeight) {
                    // Ran into its left side rather than landing on it.
                    if (m_runner->x() < baffle.lastPos.x())
                        m_runner->setPixmap(m_dizzyPixmap);
                    gameOver();
                }
            }
        }
        if (event->rect().contains(skyPaintingRect())) {
            for (PaintingElement &cloud : m_skyElements) {
                if (cloud.pos.x() < width())
                    drawGliding(painter, cloud);
            }
        }
    }
    QFrame::paintEvent(event);
}

void SuperSwineMan::showEvent(QShowEvent *event)
{
    // Showing the frame again must not restart a run that is still going or one that has ended.
    if (!m_gameOver && !m_repaintTimer->isActive())
        startup();
    QFrame::showEvent(event);
}

void SuperSwineMan::hideEvent(QHideEvent *event)
{
    // A hidden frame must not go on taking the keys meant for other widgets.
    releaseKeyboard();
    QFrame::hideEvent(event);
}

void SuperSwineMan::keyPressEvent(QKeyEvent *event)
{
    if (!m_gameOver && event->key() == Qt::Key_Space) {
        m_runner->setPixmap(m_jumpPixmap);
        if (m_jumpAnimation->state() != QAbstractAnimation::Running) {
            m_jumpAnimation->setDuration(kJumpMs);
            // Start and end are the same point; the key value at 0.5 makes the jump, taking y from
            // 504 to 314 and back within 500 ms.
            m_jumpAnimation->setStartValue(kRunnerRest);
            m_jumpAnimation->setEndValue(kRunnerRest);
            m_jumpAnimation->setKeyValueAt(0.5, kRunnerApex);
            m_jumpAnimation->start();
        }
        // A press during a jump sounds again without a second jump.
        if (m_jumpSound->state() == MediaPlayer::PlayingState)
            m_jumpSound->seek(0);
        else
            m_jumpSound->play();
        if (m_hintLabel)
            m_hintLabel->hide();
    }
    QFrame::keyPressEvent(event);
}

} // namespace LS
