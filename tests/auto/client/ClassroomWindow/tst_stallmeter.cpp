// The stall meter the classroom tests judge the interface thread by: work on the thread counts,
// a machine that keeps the thread or the display server off a processor does not.

#include "StallMeter.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

using LS::Test::StallMeter;

namespace {

// The X server of this test's display (the peer of its socket), or 0.
pid_t displayServer()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray path =
        "/tmp/.X11-unix/X" + display.mid(display.lastIndexOf(':') + 1).split('.').value(0);
    for (const int offset : {1, 0}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        ucred peer = {};
        socklen_t peerLength = sizeof peer;
        const bool found =
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address),
                      socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()))) ==
                0 &&
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0;
        ::close(fd);
        if (found)
            return peer.pid;
    }
    return 0;
}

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

// The display server of this test alone is moved to one processor at the lowest priority, beside
// busy threads: each question the interface thread asks it waits for a processor.
void tst_StallMeter::leavesOutTheDisplayServersWait()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    StallMeter meter;
    QVERIFY(meter.seesDisplayServer());
    const pid_t server = displayServer();
    QVERIFY(server > 0);

    cpu_set_t allowed;
    QCOMPARE(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int processor = 0;
    while (!CPU_ISSET(processor, &allowed))
        ++processor;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    QCOMPARE(sched_setaffinity(server, sizeof one, &one), 0);
    QCOMPARE(setpriority(PRIO_PROCESS, id_t(server), 19), 0);

    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<QThread>> busy;
    for (int i = 0; i < 3; ++i) {
        busy.emplace_back(QThread::create([&stop, one] {
            sched_setaffinity(0, sizeof one, &one);
            while (!stop.load(std::memory_order_relaxed)) {
            }
        }));
        busy.back()->start();
    }
    QTest::qWait(50);

    meter.restart();
    QElapsedTimer clock;
    clock.start();
    int asked = 0;
    while (clock.elapsed() < 300 && asked < 1000) {
        QCursor::pos(); // a round trip to the server
        ++asked;
    }
    const qint64 blocked = clock.elapsed();
    const qint64 stall = meter.longestStallMs();
    stop = true;
    for (auto &thread : busy)
        thread->wait();

    if (blocked < 150)
        QSKIP(qPrintable(QStringLiteral("the display server answered %1 questions in %2 ms")
                             .arg(asked)
                             .arg(blocked)));
    QVERIFY2(stall < blocked / 3,
             qPrintable(QStringLiteral("%1 ms of %2 ms blocked on the display server, %3 questions")
                            .arg(stall)
                            .arg(blocked)
                            .arg(asked)));
}

QTEST_MAIN(tst_StallMeter)
#include "tst_stallmeter.moc"
