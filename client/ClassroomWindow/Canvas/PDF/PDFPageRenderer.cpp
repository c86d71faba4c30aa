#include "PDFPageRenderer.h"

#include "ClassroomWindow/Canvas/PDF/PDFPage.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"
#include "IPDFReader.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSharedPointer>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace LS {

// What the rendering thread works on, shared with the renderer so that a render may outlive
// the window that asked for it.
struct PDFPageRenderer::Work
{
    // Only the rendering thread uses it once the thread runs, and lets it go at its end.
    QSharedPointer<Plugin::IPDFReader> reader;
    QMutex mutex;
    QWaitCondition wake;
    QVector<int> queue;
    int width = 0;
    int busyPage = -1;
    int busyWidth = 0;
    bool stop = false;
    // Results are handed to the renderer under the lock; null once it is gone.
    PDFPageRenderer *renderer = nullptr;
    // Read by the plug-in while it renders, without the lock.
    std::atomic<bool> abort{false};
};

namespace {

// The threads of closed renderers, still rendering or not yet deleted. Never destroyed: the
// plug-in unloads during static destruction and waits for them first.
struct ClosedRenders
{
    QMutex mutex;
    std::vector<QThread *> threads;
};

ClosedRenders &closedRenders()
{
    static auto *renders = new ClosedRenders;
    return *renders;
}

} // namespace

PDFPageRenderer::PDFPageRenderer(PDFReader &reader, QObject *parent)
    : QObject(parent), m_work(std::make_shared<Work>())
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { qAddPostRoutine(&PDFPageRenderer::waitForClosed); });
    m_work->reader = reader.shared();
    m_work->renderer = this;
    m_thread = QThread::create([work = m_work] { run(*work); });
    m_thread->setObjectName(QStringLiteral("PDFPageRenderer"));
    m_thread->start();
}

PDFPageRenderer::~PDFPageRenderer()
{
    {
        QMutexLocker locker(&m_work->mutex);
        m_work->stop = true;
        m_work->renderer = nullptr;
        m_work->queue.clear();
    }
    // A heavy page takes seconds; closing its window must not wait for the rest of it.
    m_work->abort.store(true);
    m_work->wake.wakeAll();
    ClosedRenders &closed = closedRenders();
    QMutexLocker locker(&closed.mutex);
    // Those that have ended since the last close go now.
    auto &threads = closed.threads;
    const auto ended = std::stable_partition(threads.begin(), threads.end(),
                                             [](QThread *thread) { return !thread->isFinished(); });
    for (auto it = ended; it != threads.end(); ++it) {
        (*it)->wait();
        delete *it;
    }
    threads.erase(ended, threads.end());
    threads.push_back(m_thread);
}

void PDFPageRenderer::waitForClosed()
{
    std::vector<QThread *> threads;
    {
        ClosedRenders &closed = closedRenders();
        QMutexLocker locker(&closed.mutex);
        threads.swap(closed.threads);
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
}

void PDFPageRenderer::request(const QVector<int> &pages, int width)
{
    QMutexLocker locker(&m_work->mutex);
    m_work->queue = pages;
    m_work->width = width;
    if (m_work->busyWidth == width)
        m_work->queue.removeAll(m_work->busyPage);
    if (!m_work->queue.isEmpty())
        m_work->wake.wakeAll();
}

void PDFPageRenderer::run(Work &work)
{
    QMutexLocker locker(&work.mutex);
    for (;;) {
        while (!work.stop && work.queue.isEmpty())
            work.wake.wait(&work.mutex);
        if (work.stop)
            break;
        const int page = work.queue.takeFirst();
        const int width = work.width;
        work.busyPage = page;
        work.busyWidth = width;
        locker.unlock();
        const QImage image = work.reader ? PDFPage::imageFrom(work.reader->renderPageUnlessAborted(
                                               page, width, -1, work.abort))
                                         : QImage();
        locker.relock();
        // No longer busy as the page is handed over: the book may drop it and want it again
        // at once, and must then get it rendered anew.
        work.busyPage = -1;
        work.busyWidth = 0;
        // Handed over while the lock keeps the renderer from going; a result still queued
        // when it goes is dropped with it.
        if (PDFPageRenderer *renderer = work.renderer) {
            QMetaObject::invokeMethod(
                renderer,
                [renderer, page, width, image] { emit renderer->rendered(page, width, image); },
                Qt::QueuedConnection);
        }
    }
    locker.unlock();
    // The page is closed already; the document goes here when the window has gone.
    work.reader.reset();
}

} // namespace LS
