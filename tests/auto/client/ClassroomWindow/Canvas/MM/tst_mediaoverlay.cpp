// The media toolbar and the overlay over players: times, the slider's clicks and drags, the
// key-time mark and tip, the play-status views, clicks on the overlay, the toolbar's hiding and
// the layout; grabbed for a look.

#include "ClassroomWindow/Canvas/MM/MMMaskLayer.h"
#include "ClassroomWindow/Canvas/MM/MMToolbarSlider.h"
#include "ClassroomWindow/Canvas/MM/MMToolbarView.h"
#include "Common/MovieLabel.h"
#include "SkinTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace LS;

namespace {

// The host's background colour. grabs() reads it back through the toolbar: blue is 160, so about
// 160 * 3 / 10 = 48 has to remain there.
const QColor kBackdrop(40, 90, 160);

// Searches the whole subtree by object name and returns null when nothing matches, which some
// tests use to assert that a widget is absent. The default QWidget type is enough for visibility,
// geometry and enabled checks.
template<typename T = QWidget> T *named(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Takes the first argument of each recorded emission, in order of emission. The spied signal must
// carry at least one argument, as first() may not be called on an empty list.
QList<int> ints(const QSignalSpy &spy)
{
    QList<int> list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.first().toInt());
    return list;
}

// The total and current labels' texts, in that order.
QStringList timeLabels(QWidget *toolbar)
{
    // Both labels have the same object name, so only their order among the toolbar's children
    // tells them apart.
    QStringList texts;
    for (QLabel *label : toolbar->findChildren<QLabel *>(QStringLiteral("MMToolbarLabel")))
        texts << label->text();
    return texts;
}

// Delivers the event synchronously and straight to the widget, with no hit-testing and without the
// real pointer, so pos is in that widget's own coordinates.
void send(QWidget *widget,
          QEvent::Type type,
          const QPoint &pos,
          Qt::MouseButton button = Qt::LeftButton)
{
    // On a release, Qt's buttons() no longer contains the button that went up; that one is found
    // only in button(). Press and move report it as held.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A hover: no button pressed or held. The named widget gets the event even if a child lies under
// pos, which lets a test hand the overlay a position above its toolbar.
void moveOver(QWidget *widget, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Asks the style where the handle is, in the slider's coordinates. QSlider::initStyleOption() is
// protected, so the option is filled in by hand from the slider's public state; the range and
// position must be current, as they decide where the handle lies.
QRect handleRect(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

} // namespace

// Each test row runs on a new host window and overlay, built by init() and torn down by cleanup().
// The tests set state through the overlay's public methods or send mouse events, then check the
// overlay's signals and the child widgets found by type or object name.
class tst_MediaOverlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timeTexts_data();
    void timeTexts();
    void sliderTip_data();
    void sliderTip();
    void currentTimeIgnoredWhileSeeking();
    void sliderReports_data();
    void sliderReports();
    void keyTimeMark_data();
    void keyTimeMark();
    void keyTimeTip();
    void playStatusViews_data();
    void playStatusViews();
    void overlayClicks_data();
    void overlayClicks();
    void controlsFollowControllable();
    void buttonsAndLoopMode();
    void toolbarHidesWithoutPointerMovement();
    void layout_data();
    void layout();
    void grabs();

private:
    void makeOverlay(bool withLoopButtons);

    // Top-level window that owns everything below it; deleting it deletes the overlay, the toolbar
    // and the slider.
    QWidget *m_host = nullptr;
    MMMaskLayer *m_overlay = nullptr;
    // Looked up inside the overlay, not owned. Like m_slider, it is valid only until that overlay
    // is deleted, and makeOverlay() has to look it up again.
    MMToolbarView *m_toolbar = nullptr;
    MMToolbarSlider *m_slider = nullptr;
};

void tst_MediaOverlay::initTestCase()
{
    Test::applySkin();
}

// Runs before every data row, so no row sees state left by another. The fixed 800 by 450 size is
// what the positions used in the tests, such as (20, 20) for a point outside the toolbar, rely on.
void tst_MediaOverlay::init()
{
    m_host = new QWidget;
    m_host->setAutoFillBackground(true);
    m_host->setPalette(QPalette(kBackdrop));
    m_host->setGeometry(100, 100, 800, 450);
    makeOverlay(true);
}

// Builds the overlay, or replaces the present one, and looks up its toolbar and slider again. Any
// widget pointer a test took from the former overlay is dead afterwards. A failing QVERIFY here
// returns from this helper only, not from the test that called it.
void tst_MediaOverlay::makeOverlay(bool withLoopButtons)
{
    // Null on the call from init(), where delete does nothing; on a second call within a test it
    // removes the overlay that init() made.
    delete m_overlay;
    m_overlay = new MMMaskLayer(withLoopButtons, m_host);
    m_overlay->setGeometry(m_host->rect());
    m_toolbar = m_overlay->findChild<MMToolbarView *>();
    m_slider = m_overlay->findChild<MMToolbarSlider *>();
    // isVisible() is true only if all ancestors are shown too, so the visibility checks need both
    // the host and the overlay on screen.
    m_host->show();
    m_overlay->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
}

void tst_MediaOverlay::cleanup()
{
    delete m_host;
    m_host = nullptr;
    // The overlay went with its parent. Without this reset the next makeOverlay() would delete it
    // a second time.
    m_overlay = nullptr;
}

// Times are in seconds, and both labels show the hours even when they are zero. 3725 is 1 * 3600 +
// 2 * 60 + 5, hence 01:02:05; the total has a slash in front.
void tst_MediaOverlay::timeTexts_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("totalText");
    QTest::addColumn<QString>("currentText");

    QTest::newRow("nothing") << 0 << 0 << "/00:00:00"
                             << "00:00:00";
    QTest::newRow("seconds") << 59 << 42 << "/00:00:59"
                             << "00:00:42";
    QTest::newRow("hour, minutes, seconds") << 3725 << 125 << "/01:02:05"
                                            << "00:02:05";
    QTest::newRow("current over an hour") << 7200 << 3725 << "/02:00:00"
                                          << "01:02:05";
}

// The slider works in whole seconds from 0 to the total, so a slider value can be compared
// directly with a time.
void tst_MediaOverlay::timeTexts()
{
    QFETCH(int, total);
    QFETCH(int, current);
    m_overlay->SetTotalTime(total);
    m_overlay->SetCurrTime(current);

    QCOMPARE(m_slider->minimum(), 0);
    QCOMPARE(m_slider->maximum(), total);
    QCOMPARE(m_slider->singleStep(), 1);
    QFETCH(QString, totalText);
    QFETCH(QString, currentText);
    QCOMPARE(timeLabels(m_toolbar), (QStringList{totalText, currentText}));
    QCOMPARE(m_overlay->GetCurrTime(), current);
}

// Unlike the labels, the tip shows hours only when there are some: 3599 gives 59:59, while 3725
// gives 01:02:05.
void tst_MediaOverlay::sliderTip_data()
{
    QTest::addColumn<int>("secs");
    QTest::addColumn<QString>("tip");
    QTest::newRow("under a minute") << 7 << "00:07";
    QTest::newRow("minutes") << 125 << "02:05";
    QTest::newRow("just under an hour") << 3599 << "59:59";
    QTest::newRow("an hour on") << 3725 << "01:02:05";
}

void tst_MediaOverlay::sliderTip()
{
    QFETCH(int, secs);
    // Longer than every row's time, because setSliderPosition() clamps to the slider's maximum.
    m_overlay->SetTotalTime(7200);
    // QAbstractSlider emits sliderMoved from setSliderPosition() only while the slider is down, so
    // this must come first for the two calls to act as a drag.
    m_slider->setSliderDown(true);
    m_slider->setSliderPosition(secs);
    QTRY_VERIFY(QToolTip::isVisible());
    QTEST(QToolTip::text(), "tip");
    m_slider->setSliderDown(false);
    // QToolTip keeps one tip for the whole application, so it is dismissed before the next row
    // looks for its own.
    QToolTip::hideText();
}

// While the user holds the slider, playback progress must not pull it away. A time set between
// press and release changes neither the slider nor the current label; once the button is up, the
// same call takes effect.
void tst_MediaOverlay::currentTimeIgnoredWhileSeeking()
{
    m_overlay->SetTotalTime(100);
    m_overlay->SetCurrTime(10);
    QSignalSpy reports(m_overlay, &MMMaskLayer::signal_posChanged);
    const QPoint groove(m_slider->width() / 2, m_slider->height() / 2);
    send(m_slider, QEvent::MouseButtonPress, groove);
    QVERIFY(m_toolbar->isSeeking());
    // Read after the press, since the press itself moves the slider from 10 to about the middle of
    // the range.
    const int held = m_slider->value();

    m_overlay->SetCurrTime(80);
    QCOMPARE(m_slider->value(), held);
    // The total of 100 seconds reads 00:01:40, and the current label still has the 10 set before
    // the press, neither 80 nor the held position.
    QCOMPARE(timeLabels(m_toolbar), (QStringList{"/00:01:40", "00:00:10"}));

    send(m_slider, QEvent::MouseButtonRelease, groove);
    QVERIFY(!m_toolbar->isSeeking());
    // Press and release on the groove give a single report between them, with the position held
    // and not the 80 set meanwhile.
    QCOMPARE(ints(reports), QList<int>{held});
    m_overlay->SetCurrTime(80);
    QCOMPARE(m_slider->value(), 80);
}

void tst_MediaOverlay::sliderReports_data()
{
    QTest::addColumn<bool>("onHandle");
    QTest::addColumn<int>("reports");
    QTest::newRow("click on the groove") << false << 1;
    QTest::newRow("drag of the handle") << true << 2;
}

// Counts the seek reports of one gesture and checks their values. A groove click reports once and
// a handle drag twice, and in both cases every report carries the value the slider ends on.
void tst_MediaOverlay::sliderReports()
{
    QFETCH(bool, onHandle);
    m_overlay->SetTotalTime(100);
    m_overlay->SetCurrTime(20);
    QSignalSpy positions(m_overlay, &MMMaskLayer::signal_posChanged);
    const int y = m_slider->height() / 2;
    if (onHandle) {
        const QPoint handle = handleRect(m_slider).center();
        send(m_slider, QEvent::MouseButtonPress, handle);
        // Shows that the press hit the handle, so the following move is a real drag.
        QVERIFY(m_slider->isSliderDown());
        send(m_slider, QEvent::MouseMove, QPoint(handle.x() + m_slider->width() / 3, y));
        send(m_slider, QEvent::MouseButtonRelease, QPoint(handle.x() + m_slider->width() / 3, y));
        // A third of the width is about 33 of the 100 seconds, which takes the handle from 20 to
        // somewhere past 50. The bound is loose because the handle's width, which the style sets,
        // affects the exact value.
        QVERIFY(m_slider->value() > 40);
    } else {
        // On a slider 400 wide this would be x = 301, and 100 * 301 / 400 = 75.25 is cut to the
        // value 75.
        const int x = m_slider->width() * 3 / 4 + 1;
        send(m_slider, QEvent::MouseButtonPress, QPoint(x, y));
        send(m_slider, QEvent::MouseButtonRelease, QPoint(x, y));
        // The handle jumps to the point pressed, whatever the style does with a groove press.
        QCOMPARE(m_slider->value(), int(100 * (double(x) / m_slider->width())));
    }
    QFETCH(int, reports);
    QList<int> expected;
    for (int i = 0; i < reports; ++i)
        expected << m_slider->value();
    QCOMPARE(ints(positions), expected);
    QVERIFY(!m_toolbar->isSeeking());
}

// A key time counts only strictly between 0 and the total: with a total of 100, both 0 and 100 are
// refused.
void tst_MediaOverlay::keyTimeMark_data()
{
    QTest::addColumn<int>("t");
    QTest::addColumn<bool>("placed");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("negative") << -5 << false;
    QTest::newRow("the end") << 100 << false;
    QTest::newRow("beyond the end") << 150 << false;
    QTest::newRow("inside") << 30 << true;
}

// The total has to be set before the key time, since it decides both whether the time is accepted
// and where the mark goes. A refused first time leaves keyTime() at -1, no mark and a null
// position.
void tst_MediaOverlay::keyTimeMark()
{
    QFETCH(int, t);
    QFETCH(bool, placed);
    m_overlay->SetTotalTime(100);
    m_overlay->setToolBarKeyTime(t);
    QCOMPARE(m_toolbar->keyTime(), placed ? t : -1);
    QCOMPARE(m_toolbar->keyTimeMark() != nullptr, placed);
    if (!placed) {
        QCOMPARE(m_toolbar->keyTimeMarkPosition(), QPoint());
        return;
    }
    QLabel *mark = m_toolbar->keyTimeMark();
    QCOMPARE(mark->objectName(), QStringLiteral("MMToolbarViewKeyTimeMark"));
    QCOMPARE(mark->size(), QSize(4, 14));
    QCOMPARE(m_toolbar->keyTimeMarkSize(), QSize(4, 14));
    // In toolbar coordinates: the slider's left edge plus the time's share of its width. With a
    // slider 300 wide, time 30 of 100 lies 90 pixels in. The 13 centres a mark 14 high in the
    // toolbar's 40.
    const QPoint at(m_slider->x() + int(t * (float(m_slider->width()) / 100.f)), 13);
    QCOMPARE(mark->pos(), at);
    QVERIFY(mark->isVisible());
    // keyTimeMarkPosition() is relative to the overlay, so the toolbar's own position is added.
    QCOMPARE(m_toolbar->keyTimeMarkPosition(), m_toolbar->pos() + at);

    // Later times are stored, but the mark stays where it was put.
    m_overlay->setToolBarKeyTime(60);
    // A refused time does not clear a stored one: 60 is still there after this call.
    m_overlay->setToolBarKeyTime(0);
    QCOMPARE(m_toolbar->keyTime(), 60);
    QCOMPARE(m_toolbar->keyTimeMark(), mark);
    QCOMPARE(mark->pos(), at);
}

// The tip needs a mark to hang on, is created once however often it is asked for, stays hidden
// until the pointer enters the mark, and hides again when the pointer leaves.
void tst_MediaOverlay::keyTimeTip()
{
    makeOverlay(false);
    m_overlay->setReplayKeyTimeTip(); // without a mark: nothing
    QVERIFY(!named<QLabel>(m_overlay, "MMMaskLayerKeyTime"));

    m_overlay->SetTotalTime(3600);
    m_overlay->setToolBarKeyTime(600);
    m_overlay->setReplayKeyTimeTip();
    m_overlay->setReplayKeyTimeTip();
    const QList<QLabel *> tips =
        m_overlay->findChildren<QLabel *>(QStringLiteral("MMMaskLayerKeyTime"));
    QCOMPARE(tips.size(), 1);
    QLabel *tip = tips.first();
    const QPoint mark = m_toolbar->keyTimeMarkPosition();
    // The tip is centred over the mark: 2 is half the mark's width of 4, and 38 half the tip's
    // width of 76. Its lower edge is 14 above the mark's top: with the mark at y = 403, the tip
    // starts at 403 - 14 - 33 = 356.
    QCOMPARE(tip->geometry(), QRect(mark.x() + 2 - 38, mark.y() - 14 - 33, 76, 33));
    QVERIFY(tip->isHidden());

    // Sent by hand, so the hover does not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(m_toolbar->keyTimeMark(), &enter);
    QVERIFY(tip->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_toolbar->keyTimeMark(), &leave);
    QVERIFY(tip->isHidden());

    QSignalSpy seeks(m_overlay, &MMMaskLayer::signal_posChanged);
    // A click on the mark is a seek to the key time, reported through the same signal as the
    // slider's.
    QTest::mouseClick(m_toolbar->keyTimeMark(), Qt::LeftButton);
    QCOMPARE(ints(seeks), QList<int>{600});

    // The tip goes with the toolbar.
    QCoreApplication::sendEvent(m_toolbar->keyTimeMark(), &enter);
    m_toolbar->hide();
    QVERIFY(tip->isHidden());
}

void tst_MediaOverlay::playStatusViews_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("pauseIcon");
    QTest::addColumn<bool>("endTip");
    QTest::addColumn<bool>("playButton");
    QTest::addColumn<bool>("loading");

