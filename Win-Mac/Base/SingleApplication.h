#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>

QT_BEGIN_NAMESPACE
class QLocalServer;
QT_END_NAMESPACE

namespace LS {

// Marks a program as running under its id and receives the one-word messages
// that other programs send to that id over a local socket.
class SingleApplication : public QObject
{
    Q_OBJECT

public:
    static SingleApplication *CreateSingleApp(const QString &id);
    static SingleApplication *GetSingleApp();
    static void DestroySingleApp();

    ~SingleApplication() override;

    bool isRunning() const { return m_isRunning; }
    bool sendMessage(const QString &message);

signals:
    void messageAvailable(QString message);

public slots:
    void receiveMessage();

private:
    explicit SingleApplication(const QString &id);
    void listen();

    QString m_id;
    QSharedMemory m_sharedMemory;
    QLocalServer *m_localServer = nullptr;
    bool m_isRunning = false;
};

} // namespace LS
