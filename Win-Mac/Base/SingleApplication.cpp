/*
 * Lets one process hold a shared-memory mark for an id and hear other programs on a local socket.
 * The constructor decides the role: the process that creates the mark listens, and one that finds
 * it taken can only send. A connection is read as one message and passed on through
 * messageAvailable; the exit message also ends the event loop.
 */
#include "SingleApplication.h"

#include "AppChannel.h"
#include "AppIdentity.h"
#include "InstanceMark.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>

namespace LS {

namespace {
constexpr int kWaitMs = 1000;
SingleApplication *g_single_app = nullptr;
} // namespace

SingleApplication *SingleApplication::CreateSingleApp(const QString &id)
{
    // The id counts only on the call that creates the object; later calls return the existing one
    // whatever id they pass, until DestroySingleApp.
    if (!g_single_app)
        g_single_app = new SingleApplication(id);
    return g_single_app;
}

SingleApplication *SingleApplication::GetSingleApp()
{
    return g_single_app;
}

void SingleApplication::DestroySingleApp()
{
    delete g_single_app;
    g_single_app = nullptr;
}

SingleApplication::SingleApplication(const QString &id) : m_id(id)
{
    m_sharedMemory.setKey(InstanceMark::UserKey(id));
    if (!InstanceMark::AttachLive(m_sharedMemory) && InstanceMark::Create(m_sharedMemory)) {
        listen();
        return;
    }
    // True means that another process holds the mark, so the holder itself reports false from
    // isRunning.
    m_isRunning = m_sharedMemory.isAttached();
    if (!m_isRunning)
        qCritical() << "Unable to create single instance:" << m_sharedMemory.errorString();
}

SingleApplication::~SingleApplication()
{
    m_sharedMemory.detach();
    if (m_localServer)
        m_localServer->close();
    delete m_localServer;
}

void SingleApplication::listen()
{
    m_localServer = new QLocalServer(this);
    // Must precede listen, because the option is applied when the socket is created.
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_localServer, &QLocalServer::newConnection, this, &SingleApplication::receiveMessage);
    const QString name = InstanceMark::UserKey(m_id);
    if (m_localServer->listen(name))
        return;
    // We hold the mark, so a socket of this name was left by an instance that died.
    if (m_localServer->serverError() == QAbstractSocket::AddressInUseError &&
        QLocalServer::removeServer(name) && m_localServer->listen(name)) {
        return;
    }
    qWarning() << "listen on" << m_id << "failed:" << m_localServer->errorString();
}

bool SingleApplication::sendMessage(const QString &message)
{
    if (!m_isRunning)
        return false;
    return AppChannel::WriteMessage(m_id, message);
}

void SingleApplication::receiveMessage()
{
    QLocalSocket *socket = m_localServer->nextPendingConnection();
    if (!socket)
        return;
    // Scheduled before the checks so that every return below frees the socket; it stays usable
    // until control returns to the event loop.
    socket->deleteLater();
    if (!InstanceMark::IsPeerSameUser(*socket)) {
        qCritical() << "message from another user refused on" << m_id;
        return;
    }
    if (!socket->bytesAvailable() && !socket->waitForReadyRead(kWaitMs)) {
        qCritical() << "no message on" << m_id << ":" << socket->errorString();
        return;
    }
    // The sender disconnects once it has written; gather what is already here.
    QByteArray data = socket->readAll();
    while (socket->waitForReadyRead(0))
        data += socket->readAll();
    // Only the text before the first NUL counts: the bytes "ab\0cd" become "ab".
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    const QString message = QString::fromUtf8(data);
    // Emitted before the exit test, so directly connected slots hear the exit message too.
    emit messageAvailable(message);
    socket->disconnectFromServer();
    if (message == QLatin1String(APP_EXIT_MSG))
        QCoreApplication::exit(0);
}

} // namespace LS
