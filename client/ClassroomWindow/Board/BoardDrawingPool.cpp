#include "BoardDrawingPool.h"

#include "Common/UsableProcessors.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace LS {
namespace {

// About a quarter of a 60 Hz frame on the interface thread.
qint64 g_frameShare = 1024;
qint64 g_frameLeft = g_frameShare;

struct Job
{
    BoardDrawingPool::Take take;
    std::shared_ptr<std::atomic_bool> withdrawn;
};

// Interface thread only.
QHash<quint64, Job> &jobs()
{
    static QHash<quint64, Job> pending;
    return pending;
}

quint64 g_lastTicket = 0;
bool g_held = false;
QVector<QPair<quint64, QImage>> &heldImages()
{
    static QVector<QPair<quint64, QImage>> held;
    return held;
}

void deliver(quint64 ticket, QImage image)
{
    if (g_held) {
        heldImages().append({ticket, std::move(image)});
        return;
    }
    const Job job = jobs().take(ticket);
    if (job.take)
        job.take(std::move(image));
}

// Where the helpers hand their images over: made on the interface thread before the pool, so
// that it outlives the pool, whose end waits for the jobs still running.
QObject *receiver()
{
    static QObject object;
    return &object;
}

} // namespace

QThreadPool *BoardDrawingPool::pool()
{
    receiver();
    static QThreadPool threads;
    static const bool sized = [] {
        // The interface thread waits for none of their jobs.
        threads.setMaxThreadCount(qMax(1, usableProcessors()));
        return true;
    }();
    Q_UNUSED(sized)
    return &threads;
}

quint64 BoardDrawingPool::start(Draw draw, Take take)
{
    const quint64 ticket = ++g_lastTicket;
    auto withdrawn = std::make_shared<std::atomic_bool>(false);
    jobs().insert(ticket, Job{std::move(take), withdrawn});
    QObject *to = receiver();
    pool()->start([draw = std::move(draw), withdrawn, ticket, to] {
        QImage image;
        if (!*withdrawn)
            image = draw();
        // Posted to an object that outlives the pool: the owner may be gone by now.
        QMetaObject::invokeMethod(
            to, [ticket, image]() mutable { deliver(ticket, std::move(image)); },
            Qt::QueuedConnection);
    });
    return ticket;
}

void BoardDrawingPool::withdraw(quint64 ticket)
{
    const auto it = jobs().find(ticket);
    if (it == jobs().end())
        return;
    *it->withdrawn = true;
    jobs().erase(it);
}

int BoardDrawingPool::pending()
{
    return jobs().size();
}

void BoardDrawingPool::beginFrame()
{
    g_frameLeft = g_frameShare;
}

bool BoardDrawingPool::takeFrameShare(qint64 cost)
{
    if (cost > g_frameLeft)
        return false;
    g_frameLeft -= cost;
    return true;
}

qint64 BoardDrawingPool::frameShare()
{
    return g_frameShare;
}

void BoardDrawingPool::setFrameShare(qint64 cost)
{
    g_frameShare = qMax<qint64>(0, cost);
    g_frameLeft = qMin(g_frameLeft, g_frameShare);
}

void BoardDrawingPool::holdDeliveries(bool held)
{
    g_held = held;
    if (held)
        return;
    const QVector<QPair<quint64, QImage>> waiting = std::move(heldImages());
    heldImages().clear();
    for (const auto &image : waiting)
        deliver(image.first, image.second);
}

void BoardDrawingPool::waitForHelpers()
{
    pool()->waitForDone();
}

void BoardDrawingPool::forEachInParallel(int count,
                                         const std::function<void(int)> &work,
                                         int perHelper)
{
    struct Shared
    {
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        std::mutex mutex;
        std::condition_variable finished;
    };
    auto shared = std::make_shared<Shared>();
    const auto take = [shared, count, &work] {
        for (int i = shared->next++; i < count; i = shared->next++) {
            work(i);
            if (++shared->done == count) {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->finished.notify_all();
            }
        }
    };
    QThreadPool *threads = pool();
    const int helpers = qMin(threads->maxThreadCount() - 1, count / qMax(1, perHelper));
    // A helper that starts after every index was taken touches `shared` only.
    for (int h = 0; h < helpers; ++h)
        threads->start(take);
    take();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done.load() == count; });
}

} // namespace LS
