// The stall meter the classroom tests judge the interface thread by: work on the thread counts,
// a machine that keeps the thread or the display server off a processor does not.

#include "StallMeter.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

using LS::Test::StallMeter;
using LS::Test::forEachThreadOfThisProcess;

namespace {

// Work on this thread for `ms` of processor time, however long a loaded machine makes that.
void work(qint64 ms)
{
    const auto used = [] {
        timespec now = {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    const qint64 start = used();
    while (used() - start < ms) {
    }
}

} // namespace

class tst_StallMeter : public QObject
{
    Q_OBJECT

private slots:
    void countsWorkOnTheThread();
    void leavesOutTheDisplayServersWait();
    void leavesOutTheQmlLoadersWait();
    void leavesOutTheDrawingPoolsWait();
};

void tst_StallMeter::countsWorkOnTheThread()
{
    StallMeter meter;
    QTest::qWait(20);
    work(150);
    QVERIFY2(meter.longestStallMs() >= 140, qPrintable(QString::number(meter.longestStallMs())));
    QTest::qWait(20); // the gap has closed and is kept
    QVERIFY2(meter.longestStallMs() >= 140, qPrintable(QString::number(meter.longestStallMs())));
}

// A thread or process of this test moved to one processor at the lowest priority, beside busy
// threads: whatever the interface thread asks of it waits for a processor.
class Starved
{
public:
    explicit Starved(pid_t id)
    {
        cpu_set_t allowed;
        sched_getaffinity(0, sizeof allowed, &allowed);
        int processor = 0;
        while (!CPU_ISSET(processor, &allowed))
            ++processor;
        CPU_ZERO(&m_one);
        CPU_SET(processor, &m_one);
        m_ready = sched_setaffinity(id, sizeof m_one, &m_one) == 0 &&
                  setpriority(PRIO_PROCESS, id_t(id), 19) == 0;
        for (int i = 0; i < 3; ++i) {
            m_busy.emplace_back(QThread::create([this] {
                sched_setaffinity(0, sizeof m_one, &m_one);
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            }));
            m_busy.back()->start();
        }
        QTest::qWait(50);
    }
    ~Starved()
    {
        m_stop = true;
        for (auto &thread : m_busy)
            thread->wait();
    }
    bool ready() const { return m_ready; }

private:
    cpu_set_t m_one;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<QThread>> m_busy;
};

// Asks `ask` again and again for about 300 ms without a turn of the event loop, and checks that
// the meter leaves out the helper's wait. False (and skips) when the helper answered too quickly
// to show anything.
void checkBlockedOnHelper(StallMeter &meter, const std::function<bool()> &ask, const char *helper)
{
    meter.restart();
    QElapsedTimer clock;
    clock.start();
    int asked = 0;
    while (clock.elapsed() < 300 && ask())
        ++asked;
    const qint64 blocked = clock.elapsed();
    const qint64 stall = meter.longestStallMs();
    if (blocked < 150)
        QSKIP(qPrintable(QStringLiteral("the %1 answered %2 times in %3 ms")
                             .arg(helper)
                             .arg(asked)
                             .arg(blocked)));
    QVERIFY2(stall < blocked / 3,
             qPrintable(QStringLiteral("%1 ms of %2 ms blocked on the %3, %4 times")
                            .arg(stall)
                            .arg(blocked)
                            .arg(helper)
                            .arg(asked)));
}

void tst_StallMeter::leavesOutTheDisplayServersWait()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    StallMeter meter;
    QVERIFY(meter.seesDisplayServer());
    const pid_t server = LS::Test::displayServerProcess();
    QVERIFY(server > 0);
    Starved starved(server);
    QVERIFY(starved.ready());
    checkBlockedOnHelper(
        meter,
        [] {
            QCursor::pos(); // a round trip to the server
            return true;
        },
        "display server");
}

// A component loads on the engine's loader thread while the interface thread waits.
void tst_StallMeter::leavesOutTheQmlLoadersWait()
{
    const auto loaders = [] {
        QSet<pid_t> found;
        forEachThreadOfThisProcess([&](pid_t tid, const QByteArray &name) {
            if (name.startsWith("QQmlThread"))
                found.insert(tid);
        });
        return found;
    };
    const QSet<pid_t> before = loaders();
    QQmlEngine engine;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr int kComponents = 400;
    for (int i = 0; i < kComponents; ++i) {
        QFile file(dir.filePath(QStringLiteral("Item%1.qml").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQml 2.0\nQtObject { property int n: " + QByteArray::number(i) +
                   " }\n");
    }
    QQmlComponent first(&engine, QUrl::fromLocalFile(dir.filePath(QStringLiteral("Item0.qml"))));
    QVERIFY2(first.isReady(), qPrintable(first.errorString()));
    const QSet<pid_t> loader = loaders() - before;
    QCOMPARE(loader.size(), 1);

    StallMeter meter; // finds the loader
    Starved starved(*loader.begin());
    QVERIFY(starved.ready());
    int next = 1;
    checkBlockedOnHelper(
        meter,
        [&] {
            QQmlComponent component(
                &engine, QUrl::fromLocalFile(dir.filePath(QStringLiteral("Item%1.qml").arg(next))));
            return component.isReady() && ++next < kComponents;
        },
        "QML loader");
}

// A board's tiles are drawn on pooled threads while the interface thread waits for the last.
void tst_StallMeter::leavesOutTheDrawingPoolsWait()
{
    const auto pooled = [] {
        QSet<pid_t> found;
        forEachThreadOfThisProcess([&](pid_t tid, const QByteArray &name) {
            if (name == "Thread (pooled)")
                found.insert(tid);
        });
        return found;
    };
    const QSet<pid_t> before = pooled();
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    // Waited for by a semaphore: the pool's own wait lets its threads go.
    QSemaphore done;
    std::atomic<pid_t> drawer{0};
    pool.start([&] {
        drawer = pid_t(::gettid());
        done.release();
    });
    QVERIFY(done.tryAcquire(1, 5000));
    QVERIFY(pooled().contains(drawer.load()));
    QVERIFY(!before.contains(drawer.load()));

    StallMeter meter; // finds the pooled thread
    Starved starved(drawer.load());
    QVERIFY(starved.ready());
    checkBlockedOnHelper(
        meter,
        [&] {
            pool.start([&] {
                work(1);
                done.release();
            });
            return done.tryAcquire(1, 5000) && pooled().contains(drawer.load());
        },
        "drawing pool");
}

QTEST_MAIN(tst_StallMeter)
#include "tst_stallmeter.moc"
