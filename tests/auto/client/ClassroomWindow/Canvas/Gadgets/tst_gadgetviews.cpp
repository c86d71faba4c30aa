// The dice, race and timer windows on a canvas as a person sees and handles them: where they
// open, what counts as a click, dragging, the scenes' views, the count-down and the alarm.

#include "ClassroomWindow/Canvas/Gadgets/DiceGadgetsView.h"
#include "ClassroomWindow/Canvas/Gadgets/RaceGadgetsView.h"
#include "ClassroomWindow/Canvas/Gadgets/TimerGadgetsView.h"
#include "Common/Media/SoundEffect.h"
#include "CustomQApplication.h"

#include <QDir>
#include <QFontMetrics>
#include <QMutex>
#include <QPointer>
#include <QQuickItem>
#include <QSGTexture>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

using namespace LS;

// Qt's hooks for tools that follow every object (qhooks_p.h): slot 3 is told of each object made,
// slot 4 of each destroyed.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

// Each wait ends at its event: the bound only ends a test gone wrong, with room for an
// instrumented build on a loaded machine.
constexpr int kWaitMs = 15000;

QObject *scene(const GadgetsView *view, const char *name)
{
    QQuickItem *root = view->rootObject();
    return root ? root->findChild<QObject *>(QLatin1String(name)) : nullptr;
}

QVariant sceneValue(const GadgetsView *view, const char *object, const char *property)
{
    QObject *target = object ? scene(view, object) : view->rootObject();
    return target ? target->property(property) : QVariant();
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at `at`, moves the mouse by `by` with the button held and releases it there. The
// window follows the drag, so the release lands where the press began, in its own terms.
void pressMoveRelease(QWidget *widget, QPoint at, QPoint by)
{
    const QPoint global = widget->mapToGlobal(at);
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, at + by, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, widget->mapFromGlobal(global + by), Qt::NoButton);
}

void clickAt(QWidget *widget, QPoint at)
{
    sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton);
    pressMoveRelease(widget, at, QPoint());
}

// The window has finished opening: its content is fully there.
bool opened(const GadgetsView *view)
{
    QQuickItem *root = view->rootObject();
    if (!root || !view->isVisible())
        return false;
    const QList<QQuickItem *> items = root->childItems();
    return !items.isEmpty() && qFuzzyCompare(items.first()->opacity(), 1.0) &&
           qFuzzyCompare(items.first()->scale(), 1.0);
}

// The centre of the tool's content (the dice or race button) in the window.
QPoint contentCentre(const GadgetsView *view)
{
    auto main = qobject_cast<QQuickItem *>(scene(view, "main"));
    return main->mapToScene(QPointF(main->width() / 2, main->height() / 2)).toPoint();
}

bool glyphsFound(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return false;
        }
    }
    return !layout.glyphRuns().isEmpty();
}

int pixelsLike(const QImage &image, QColor colour, int tolerance = 60)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                    qAbs(c.blue() - colour.blue()) <
                tolerance)
                ++count;
        }
    }
    return count;
}

// Every object of the process, as Qt's hooks tell of them, to count the renderer's textures.
class LiveObjects
{
public:
    static void follow(bool on)
    {
        qtHookData[3] = on ? reinterpret_cast<quintptr>(&added) : 0;
        qtHookData[4] = on ? reinterpret_cast<quintptr>(&removed) : 0;
    }

    // The renderer's textures of that size still held.
    static int textures(QSize size)
    {
        QMutexLocker lock(&mutex());
        int count = 0;
        for (QObject *object : objects()) {
            const auto *texture = qobject_cast<QSGTexture *>(object);
            count += texture && texture->textureSize() == size ? 1 : 0;
        }
        return count;
    }

private:
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
    static QSet<QObject *> &objects()
    {
        static QSet<QObject *> set;
        return set;
    }
    static void added(QObject *object)
    {
        QMutexLocker lock(&mutex());
        objects().insert(object);
    }
    static void removed(QObject *object)
    {
        QMutexLocker lock(&mutex());
        objects().remove(object);
    }
};

} // namespace

class tst_GadgetViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void clickOrDrag_data();
    void clickOrDrag();
    void dragStaysInside();
    void observerDragsButCannotPress();
    void diceFaces();
    void closing_data();
    void closing();
    void closingLeavesNoTextures_data();
    void closingLeavesNoTextures();
    void studentRace();
    void ownerRaceRunsOut();
    void timerCountsDownToTheAlarm();
    void timerBorrows();
    void timerDefaultAndRestart();
    void timerDigitsByHand();
    void grabs();