    QTest::newRow("playing") << 0 << false << false << false << false;
    QTest::newRow("paused") << 1 << true << false << true << false;
    QTest::newRow("loading") << 2 << false << false << true << true;
    QTest::newRow("ended") << 3 << false << true << true << false;
    // Any other status is stored and changes no view: these are the paused views set first.
    QTest::newRow("other") << 7 << true << false << true << false;
}

void tst_MediaOverlay::playStatusViews()
{
    QFETCH(int, status);
    // Every row starts from the same used state: Loading turns the loading views on, then Paused
    // has to turn them off and show its own. The playing row thus proves that the pause views are
    // taken down, not merely that they were never shown.
    m_overlay->SetState(MMMaskLayer::Loading);
    m_overlay->SetState(MMMaskLayer::Paused);
    m_overlay->SetState(MMMaskLayer::PlayStatus(status));
    QCOMPARE(int(m_overlay->GetState()), status);

    QFETCH(bool, pauseIcon);
    QFETCH(bool, endTip);
    QFETCH(bool, playButton);
    QFETCH(bool, loading);
    QCOMPARE(named(m_overlay, "ReplayMaskLayerPauseIcon")->isVisible(), pauseIcon);
    QCOMPARE(named(m_overlay, "ReplayMaskLayerEndToast")->isVisible(), endTip);
    QCOMPARE(named(m_overlay, "MMToolbarPlayBtn")->isVisible(), playButton);
    // Exactly one of the two buttons shows; the play button stands for every state except playing.
    QCOMPARE(named(m_overlay, "MMToolbarPauseBtn")->isVisible(), !playButton);
    QCOMPARE(named(m_overlay, "ReplayMaskLayerLoadingBackLabel")->isVisible(), loading);
    auto *animation = m_overlay->findChild<MovieLabel *>();
    QCOMPARE(animation->isVisible(), loading);
    QVERIFY(animation->movie()->isValid());
    // The animation must also stop when it is hidden, not just disappear from view.
    QCOMPARE(animation->movie()->state() == QMovie::Running, loading);
}

