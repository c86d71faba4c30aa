#include "Common/BatchRenderer.h"
#include "Common/LottieView.h"
#include "Common/SimpleLottieView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

using LS::LottieView;

namespace {

const int kTimeout = 5000;

// The test animations draw a red 10 x 10 box in one of four expectedSlots of a 40 x 10 picture; the
// slot tells which frame was painted. -1: no box.
int paintedSlot(const QImage &image)
{
    int found = -1;
    for (int slot = 0; slot < 4; ++slot) {
        const QColor c = image.pixelColor(5 + 10 * slot, 5);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
            if (found != -1)
                return -2;
            found = slot;
        }
    }
    return found;
}

bool isBlue(const QColor &c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

QString asset(const char *name)
{
    return QStringLiteral(":/TestLottie/") + QLatin1String(name);
}

QTimer *frameTimer(LottieView &view)
{
    return view.findChild<QTimer *>();
}

// An animation known to the renderer without any widget around it.
class BareAnimation : public LS::ILottie
{
public:
    explicit BareAnimation(const QByteArray &content) : m_content(content) {}
    int getEndFrame() const override { return 3; }
    int getStartFrame() const override { return 0; }
    QByteArray getSourceContent() const override { return m_content; }

private:
    QByteArray m_content;
};

// Ends the process when a step does not end in time: a hung destructor cannot be left behind.
class Watchdog
{
public:
    explicit Watchdog(const char *what) : m_what(what)
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(10), [this] { return m_finished; })) {
                qCritical("%s did not end within 10 s", m_what);
                std::_Exit(EXIT_FAILURE);
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    const char *m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace

class tst_LottieView : public QObject
{
    Q_OBJECT

private slots:
    void readsDocument_data();
    void readsDocument();
    void paintsFramesInOrderAndLoops_data();
    void paintsFramesInOrderAndLoops();
    void scalesToWidgetUnlessFixedSize();
    void playsAtFileRateAndDeletesWhenFinished();
    void loopsAskedNumberOfTimes();
    void hideKeepsFrameAndShowContinues();
    void stopRewindsFinishedView();
    void stopInMidPlayThenPlayAgain();
    void servesTwoViewsAtOnce();
    void unreadableSources();
    void startAfterEndPaintsNothingAndFinishes();
    void shortAnimationDoesNotStallTheThread();
    void simpleViewStartsAtDesignSize();
    void finishedViewPlayedAgainStaysFinished_data();
    void finishedViewPlayedAgainStaysFinished();
    void rendererStopsWhileAnotherThreadAsksForFrames();
};

void tst_LottieView::readsDocument_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    QTest::newRow("fr 50") << asset("steps.json") << 20 << 0 << 3;
    QTest::newRow("fr 25") << asset("rate25.json") << 40 << 0 << 9;
    QTest::newRow("no fr") << asset("norate.json") << 16 << 0 << 3;
    QTest::newRow("fr 0") << asset("zerorate.json") << 16 << 0 << 3;
    QTest::newRow("ip 5") << asset("offset.json") << 20 << 5 << 8;
    QTest::newRow("not json") << asset("broken.json") << 16 << 0 << 0;
    QTest::newRow("loading mark") << QStringLiteral(":/Lottie/web_loading.json") << 33 << 0 << 25;
    QTest::newRow("praise") << QStringLiteral(":/Lottie/PraiseAnimation.json") << 40 << 0 << 39;
    QTest::newRow("playing") << QStringLiteral(":/Lottie/PlayingAnimation.json") << 33 << 0 << 29;
}