private:
    QWidget *m_canvas = nullptr;
};

void tst_GadgetViews::initTestCase()
{
    RaceGadgetsView::setRaceTotalTime(5);
    RaceGadgetsView::setRacePrepareTime(3);
}

void tst_GadgetViews::init()
{
    m_canvas = new QWidget;
    m_canvas->setStyleSheet(QStringLiteral("background: #f5f7fa"));
    m_canvas->resize(800, 600);
    m_canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_canvas));
}

void tst_GadgetViews::cleanup()
{
    delete m_canvas;
    m_canvas = nullptr;
    TimerGadgetsView::setDefaultTime(0);
}

void tst_GadgetViews::placement_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("observer");
    QTest::addColumn<QPoint>("expected"); // (-1, -1): centred in the canvas

    QTest::newRow("dice centred") << int(GadgetsDice) << true << false << QPoint(-1, -1);
    QTest::newRow("race centred") << int(GadgetsRace) << false << false << QPoint(-1, -1);
    QTest::newRow("teacher's timer") << int(GadgetsTimer) << true << false << QPoint(15, 35);
    QTest::newRow("student's timer") << int(GadgetsTimer) << false << false << QPoint(15, 15);
    QTest::newRow("observer's timer") << int(GadgetsTimer) << true << true << QPoint(15, 15);
}

void tst_GadgetViews::placement()
{
    QFETCH(int, kind);
    QFETCH(bool, owner);
    QFETCH(bool, observer);
    QFETCH(QPoint, expected);

    GadgetsView *view = nullptr;
    if (kind == GadgetsDice)
        view = new DiceGadgetsView(m_canvas);
    else if (kind == GadgetsRace)
        view = new RaceGadgetsView(m_canvas);
    else
        view = new TimerGadgetsView(m_canvas);
    QVERIFY(!view->isVisible());
    view->setOwner(owner);
    view->setObserver(observer);
    QSignalSpy shown(view, &GadgetsView::shown);
    view->show();
    QCOMPARE(shown.count(), 1);
    QVERIFY(view->isVisible());
    if (expected == QPoint(-1, -1))
        expected = QPoint((800 - view->width()) / 2, (600 - view->height()) / 2);
    QCOMPARE(view->pos(), expected);

    // Later shows keep where the user put it.
    view->move(200, 100);
    view->hide();
    view->show();
    QCOMPARE(view->pos(), QPoint(200, 100));
}

void tst_GadgetViews::clickOrDrag_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("click");

    QTest::newRow("still") << QPoint(0, 0) << true;
    QTest::newRow("9 px") << QPoint(9, 0) << true;
    QTest::newRow("10 px") << QPoint(10, 0) << false;
    QTest::newRow("5+4 px") << QPoint(5, -4) << true;
    QTest::newRow("6+4 px") << QPoint(-6, 4) << false;
}

void tst_GadgetViews::clickOrDrag()
{
    QFETCH(QPoint, move);
    QFETCH(bool, click);

    auto dice = new DiceGadgetsView(m_canvas);
    dice->setOwner(true);
    dice->show();
    QTRY_VERIFY_WITH_TIMEOUT(opened(dice), kWaitMs);
    QSignalSpy clicked(dice, &DiceGadgetsView::diceClicked);
    const QPoint before = dice->pos();
    pressMoveRelease(dice, contentCentre(dice), move);
    QCOMPARE(dice->pos(), before + move);
    QCOMPARE(clicked.count(), click ? 1 : 0);
}

void tst_GadgetViews::dragStaysInside()
{
    auto dice = new DiceGadgetsView(m_canvas);
    dice->setOwner(true);
    dice->show();
    QTRY_VERIFY_WITH_TIMEOUT(opened(dice), kWaitMs);

    // Past the left edge: x stays, y still follows.
    dice->move(3, 200);
    pressMoveRelease(dice, contentCentre(dice), QPoint(-5, 20));
    QCOMPARE(dice->pos(), QPoint(3, 220));
    // Past the bottom edge: y stays, x still follows.
    dice->move(300, 600 - dice->height() - 2);
    pressMoveRelease(dice, contentCentre(dice), QPoint(30, 5));
    QCOMPARE(dice->pos(), QPoint(330, 600 - dice->height() - 2));
}

