// The thread build's Qt library (tests/sanitizers/tsan_qt_*): what Qt hands over stays quiet,
// and a race beside Qt's hand-overs is still reported. One case per run, named by the argument:
// "handovers" must end without a report; "after-post" and "other-mutex" must be reported.
#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Payload
{
    std::string text;
};

} // namespace

Q_DECLARE_METATYPE(Payload)

namespace {

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void sent(Payload payload);
};

class Task : public QRunnable
{
public:
    explicit Task(int *out) : m_out(out), m_value(7) {}
    void run() override { *m_out = m_value; }

private:
    int *m_out;
    int m_value;
};

// Values handed between threads only through Qt.
int handovers()
{
    QMutex mutex;
    QReadWriteLock lock;
    QWaitCondition ready;
    int guarded = 0;
    int shared = 0;
    bool posted = false;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            QMutexLocker locker(&mutex);
            ++guarded;
        }
        QWriteLocker writing(&lock);
        shared = 1;
        QMutexLocker locker(&mutex);
        posted = true;
        ready.wakeAll();
    });
    {
        QMutexLocker locker(&mutex);
        while (!posted)
            ready.wait(&mutex);
        guarded += 1000;
    }
    worker.join();
    {
        QReadLocker reading(&lock);
        if (shared != 1)
            return 1;
    }

    // A queued signal with an argument of our own type, and a queued call, from a plain thread;
    // a blocking call that returns a value made on the other thread.
    qRegisterMetaType<Payload>();
    Emitter emitter;
    QObject receiver;
    std::string received;
    int made = 0;
    QObject::connect(&emitter, &Emitter::sent, &receiver,
                     [&received](const Payload &payload) { received = payload.text; });
    QThread thread;
    thread.start();
    QObject onThread;
    onThread.moveToThread(&thread);
    QMetaObject::invokeMethod(
        &onThread, [&made] { made = 5; }, Qt::BlockingQueuedConnection);
    std::thread sender([&] {
        Payload payload;
        payload.text = std::string(64, 'x');
        emit emitter.sent(payload);
        QMetaObject::invokeMethod(
            &receiver, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    sender.join();
    thread.quit();
    thread.wait();

    // A function and a runnable on the pool.
    int fromFunction = 0;
    int fromTask = 0;
    QThreadPool::globalInstance()->start([&fromFunction] { fromFunction = 3; });
    QThreadPool::globalInstance()->start(new Task(&fromTask));
    QThreadPool::globalInstance()->waitForDone();
    return guarded == 2000 && received.size() == 64 && made == 5 && fromFunction == 3 &&
                   fromTask == 7
               ? 0
               : 1;
}

// Written after the queued call that reads it was posted: a race.
int afterPost()
{
    QObject receiver;
    int late = 0;
    std::thread worker([&] {
        QMetaObject::invokeMethod(
            &receiver,
            [&late] {
                std::printf("%d\n", late);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        late = 1;
    });
    QCoreApplication::exec();
    worker.join();
    return 0;
}

// Guarded by two different mutexes: a race.
int otherMutex()
{
    QMutex first;
    QMutex second;
    int value = 0;
    std::thread worker([&] {
        QMutexLocker locker(&first);
        ++value;
    });
    {
        QMutexLocker locker(&second);
        ++value;
    }
    worker.join();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *which = argc > 1 ? argv[1] : "";
    if (!*which)
        return handovers();
    if (std::strcmp(which, "after-post") == 0)
        return afterPost();
    if (std::strcmp(which, "other-mutex") == 0)
        return otherMutex();
    std::fprintf(stderr, "usage: %s [after-post|other-mutex]\n", argv[0]);
    return 2;
}

#include "tst_tsanqt.moc"