void tst_LottieView::readsDocument()
{
    QFETCH(QString, file);
    QFETCH(int, interval);
    QFETCH(int, start);
    QFETCH(int, end);

    if (file.endsWith(QLatin1String("broken.json")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be parsed")));
    LottieView view(file, {}, nullptr);
    QCOMPARE(frameTimer(view)->interval(), interval);
    QCOMPARE(view.getStartFrame(), start);
    QCOMPARE(view.getEndFrame(), end);
    QVERIFY(!frameTimer(view)->isActive());
}

void tst_LottieView::paintsFramesInOrderAndLoops_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("loops");
    QTest::addColumn<QList<int>>("expectedSlots");

    // rlottie treats the end frame as exclusive and draws it like the frame before.
    const QList<int> pass = {0, 1, 2, 2};
    QTest::newRow("one pass") << asset("steps.json") << 1 << pass;
    QTest::newRow("two passes") << asset("steps.json") << 2 << pass + pass;
    QTest::newRow("first frame 5") << asset("offset.json") << 1 << pass;
}

// Each grab paints the view's current frame once, which steps the view by one frame.
void tst_LottieView::paintsFramesInOrderAndLoops()
{
    QFETCH(QString, file);
    QFETCH(int, loops);
    QFETCH(QList<int>, expectedSlots);

    LottieView view(file, {}, nullptr);
    view.setLoop(loops);
    QCOMPARE(view.size(), QSize(40, 10));
    BatchRenderer *renderer = BatchRenderer::instance();
    QList<int> painted;
    for (int i = 0; i < expectedSlots.size() + 1; ++i) {
        const int frame = view.getStartFrame() + i % 4;
        if (i < expectedSlots.size())
            QTRY_VERIFY_WITH_TIMEOUT(renderer->getFrame(&view, frame), kTimeout);
        const int slot = paintedSlot(view.grab().toImage());
        if (slot != -1)
            painted << slot;
    }
    QCOMPARE(painted, expectedSlots);
}

void tst_LottieView::scalesToWidgetUnlessFixedSize()
{
    // A 100 x 100 design with a blue box over its top-left quarter.
    struct Case
    {
        bool fixed;
        QSize size;
        QPoint inside;
        QPoint outside;
    };
    const Case cases[] = {{false, QSize(50, 50), QPoint(20, 20), QPoint(30, 30)},
                          {true, QSize(100, 100), QPoint(45, 45), QPoint(55, 55)}};
    for (const Case &c : cases) {
        LottieView view(asset("large.json"),
                        c.fixed ? LottieView::FixedSize : LottieView::LottieFlags(), nullptr);
        QCOMPARE(view.size(), QSize(100, 100));
        QCOMPARE(view.minimumSize() == QSize(100, 100), c.fixed);
        view.resize(50, 50);
        QCOMPARE(view.size(), c.size);
        QTRY_VERIFY_WITH_TIMEOUT(BatchRenderer::instance()->getFrame(&view, 0), kTimeout);
        const QImage image = view.grab().toImage();
        QVERIFY2(isBlue(image.pixelColor(c.inside)), c.fixed ? "fixed" : "scaled");
        QVERIFY2(!isBlue(image.pixelColor(c.outside)), c.fixed ? "fixed" : "scaled");
    }
}

void tst_LottieView::playsAtFileRateAndDeletesWhenFinished()
{
    // 40 frames at 25 per second, played once.
    QPointer<LottieView> view = new LottieView(
        QStringLiteral(":/Lottie/PraiseAnimation.json"),
        LottieView::PlayOnce | LottieView::AutoPlay | LottieView::DeleteWhenFinished, nullptr);
    QSignalSpy finished(view.data(), &LottieView::finished);
    QElapsedTimer clock;
    clock.start();
    view->show();
    QVERIFY(frameTimer(*view)->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
    // The first frame is painted on showing, 39 more on ticks, then the tick that finds the
    // end. Coarse timers may fire a little early.
    QVERIFY2(clock.elapsed() >= 40 * 38, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), kTimeout);
}

void tst_LottieView::loopsAskedNumberOfTimes()
{
    LottieView view(asset("steps.json"), {}, nullptr);
    view.setLoop(3);
    QSignalSpy finished(&view, &LottieView::finished);
    QElapsedTimer clock;
    clock.start();
    view.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
    QVERIFY2(clock.elapsed() >= 10 * 20, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!frameTimer(view)->isActive());
    // Finished: playing again does not replay; the first tick finds the end again.
    view.play();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kTimeout);
    QVERIFY(!frameTimer(view)->isActive());
}

