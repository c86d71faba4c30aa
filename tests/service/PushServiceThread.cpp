/*
 * Moves a push service onto this thread and leaves its start and shutdown to shared helpers.
 */
#include "PushServiceThread.h"

#include "PushService.h"
#include "ServiceOnThread.h"

namespace LS {
namespace Test {

PushServiceThread::PushServiceThread(QObject *parent) : QThread(parent), m_service(new PushService)
{
    // Qt moves only objects without a parent.
    m_service->moveToThread(this);
}

PushServiceThread::~PushServiceThread()
{
    endServiceOnThread(this, m_service);
}

quint16 PushServiceThread::startAndWait(quint16 port)
{
    return startServiceOnThread(this, m_service, port);
}

} // namespace Test
} // namespace LS
