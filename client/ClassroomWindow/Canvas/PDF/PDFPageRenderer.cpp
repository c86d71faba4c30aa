#include "PDFPageRenderer.h"

#include "ClassroomWindow/Canvas/PDF/PDFPage.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"
#include "IPDFReader.h"

#include <QThread>

namespace LS {

PDFPageRenderer::PDFPageRenderer(PDFReader &reader, QObject *parent)
    : QObject(parent), m_reader(reader)
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("PDFPageRenderer"));
    m_thread->start();
}

PDFPageRenderer::~PDFPageRenderer()
{
    {
        QMutexLocker locker(&m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    // A heavy page takes seconds; closing its window must not wait for the rest of it.
    m_abort.store(true);
    m_wake.wakeAll();
    m_thread->wait();
    delete m_thread;
}

void PDFPageRenderer::request(const QVector<int> &pages, int width)
{
    QMutexLocker locker(&m_mutex);
    m_queue = pages;
    m_width = width;
    if (m_busyWidth == width)
        m_queue.removeAll(m_busyPage);
    if (!m_queue.isEmpty())
        m_wake.wakeAll();
}

void PDFPageRenderer::run()
{
    QMutexLocker locker(&m_mutex);
    for (;;) {
        while (!m_stop && m_queue.isEmpty())
            m_wake.wait(&m_mutex);
        if (m_stop)
            return;
        const int page = m_queue.takeFirst();
        const int width = m_width;
        m_busyPage = page;
        m_busyWidth = width;
        locker.unlock();
        const QImage image =
            m_reader
                ? PDFPage::imageFrom(m_reader->renderPageUnlessAborted(page, width, -1, m_abort))
                : QImage();
        // No longer busy before the page is handed over: the book may drop it and want it
        // again before this thread takes the lock back, and must then get it rendered anew.
        locker.relock();
        m_busyPage = -1;
        m_busyWidth = 0;
        locker.unlock();
        emit rendered(page, width, image);
        locker.relock();
    }
}

} // namespace LS