// Only a left click on a controllable overlay acts, and only while playing or paused; it then asks
// for the opposite state.
void tst_MediaOverlay::overlayClicks_data()
{
    QTest::addColumn<bool>("controllable");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("plays");
    QTest::addColumn<int>("pauses");

    QTest::newRow("playing: pause") << true << 0 << int(Qt::LeftButton) << 0 << 1;
    QTest::newRow("paused: play") << true << 1 << int(Qt::LeftButton) << 1 << 0;
    QTest::newRow("loading: nothing") << true << 2 << int(Qt::LeftButton) << 0 << 0;
    QTest::newRow("ended: nothing") << true << 3 << int(Qt::LeftButton) << 0 << 0;
    QTest::newRow("right button") << true << 1 << int(Qt::RightButton) << 0 << 0;
    QTest::newRow("not controllable, paused") << false << 1 << int(Qt::LeftButton) << 0 << 0;
    QTest::newRow("not controllable, playing") << false << 0 << int(Qt::LeftButton) << 0 << 0;
}

void tst_MediaOverlay::overlayClicks()
{
    QFETCH(bool, controllable);
    QFETCH(int, status);
    QFETCH(int, button);
    m_overlay->SetControllable(controllable);
    m_overlay->SetState(MMMaskLayer::PlayStatus(status));
    QSignalSpy plays(m_overlay, &MMMaskLayer::signal_play);
    QSignalSpy pauses(m_overlay, &MMMaskLayer::signal_pause);

    // With the host at 800 by 450 the toolbar starts at (100, 390), so this point is on the
    // overlay alone.
    QTest::mouseClick(m_overlay, Qt::MouseButton(button), Qt::NoModifier, QPoint(20, 20));
    QTEST(plays.count(), "plays");
    QTEST(pauses.count(), "pauses");

    // A click on the toolbar (here on its time label) never reaches the overlay.
    QTest::mouseClick(named(m_toolbar, "MMToolbarLabel"), Qt::MouseButton(button));
    QTest::mouseClick(m_toolbar, Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
    // The spies go on counting, so the same expected numbers show that the toolbar clicks added
    // nothing.
    QTEST(plays.count(), "plays");
    QTEST(pauses.count(), "pauses");
}

void tst_MediaOverlay::controlsFollowControllable()
{
    const char *controls[] = {"MMToolbarSlider", "MMToolbarPlayBtn", "MMToolbarPauseBtn",
                              "MMToolbarLoopBtn", "MMToolbarNotLoopBtn"};
    // Off first, then on, so that the second pass proves the controls are enabled again.
    for (bool controllable : {false, true}) {
        m_overlay->SetControllable(controllable);
        QCOMPARE(m_overlay->IsControllable(), controllable);
        for (const char *name : controls) {
            // Checked before the next line uses the pointer; the name is passed as the message so
            // that a failure tells which control it was.
            QVERIFY2(named(m_toolbar, name), name);
            QVERIFY2(named(m_toolbar, name)->isEnabled() == controllable, name);
        }
    }
}

// Play and pause swap on the click itself, while the loop buttons wait for SetLoopState(). The
// visible loop button stands for the present mode: the loop button appears once looping has been
// switched on.
void tst_MediaOverlay::buttonsAndLoopMode()
{
    QSignalSpy plays(m_overlay, &MMMaskLayer::signal_play);
    QSignalSpy pauses(m_overlay, &MMMaskLayer::signal_pause);
    QSignalSpy loops(m_overlay, &MMMaskLayer::signal_loopClicked);
    QSignalSpy notLoops(m_overlay, &MMMaskLayer::signal_notLoopClicked);
    auto *play = named<QPushButton>(m_toolbar, "MMToolbarPlayBtn");
    auto *pause = named<QPushButton>(m_toolbar, "MMToolbarPauseBtn");
    auto *loop = named<QPushButton>(m_toolbar, "MMToolbarLoopBtn");
    auto *notLoop = named<QPushButton>(m_toolbar, "MMToolbarNotLoopBtn");

    QVERIFY(pause->isVisible() && !play->isVisible());
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pauses.count(), 1);
    QVERIFY(!m_toolbar->isPlaying());
    QVERIFY(play->isVisible() && !pause->isVisible());
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(plays.count(), 1);
    QVERIFY(m_toolbar->isPlaying());
    QVERIFY(pause->isVisible() && !play->isVisible());

    QCOMPARE(loop->toolTip(), QStringLiteral("循环播放"));
    QCOMPARE(notLoop->toolTip(), QStringLiteral("单次播放"));
    QVERIFY(notLoop->isVisible() && !loop->isVisible());
    QTest::mouseClick(notLoop, Qt::LeftButton);
    QCOMPARE(notLoops.count(), 1);
    // Only the owner switches the buttons, once it has acted.
    QVERIFY(notLoop->isVisible() && !loop->isVisible());
    m_overlay->SetLoopState(true);
    QVERIFY(loop->isVisible() && !notLoop->isVisible());
    QTest::mouseClick(loop, Qt::LeftButton);
    QCOMPARE(loops.count(), 1);

    // Deletes the buttons that play, pause, loop and notLoop point to; they must not be used below
    // this line.
    makeOverlay(false);
    QVERIFY(!named(m_toolbar, "MMToolbarLoopBtn"));
    QVERIFY(!named(m_toolbar, "MMToolbarNotLoopBtn"));
    // Without loop buttons these two setters have nothing to switch or disable there; the test
    // only needs them to get through.
    m_overlay->SetLoopState(true);
    m_overlay->SetControllable(false);
}