void tst_LottieView::hideKeepsFrameAndShowContinues()
{
    LottieView view(asset("rate25.json"), LottieView::PlayOnce, nullptr);
    BatchRenderer *renderer = BatchRenderer::instance();
    const auto firstPrepared = [&] {
        for (int frame = 0; frame <= 9; ++frame) {
            if (renderer->getFrame(&view, frame))
                return frame;
        }
        return -1;
    };
    QSignalSpy finished(&view, &LottieView::finished);
    view.show();
    // At most five of the ten 40 ms frames: the last ones are still to be prepared.
    QTest::qWait(150);
    view.hide();
    QVERIFY(!frameTimer(view)->isActive());

    // The renderer was handed the view's frame; nothing moves while hidden.
    int current = -1;
    QTRY_VERIFY_WITH_TIMEOUT((current = firstPrepared()) > 0, kTimeout);
    QTest::qWait(200);
    QCOMPARE(firstPrepared(), current);
    QCOMPARE(finished.count(), 0);

    QMutex mutex;
    QList<int> prepared;
    const QMetaObject::Connection connection = connect(
        renderer, &BatchRenderer::frameReady, renderer,
        [&](LS::ILottie *animator, int frame) {
            QMutexLocker locker(&mutex);
            if (animator == &view)
                prepared << frame;
        },
        Qt::DirectConnection);
    const auto disconnectAtEnd = qScopeGuard([&] { disconnect(connection); });
    view.show();
    QVERIFY(frameTimer(view)->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);

    // Continued from that frame: nothing before it was prepared again within the pass.
    QMutexLocker locker(&mutex);
    const QList<int> pass = prepared.mid(0, prepared.indexOf(9));
    for (int frame : pass)
        QVERIFY2(frame >= current, qPrintable(QString::number(frame)));
}

void tst_LottieView::stopRewindsFinishedView()
{
    LottieView view(asset("steps.json"), LottieView::PlayOnce, nullptr);
    QSignalSpy finished(&view, &LottieView::finished);
    view.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
    view.stop();
    view.play();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kTimeout);
}

void tst_LottieView::stopInMidPlayThenPlayAgain()
{
    // Stopping leaves frames ahead of the rewound position in the cache; playback must
    // still find the first frame prepared again.
    LottieView view(asset("rate25.json"), LottieView::PlayOnce, nullptr);
    QSignalSpy finished(&view, &LottieView::finished);
    view.show();
    QTest::qWait(200);
    QCOMPARE(finished.count(), 0);
    view.stop();
    view.play();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
}

void tst_LottieView::servesTwoViewsAtOnce()
{
    LottieView first(asset("steps.json"), LottieView::AutoPlay, nullptr);
    LottieView second(asset("steps.json"), LottieView::AutoPlay, nullptr);
    first.setLoop(5);
    second.setLoop(4);
    QSignalSpy firstDone(&first, &LottieView::finished);
    QSignalSpy secondDone(&second, &LottieView::finished);
    first.show();
    second.show();
    QTRY_COMPARE_WITH_TIMEOUT(secondDone.count(), 1, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(firstDone.count(), 1, kTimeout);

    // A view going away mid-play leaves the other one served.
    LottieView third(asset("rate25.json"), LottieView::PlayOnce | LottieView::AutoPlay, nullptr);
    QSignalSpy thirdDone(&third, &LottieView::finished);
    {
        LottieView gone(asset("rate25.json"), LottieView::AutoPlay, nullptr);
        gone.show();
        third.show();
        QTest::qWait(60);
    }
    QTRY_COMPARE_WITH_TIMEOUT(thirdDone.count(), 1, kTimeout);
}

void tst_LottieView::unreadableSources()
{
    // Missing: nothing is loaded, registered or started.
    LottieView missing(asset("missing.json"), LottieView::AutoPlay, nullptr);
    QVERIFY(!frameTimer(missing)->isActive());
    QVERIFY(!BatchRenderer::instance()->gotoFrame(&missing, 0));

    // Not a Lottie document: registered, shows nothing, and still plays its one frame.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be parsed")));
    LottieView broken(asset("broken.json"), LottieView::AutoPlay | LottieView::PlayOnce, nullptr);
    broken.resize(40, 10);
    QSignalSpy finished(&broken, &LottieView::finished);
    broken.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
    QCOMPARE(paintedSlot(broken.grab().toImage()), -1);
}

void tst_LottieView::startAfterEndPaintsNothingAndFinishes()
{
    // A praise view of such a document must still go away.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be parsed")));
    QPointer<LottieView> view = new LottieView(
        asset("reversed.json"), LottieView::PlayOnce | LottieView::DeleteWhenFinished, nullptr);
    QCOMPARE(view->getStartFrame(), 8);
    QCOMPARE(view->getEndFrame(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(BatchRenderer::instance()->getFrame(view, 8), kTimeout);
    QCOMPARE(paintedSlot(view->grab().toImage()), -1);
    QSignalSpy finished(view.data(), &LottieView::finished);
    view->show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), kTimeout);
}

void tst_LottieView::shortAnimationDoesNotStallTheThread()
{
    // Fewer frames than the cache holds: the thread must still return to its wait, or the
    // GUI thread would block on its lock below.
    LottieView single(asset("single.json"), LottieView::AutoPlay, nullptr);
    single.setLoop(3);
    QSignalSpy finished(&single, &LottieView::finished);
    single.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
}

void tst_LottieView::simpleViewStartsAtDesignSize()
{
    LS::SimpleLottieView view(asset("steps.json"), nullptr);
    QCOMPARE(view.minimumSize(), QSize(40, 10));
    QCOMPARE(view.maximumSize(), QSize(40, 10));
    QVERIFY(frameTimer(view)->isActive());
    QSignalSpy finished(&view, &LottieView::finished);
    view.show();
    QTest::qWait(300);
    QCOMPARE(finished.count(), 0); // plays for ever
}

void tst_LottieView::finishedViewPlayedAgainStaysFinished_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("praise") << QStringLiteral(":/Lottie/PraiseAnimation.json");
    QTest::newRow("steps") << asset("steps.json");
}