void tst_GadgetViews::observerDragsButCannotPress()
{
    auto dice = new DiceGadgetsView(m_canvas);
    dice->setOwner(true);
    dice->setObserver(true);
    dice->show();
    QTRY_VERIFY_WITH_TIMEOUT(opened(dice), kWaitMs);
    QSignalSpy clicked(dice, &DiceGadgetsView::diceClicked);

    const QPoint start = dice->pos();
    const QPoint at = contentCentre(dice);
    const QPoint global = dice->mapToGlobal(at);
    sendMouse(dice, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(dice, QEvent::MouseMove, at, Qt::LeftButton);
    sendMouse(dice, QEvent::MouseMove, at + QPoint(40, 25), Qt::LeftButton);
    sendMouse(dice, QEvent::MouseButtonRelease, dice->mapFromGlobal(global + QPoint(40, 25)),
              Qt::NoButton);
    QCOMPARE(dice->pos(), start + QPoint(40, 25));
    clickAt(dice, contentCentre(dice));
    QCOMPARE(clicked.count(), 0);
}

void tst_GadgetViews::diceFaces()
{
    auto dice = new DiceGadgetsView(m_canvas);
    dice->show();
    QObject *face = scene(dice, "face");
    QVERIFY(face);
    dice->modifyDice(4);
    QVERIFY(face->property("source").toString().endsWith(QLatin1String("Image/4.png")));
    dice->modifyDice(0);
    QVERIFY(face->property("source").toString().endsWith(QLatin1String("Image/1.png")));

    // A throw tumbles before it lands.
    dice->playDice(6);
    QVERIFY(face->property("source").toString().contains(QLatin1String("Animation")));
    QTRY_VERIFY_WITH_TIMEOUT(face->property("source").toString().endsWith(QLatin1String("/6.png")),
                             kWaitMs);
}

void tst_GadgetViews::closing_data()
{
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("observer");
    QTest::addColumn<bool>("bends");

    QTest::newRow("teacher") << true << false << true;
    QTest::newRow("student") << false << false << false;
    QTest::newRow("observer") << true << true << false;
}

void tst_GadgetViews::closing()
{
    QFETCH(bool, owner);
    QFETCH(bool, observer);
    QFETCH(bool, bends);

    QPointer<GadgetsView> dice = new DiceGadgetsView(m_canvas);
    dice->setOwner(owner);
    dice->setObserver(observer);
    dice->show();
    QTRY_VERIFY_WITH_TIMEOUT(opened(dice), kWaitMs);
    QSignalSpy closed(dice.data(), &GadgetsView::closed);

    if (owner && !observer) {
        // The close button only reports; the manager does the closing.
        QQuickItem *root = dice->rootObject();
        const QPoint button(int(root->width()) - 10 - 12, 10 + 12);
        clickAt(dice, button);
        QCOMPARE(closed.count(), 1);
        QTest::qWait(100);
        QVERIFY(dice);
    }

    dice->close();
    QCOMPARE(sceneValue(dice, nullptr, "closing").toBool(), bends);
    QTRY_VERIFY_WITH_TIMEOUT(!dice, kWaitMs);
    QCOMPARE(closed.count(), owner && !observer ? 1 : 0);
}

void tst_GadgetViews::closingLeavesNoTextures_data()
{
    // The tools opened, dice (0), race (1) and timer (2), in the order they are closed.
    QTest::addColumn<QList<int>>("closeOrder");

    QTest::newRow("two, first first") << QList<int>{0, 1};
    QTest::newRow("two, last first") << QList<int>{1, 0};
    QTest::newRow("three in order") << QList<int>{0, 1, 2};
    QTest::newRow("three, last first") << QList<int>{2, 1, 0};
    QTest::newRow("three, middle first") << QList<int>{1, 2, 0};
}

// Tool windows open at once and closed in any order leave none of the renderer's textures of
// their pictures behind (the 24 x 24 close button that all of them show among them).
void tst_GadgetViews::closingLeavesNoTextures()
{
    QFETCH(QList<int>, closeOrder);

    const QSize closeButton(24, 24);
    const int before = LiveObjects::textures(closeButton);
    QList<QPointer<GadgetsView>> views;
    for (int i = 0; i < closeOrder.size(); ++i) {
        GadgetsView *view = i == 0   ? static_cast<GadgetsView *>(new DiceGadgetsView(m_canvas))
                            : i == 1 ? static_cast<GadgetsView *>(new RaceGadgetsView(m_canvas))
                                     : static_cast<GadgetsView *>(new TimerGadgetsView(m_canvas));
        view->setOwner(true);
        view->show();
        views.append(view);
    }
    for (const QPointer<GadgetsView> &view : qAsConst(views)) {
        QTRY_VERIFY_WITH_TIMEOUT(opened(view), kWaitMs);
        // As the teacher sees it under the mouse: the close button shown.
        view->rootObject()->setProperty("$hovered", true);
    }
    QTest::qWait(300);
    QVERIFY(LiveObjects::textures(closeButton) > before);

    for (int index : closeOrder) {
        views.at(index)->close();
        QTRY_VERIFY_WITH_TIMEOUT(!views.at(index), kWaitMs);
    }
    QCOMPARE(LiveObjects::textures(closeButton), before);
}

void tst_GadgetViews::studentRace()
{
    RaceGadgetsView::setRacePrepareTime(1);
    auto race = new RaceGadgetsView(m_canvas);
    QSignalSpy started(race, &RaceGadgetsView::raceStarted);
    race->show();
    QCOMPARE(sceneValue(race, "main", "shownView").toString(), QStringLiteral("prepare"));
    QCOMPARE(sceneValue(race, "main", "interactive").toBool(), false);
    clickAt(race, contentCentre(race));
    QCOMPARE(started.count(), 0);

    // After the count-in the race button; one press counts.
    QTRY_COMPARE_WITH_TIMEOUT(sceneValue(race, "main", "shownView").toString(),
                              QStringLiteral("start"), kWaitMs);
    clickAt(race, contentCentre(race));
    clickAt(race, contentCentre(race));
    QCOMPARE(started.count(), 1);

    race->startRacing();
    QCOMPARE(sceneValue(race, "main", "shownView").toString(), QStringLiteral("process"));
    race->setRaceWinnerId(7);
    race->setRaceWinnerName(QStringLiteral("小明"));
    race->finishRacing();
    QCOMPARE(sceneValue(race, "main", "shownView").toString(), QStringLiteral("finish"));
    QCOMPARE(race->getRaceWinnerId(), 7);
    // Students only look at the result.
    QSignalSpy chosen(race, &RaceGadgetsView::raceChosen);
    clickAt(race, contentCentre(race));
    QCOMPARE(chosen.count(), 0);
}

void tst_GadgetViews::ownerRaceRunsOut()
{
    RaceGadgetsView::setRacePrepareTime(1);
    RaceGadgetsView::setRaceTotalTime(1);
    auto race = new RaceGadgetsView(m_canvas);
    race->setOwner(true);
    race->show();
    QCOMPARE(sceneValue(race, "main", "shownView").toString(), QStringLiteral("start"));
    QSignalSpy started(race, &RaceGadgetsView::raceStarted);
    QSignalSpy finished(race, &RaceGadgetsView::raceFinished);
    QSignalSpy chosen(race, &RaceGadgetsView::raceChosen);
    clickAt(race, contentCentre(race));
    QCOMPARE(started.count(), 1);

    race->startRacing();
    QCOMPARE(sceneValue(race, "main", "shownView").toString(), QStringLiteral("prepare"));
    race->setTotalPeople(3);
    race->increaseCurrentPeople();
    QCOMPARE(sceneValue(race, nullptr, "$raceCurrentPeople").toInt(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(sceneValue(race, "main", "shownView").toString(),
                              QStringLiteral("process"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);

    race->setRaceWinnerId(-1);
    race->setRaceWinnerName(QString());
    race->finishRacing();
    clickAt(race, contentCentre(race));
    clickAt(race, contentCentre(race));
    QCOMPARE(chosen.count(), 1);
    race->restartRacing();
    QCOMPARE(sceneValue(race, "main", "shownView").toString(), QStringLiteral("start"));
    QCOMPARE(race->getRaceWinnerId(), 0);
    QCOMPARE(sceneValue(race, nullptr, "$raceTotalPeople").toInt(), 0);
    QCOMPARE(sceneValue(race, nullptr, "$raceCurrentPeople").toInt(), 0);
}

void tst_GadgetViews::timerCountsDownToTheAlarm()
{
    auto timer = new TimerGadgetsView(m_canvas);
    timer->show();
    QObject *box = scene(timer, "box");
    QObject *main = scene(timer, "main");
    QVERIFY(box && main);

    // Every tick is one change of the time; the end comes one tick after the display shows 0.
    QList<int> ticks;
    QList<int> statusAtTick;
    timer->setCurrentTime(5);
    QTimer poll;
    int last = 5;
    connect(&poll, &QTimer::timeout, this, [&] {
        const int now = timer->getCurrentTime();
        if (now != last) {
            ticks << now;
            statusAtTick << main->property("$clockStatus").toInt();
            last = now;
        }
    });
    poll.start(20);
    timer->startCountingDown();
    QCOMPARE(main->property("$clockStatus").toInt(), int(TimerGadgetsView::Running));
    QTRY_COMPARE_WITH_TIMEOUT(ticks, (QList<int>{4, 3, 2, 1, 0}), 8000);
    QCOMPARE(statusAtTick.last(), int(TimerGadgetsView::Running));
    QVERIFY(!timer->findChild<SoundEffect *>());
    QTRY_COMPARE_WITH_TIMEOUT(main->property("$clockStatus").toInt(),
                              int(TimerGadgetsView::Finished), 3000);
    QCOMPARE(ticks.size(), 5);
    auto alarm = timer->findChild<SoundEffect *>();
    QVERIFY(alarm);
    QCOMPARE(alarm->source(), QUrl(QStringLiteral("qrc:/sound/Timer.wav")));
    QCOMPARE(alarm->volume(), 0.8);
    QVERIFY(alarm->isPlaying());
    QVERIFY(QFile::exists(QStringLiteral(":/sound/Timer.wav")));

    // A new start silences it.
    timer->setCurrentTime(3);
    timer->startCountingDown();
    QVERIFY(!alarm->isPlaying());
}

void tst_GadgetViews::timerBorrows()
{
    auto timer = new TimerGadgetsView(m_canvas);
    timer->show();
    timer->setCurrentTime(600);
    QCOMPARE(timer->getCurrentTime(), 600);
    timer->startCountingDown();
    QTRY_COMPARE_WITH_TIMEOUT(timer->getCurrentTime(), 599, 3000);
    // An hour or more still counts down.
    timer->setCurrentTime(3600);
    QTRY_COMPARE_WITH_TIMEOUT(timer->getCurrentTime(), 3599, 3000);
}

void tst_GadgetViews::timerDefaultAndRestart()
{
    TimerGadgetsView::setDefaultTime(60);
    auto timer = new TimerGadgetsView(m_canvas);
    timer->setOwner(true);
    timer->show();
    QObject *buttons = scene(timer, "buttons");
    QVERIFY(buttons);
    QTRY_COMPARE_WITH_TIMEOUT(timer->getCurrentTime(), 60, kWaitMs);
    QCOMPARE(buttons->property("kind").toString(), QStringLiteral("start"));

    // The teacher started 3 s (the manager's doing); the class default stays 60.
    timer->setCurrentTime(3);
    timer->startCountingDown();
    QCOMPARE(sceneValue(timer, "main", "$clockTime").toInt(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(sceneValue(timer, "main", "$clockStatus").toInt(),
                              int(TimerGadgetsView::Finished), 8000);
    QCOMPARE(buttons->property("kind").toString(), QStringLiteral("restart"));
    auto alarm = timer->findChild<SoundEffect *>();
    QVERIFY(alarm && alarm->isPlaying());

    // Restart: back to the last started time, alarm off, ready to start; nothing leaves.
    QSignalSpy start(timer, &TimerGadgetsView::startButtonClicked);
    QMetaObject::invokeMethod(buttons, "restartButtonClicked");
    QCOMPARE(timer->getCurrentTime(), 3);
    QCOMPARE(sceneValue(timer, "main", "$clockStatus").toInt(), int(TimerGadgetsView::Default));
    QVERIFY(!alarm->isPlaying());
    QCOMPARE(start.count(), 0);

    // With no default the teacher's window shows 00:00 and offers no start.
    TimerGadgetsView::setDefaultTime(0);
    auto empty = new TimerGadgetsView(m_canvas);
    empty->setOwner(true);
    empty->show();
    QTest::qWait(50);
    QCOMPARE(empty->getCurrentTime(), 0);
    QCOMPARE(scene(empty, "buttons")->property("kind").toString(), QString());

    // A window given a time at once keeps it over the default.
    TimerGadgetsView::setDefaultTime(60);
    auto given = new TimerGadgetsView(m_canvas);
    given->setOwner(true);
    given->setCurrentTime(42);
    given->show();
    QTest::qWait(50);
    QCOMPARE(given->getCurrentTime(), 42);
}

void tst_GadgetViews::timerDigitsByHand()
{
    auto timer = new TimerGadgetsView(m_canvas);
    timer->setOwner(true);
    timer->show();
    QTRY_VERIFY_WITH_TIMEOUT(opened(timer), kWaitMs);
    timer->setCurrentTime(9); // 00:09

    // The box sits below the close button row; units are 28 wide, buttons 16 high.
    auto box = qobject_cast<QQuickItem *>(scene(timer, "box"));
    const QPoint origin = box->mapToScene(QPointF(0, 0)).toPoint();
    const QPoint secondsUp = origin + QPoint(124 + 14, 11 + 8);
    const QPoint tensOfMinutesDown = origin + QPoint(14 + 14, 11 + 70);

    clickAt(timer, secondsUp);
    QCOMPARE(timer->getCurrentTime(), 0); // 9 wraps to 0, the tens stay
    QTest::qWait(400);
    clickAt(timer, tensOfMinutesDown);
    QCOMPARE(timer->getCurrentTime(), 50 * 60); // 0 wraps to 5

    // A student's digits do not move.
    auto student = new TimerGadgetsView(m_canvas);
    student->show();
    QTRY_VERIFY_WITH_TIMEOUT(opened(student), kWaitMs);
    student->setCurrentTime(9);
    clickAt(student, secondsUp);
    QCOMPARE(student->getCurrentTime(), 9);
}

void tst_GadgetViews::grabs()
{
    const QString winner = QStringLiteral("王小明");
    QVERIFY2(glyphsFound(QFont(QStringLiteral("微软雅黑")), winner + QStringLiteral("抢答中")),
             "no font draws the Chinese texts");

    auto race = new RaceGadgetsView(m_canvas);
    race->setOwner(true);
    race->show();
    race->setRaceWinnerId(12);
    race->setRaceWinnerName(winner);
    race->finishRacing();
    TimerGadgetsView::setDefaultTime(60);
    auto timer = new TimerGadgetsView(m_canvas);
    timer->setOwner(true);
    timer->show();
    QTRY_VERIFY_WITH_TIMEOUT(opened(race) && opened(timer), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(timer->getCurrentTime(), 60, kWaitMs);
    // As the teacher sees the timer under the mouse: close and start buttons shown.
    timer->rootObject()->setProperty("$hovered", true);
    QTest::qWait(600); // the name's pop, the digits and the buttons settle

    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    const QImage raceImage = race->grab().toImage();
    QVERIFY(raceImage.save(QStringLiteral(LS_GRAB_DIR "/gadget-race-result.png")));
    const QImage timerImage = timer->grab().toImage();
    QVERIFY(timerImage.save(QStringLiteral(LS_GRAB_DIR "/gadget-timer.png")));
    QVERIFY(m_canvas->grab().save(QStringLiteral(LS_GRAB_DIR "/gadget-canvas.png")));

    // The name is drawn in the result's blue inside the button, and the whole window fits
    // its content.
    QCOMPARE(raceImage.size(), race->size() * raceImage.devicePixelRatio());
    QVERIFY2(pixelsLike(raceImage, QColor(0x1A, 0xA5, 0xFF)) > 80,
             qPrintable(QString::number(pixelsLike(raceImage, QColor(0x1A, 0xA5, 0xFF)))));
    // The digits are dark on the white fields.
    QVERIFY(pixelsLike(timerImage, QColor(0x2B, 0x3A, 0x4D)) > 100);
}

int main(int argc, char **argv)
{
    LiveObjects::follow(true);
    int failed = 0;
    {
        CustomQApplication app(argc, argv);
        tst_GadgetViews test;
        failed = QTest::qExec(&test, argc, argv);
    }
    // Objects of Qt's own outlive main, and the record of them with it.
    LiveObjects::follow(false);
    return failed;
}

#include "tst_gadgetviews.moc"