void tst_MediaOverlay::toolbarHidesWithoutPointerMovement()
{
    // Shown with the overlay, hidden 3 s later.
    m_overlay->hide();
    // init() has already shown the overlay, so it is hidden and shown again to measure the delay
    // from a known moment.
    QElapsedTimer shown;
    m_overlay->show();
    shown.start();
    QVERIFY(m_toolbar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_toolbar->isHidden(), 5000);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(shown.elapsed() >= 2850, qPrintable(QString::number(shown.elapsed())));

    auto *timer = m_overlay->findChild<QTimer *>();
    QVERIFY(timer && timer->isSingleShot());
    // A move outside the toolbar shows it and starts the 3 s again; over it, it stays.
    moveOver(m_overlay, QPoint(30, 30));
    QVERIFY(m_toolbar->isVisible());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);
    // Sent to the overlay itself with a point inside the toolbar's rectangle, and this must stop
    // the countdown.
    moveOver(m_overlay, m_toolbar->geometry().center());
    QVERIFY(!timer->isActive());
    QTest::qWait(200);
    moveOver(m_overlay, QPoint(30, 30));
    QVERIFY(timer->isActive());
    // The countdown begins again at the full 3000 ms; 300 ms are left for delays in the test run.
    QVERIFY(timer->remainingTime() > 2700);
}

