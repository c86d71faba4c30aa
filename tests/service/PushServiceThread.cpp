#include "PushServiceThread.h"

#include "PushService.h"

namespace LS {
namespace Test {

PushServiceThread::PushServiceThread(QObject *parent) : QThread(parent), m_service(new PushService)
{
    m_service->moveToThread(this);
}

PushServiceThread::~PushServiceThread()
{
    if (!isRunning()) {
        delete m_service;
        return;
    }
    // Its sockets belong to the thread, so they must end there.
    PushService *service = m_service;
    QMetaObject::invokeMethod(
        service, [service] { delete service; }, Qt::BlockingQueuedConnection);
    quit();
    wait();
}

quint16 PushServiceThread::startAndWait(quint16 port)
{
    if (!isRunning())
        start();
    bool ok = false;
    QMetaObject::invokeMethod(
        m_service, [this, port, &ok] { ok = m_service->start(port); },
        Qt::BlockingQueuedConnection);
    return ok ? m_service->port() : 0;
}

} // namespace Test
} // namespace LS
