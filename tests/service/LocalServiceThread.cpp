#include "LocalServiceThread.h"

#include "LocalService.h"

namespace LS {
namespace Test {

LocalServiceThread::LocalServiceThread(QObject *parent)
    : QThread(parent), m_service(new LocalService)
{
    m_service->moveToThread(this);
}

LocalServiceThread::~LocalServiceThread()
{
    if (!isRunning()) {
        delete m_service;
        return;
    }
    // Its sockets and timers belong to the thread, so they must end there.
    LocalService *service = m_service;
    QMetaObject::invokeMethod(
        service, [service] { delete service; }, Qt::BlockingQueuedConnection);
    quit();
    wait();
}

quint16 LocalServiceThread::startAndWait(quint16 port)
{
    if (!isRunning())
        start();
    bool ok = false;
    QMetaObject::invokeMethod(
        m_service, [this, port, &ok] { ok = m_service->start(port); },
        Qt::BlockingQueuedConnection);
    return ok ? m_service->port() : 0;
}

void LocalServiceThread::stopAndWait()
{
    if (!isRunning())
        return;
    QMetaObject::invokeMethod(
        m_service, [this] { m_service->stop(); }, Qt::BlockingQueuedConnection);
}

QString LocalServiceThread::baseUrl() const
{
    return m_service->baseUrl();
}

} // namespace Test
} // namespace LS