// The odd size pins down the rounding. For 1001 by 563 the toolbar is 3 * 1001 / 4 = 750 wide, at
// x = (1001 - 750) / 2 = 125 and y = 563 - 60 = 503.
void tst_MediaOverlay::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("16:9") << QSize(800, 450);
    QTest::newRow("odd sizes") << QSize(1001, 563);
}

void tst_MediaOverlay::layout()
{
    QFETCH(QSize, size);
    // The overlay is not in a layout, so resizing the host does not resize it; both are set here.
    m_host->resize(size);
    m_overlay->resize(size);
    const int w = size.width();
    const int h = size.height();
    QCOMPARE(m_toolbar->geometry(), QRect((w - 3 * w / 4) / 2, h - 40 - 20, 3 * w / 4, 40));
    const struct
    {
        const char *name;
        QSize size;
    } centred[] = {{"ReplayMaskLayerPauseIcon", {60, 60}},
                   {"ReplayMaskLayerEndToast", {150, 50}},
                   {"ReplayMaskLayerLoadingBackLabel", {60, 60}}};
    for (const auto &child : centred) {
        QCOMPARE(
            named(m_overlay, child.name)->geometry(),
            QRect(QPoint((w - child.size.width()) / 2, (h - child.size.height()) / 2), child.size));
    }
    QCOMPARE(m_overlay->findChild<MovieLabel *>()->geometry(),
             QRect((w - 48) / 2, (h - 48) / 2, 48, 48));
    // The slider takes what the buttons and times leave; nothing overlaps.
    const QList<QLabel *> times =
        m_toolbar->findChildren<QLabel *>(QStringLiteral("MMToolbarLabel"));
    // Child order is not screen order: the total comes first in the list but stands to the right
    // of the current time.
    QLabel *total = times.at(0);
    QLabel *current = times.at(1);
    QWidget *notLoop = named(m_toolbar, "MMToolbarNotLoopBtn");
    QCOMPARE(m_slider->x(), 40 + 20 + 40);
    // QRect::right() is x + width - 1, so adding 1 gives the first free column; the 20 is the gap.
    // The checks below use the same sum.
    QCOMPARE(notLoop->x(), m_slider->geometry().right() + 1 + 20);
    QCOMPARE(current->x(), notLoop->geometry().right() + 1 + 20);
    QCOMPARE(total->x(), current->geometry().right() + 1);
    QCOMPARE(total->geometry().right() + 1 + 20, m_toolbar->width());
    // The label must be at least as wide as its text, or the time would be cut off.
    QVERIFY(total->width() >= total->fontMetrics().horizontalAdvance(total->text()));
}

