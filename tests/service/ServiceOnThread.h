#pragma once

#include <QMetaObject>
#include <QThread>

namespace LS {
namespace Test {

// What LocalServiceThread and PushServiceThread share: a service object that lives
// on the thread running it and is started, and finally deleted, there.

// Starts the thread if needed and the service on it; returns the port, or 0 when
// the service could not listen.
template<class Service>
quint16 startServiceOnThread(QThread *thread, Service *service, quint16 port)
{
    if (!thread->isRunning())
        thread->start();
    bool ok = false;
    QMetaObject::invokeMethod(
        service, [service, port, &ok] { ok = service->start(port); }, Qt::BlockingQueuedConnection);
    return ok ? service->port() : 0;
}

// Deletes the service, then ends the thread. Its sockets and timers belong to the
// thread, so they must end there.
template<class Service> void endServiceOnThread(QThread *thread, Service *service)
{
    if (!thread->isRunning()) {
        delete service;
        return;
    }
    QMetaObject::invokeMethod(
        service, [service] { delete service; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
}

} // namespace Test
} // namespace LS