// Played, repainted, played and hidden, then shown: the finished view must neither paint a
// frame past its end nor start another pass.
void tst_LottieView::finishedViewPlayedAgainStaysFinished()
{
    QFETCH(QString, file);

    LottieView view(file, LottieView::PlayOnce, nullptr);
    QSignalSpy finished(&view, &LottieView::finished);
    view.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeout);
    view.repaint();
    view.play();
    view.hide();
    view.show();
    const int interval = frameTimer(view)->interval();
    for (int i = 0; i < 10; ++i) {
        view.repaint();
        QTest::qWait(interval);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!frameTimer(view)->isActive(), kTimeout);
    QTest::qWait(5 * interval);
    QVERIFY(!frameTimer(view)->isActive());
    if (file == asset("steps.json"))
        QCOMPARE(paintedSlot(view.grab().toImage()), -1);

    // Restarted from its first frame it plays its pass once more.
    view.stop();
    const int before = finished.count();
    view.play();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), before + 1, kTimeout);
    QVERIFY(!frameTimer(view)->isActive());
}

// Each round a second thread keeps waking the render thread while the renderer is destroyed;
// the destructor must find the thread stopping every time.
void tst_LottieView::rendererStopsWhileAnotherThreadAsksForFrames()
{
    QFile file(asset("steps.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    BareAnimation animation(file.readAll());

    for (int round = 0; round < 300; ++round) {
        BatchRenderer *renderer = BatchRenderer::instance();
        renderer->registerAnimator(&animation);
        renderer->start();

        // The asker stops waking the thread once the stop is asked for, as a GUI thread busy in
        // the destructor would: the destructor's own wake-up is then the only one.
        std::atomic<bool> stop{false};
        std::thread asker([&] {
            for (int frame = 0; !stop && !renderer->isInterruptionRequested();
                 frame = (frame + 1) % 4) {
                renderer->gotoFrame(&animation, frame);
                if (renderer->getFrame(&animation, frame))
                    renderer->frameRendered(&animation, frame);
            }
        });
        // The render thread ends before the destructor goes on, so the asker is gone while the
        // renderer is still whole.
        connect(
            renderer, &QThread::finished, renderer,
            [&] {
                stop = true;
                asker.join();
            },
            Qt::DirectConnection);
        std::this_thread::sleep_for(std::chrono::microseconds(100 + 10 * (round % 50)));

        Watchdog watchdog("destroying the renderer");
        BatchRenderer::deleteInstance();
        QVERIFY(!asker.joinable());
    }
}

QTEST_MAIN(tst_LottieView)
#include "tst_lottieview.moc"