// Saves pictures of the paused, ended, loading and replay looks for viewing by eye. Besides the
// saving itself, only the toolbar's transparency is checked.
void tst_MediaOverlay::grabs()
{
    const QString dir = QStringLiteral(LS_GRAB_DIR);
    QDir().mkpath(dir);
    m_overlay->SetEndTip(QStringLiteral("视频播放结束"));
    m_overlay->SetTotalTime(3725);
    m_overlay->SetCurrTime(1250);

    m_overlay->SetState(MMMaskLayer::Paused);
    m_overlay->SetLoopState(true);
    QImage paused = m_host->grab().toImage();
    QVERIFY(paused.save(dir + QStringLiteral("/media_overlay_paused.png")));
    // The toolbar's dark glass lets 30 % of the picture through.
    const QRect bar = m_toolbar->geometry();
    // The overlay fills the host from its origin, so the toolbar's geometry can be used directly
    // as a position in the host's picture.
    const QColor glass = paused.pixelColor(bar.left() + 20, bar.top() + 5);
    // Blue must come out within 3 of 48, that is from 45 to 51, which also means that the glass
    // adds almost no blue of its own.
    QVERIFY2(qAbs(glass.blue() - kBackdrop.blue() * 3 / 10) <= 3, qPrintable(glass.name()));

    m_overlay->SetState(MMMaskLayer::Ended);
    m_overlay->SetCurrTime(0);
    QVERIFY(m_host->grab().save(dir + QStringLiteral("/media_overlay_ended.png")));
    m_overlay->SetState(MMMaskLayer::Loading);
    QVERIFY(m_host->grab().save(dir + QStringLiteral("/media_overlay_loading.png")));

    // The replay's overlay: no loop buttons, the class start marked and tipped.
    makeOverlay(false);
    // Set before the key time, which is measured against it: 600 of 3000 puts the mark a fifth of
    // the way along the slider.
    m_overlay->SetTotalTime(3000);
    m_overlay->SetCurrTime(900);
    m_overlay->setToolBarKeyTime(600);
    m_overlay->setReplayKeyTimeTip();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(m_toolbar->keyTimeMark(), &enter);
    QVERIFY(m_host->grab().save(dir + QStringLiteral("/media_overlay_replay.png")));
}

// The class is defined only in this source, so main() gets it as a plain QObject through this
// function. The caller owns the result.
QObject *createMediaOverlayTest()
{
    return new tst_MediaOverlay;
}

#include "tst_mediaoverlay.moc"
