/*
 * Owns a LocalService that lives on this thread and carries calls from other threads over to it.
 */
#include "LocalServiceThread.h"

#include "LocalService.h"
#include "ServiceOnThread.h"

namespace LS {
namespace Test {

LocalServiceThread::LocalServiceThread(QObject *parent)
    : QThread(parent), m_service(new LocalService)
{
    // Works only because the service has no parent: Qt does not move an object that has one.
    m_service->moveToThread(this);
}

LocalServiceThread::~LocalServiceThread()
{
    endServiceOnThread(this, m_service);
}

quint16 LocalServiceThread::startAndWait(quint16 port)
{
    return startServiceOnThread(this, m_service, port);
}

void LocalServiceThread::stopAndWait()
{
    // With no event loop the blocking call below would never return.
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
