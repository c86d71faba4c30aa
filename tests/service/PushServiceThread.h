#pragma once

#include <QThread>

namespace LS {
namespace Test {

class PushService;

// Runs a PushService on a thread of its own, for callers whose thread blocks
// (benchmark loops, synchronous waits).
class PushServiceThread : public QThread
{
    Q_OBJECT

public:
    explicit PushServiceThread(QObject *parent = nullptr);
    ~PushServiceThread() override;

    PushService *service() const { return m_service; }
    // Returns the port, or 0 when the service could not listen.
    quint16 startAndWait(quint16 port = 0);

private:
    PushService *m_service;
};

} // namespace Test
} // namespace LS
