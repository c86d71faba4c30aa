#pragma once

#include <QString>
#include <QThread>

namespace LS {
namespace Test {

class LocalService;

// Runs a LocalService on a thread of its own, for tests whose own thread blocks
// (a synchronous transfer, a benchmark loop). Routes may be set on service()
// before or after startAndWait(); its signals arrive queued in other threads.
class LocalServiceThread : public QThread
{
    Q_OBJECT

public:
    explicit LocalServiceThread(QObject *parent = nullptr);
    ~LocalServiceThread() override;

    LocalService *service() const { return m_service; }

    // Returns the port, or 0 when the server could not listen.
    quint16 startAndWait(quint16 port = 0);
    void stopAndWait();
    QString baseUrl() const;

private:
    LocalService *m_service;
};

} // namespace Test
} // namespace LS
