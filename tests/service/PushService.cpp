#include "PushService.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

namespace LS {
namespace Test {

namespace {

enum : quint16 {
    MsgAck = 10,
    MsgReconnectReq = 11,
    MsgReconnectResp = 12,
    MsgHeartbeat = 13,
    MsgHeartbeatResp = 14,
    MsgKickOut = 15,
    MsgConnectReq = 16,
    MsgConnectResp = 17,
    MsgLogin = 100,
    MsgLoginResp = 101,
};

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

} // namespace

PushService::PushService(QObject *parent)
    : QObject(parent), m_loginAnswer(R"({"code":0,"reconnect":2,"start_seq":1})")
{
    qRegisterMetaType<LS::Test::PushFrame>();
}

PushService::~PushService()
{
    stop();
}

template<typename F> void PushService::onOwnThread(F work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, work, Qt::QueuedConnection);
}

bool PushService::start(quint16 port)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &PushService::onNewConnection);
    }
    if (!m_server->isListening() && !m_server->listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server->serverPort();
    return true;
}

void PushService::stop()
{
    if (m_client) {
        m_client->abort();
        m_client->deleteLater();
        m_client = nullptr;
    }
    m_hasClient = false;
    if (m_server)
        m_server->close();
    m_port = 0;
}

void PushService::stopListening()
{
    if (m_server)
        m_server->close();
}

QString PushService::address() const
{
    return QStringLiteral("127.0.0.1:%1/").arg(port());
}

void PushService::setConnectAnswer(ConnectAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    m_connectAnswer = answer;
}

void PushService::setUid(quint32 uid)
{
    QMutexLocker lock(&m_mutex);
    m_uid = uid;
}

void PushService::setStartSeq(quint32 seq)
{
    QMutexLocker lock(&m_mutex);
    m_startSeq = seq;
}

void PushService::setLoginAnswer(const QByteArray &json)
{
    QMutexLocker lock(&m_mutex);
    m_loginAnswer = json;
}

void PushService::setAnswerLogin(bool answer)
{
    QMutexLocker lock(&m_mutex);
    m_answerLogin = answer;
}

quint32 PushService::nextSeq(quint16 channel) const
{
    QMutexLocker lock(&m_mutex);
    return m_nextSeq[channel & 3];
}

void PushService::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The newest client replaces an older one, as a reconnect does.
        if (m_client) {
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        m_inBuffer.clear();
        const int connection = ++m_connectionCount;
        m_hasClient = true;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, connection] { onReadyRead(socket, connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket != m_client)
                return;
            m_hasClient = false;
            emit clientDisconnected();
        });
        emit clientConnected();
    }
}

void PushService::onReadyRead(QTcpSocket *socket, int connection)
{
    if (socket != m_client)
        return;
    m_inBuffer += socket->readAll();
    PushFrame frame;
    while (PushFrame::take(m_inBuffer, &frame)) {
        frame.connection = connection;
        {
            QMutexLocker lock(&m_mutex);
            m_received.append(frame);
            if (frame.msgid == MsgAck && frame.body.size() >= 6) {
                const uchar *p = reinterpret_cast<const uchar *>(frame.body.constData());
                m_unacked.remove(
                    qMakePair(qFromBigEndian<quint16>(p + 4), qFromBigEndian<quint32>(p)));
            }
        }
        handle(socket, frame);
        emit frameReceived(frame);
    }
}

void PushService::handle(QTcpSocket *socket, const PushFrame &frame)
{
    QMutexLocker lock(&m_mutex);
    switch (frame.msgid) {
    case MsgConnectReq:
        if (m_connectAnswer == Silent)
            return;
        socket->write(
            PushFrame::build(MsgConnectResp, 1, m_uid, 0, u32(m_connectAnswer == Refuse ? 1 : 0)));
        return;
    case MsgLogin:
        if (!m_answerLogin)
            return;
        // A login starts the user's stream afresh where its answer says, as the real service
        // does: the client then expects exactly that sequence number next, on a new login too.
        m_nextSeq[2] = m_nextSeq[3] = m_startSeq;
        socket->write(PushFrame::build(MsgLoginResp, 1, m_uid, 0, m_loginAnswer + u32(m_startSeq)));
        return;
    case MsgReconnectReq:
        socket->write(PushFrame::build(MsgReconnectResp, 1, m_uid, 0, u32(0) + u32(m_startSeq)));
        return;
    case MsgHeartbeat:
        socket->write(PushFrame::build(MsgHeartbeatResp, 1, m_uid, 0, QByteArray()));
        return;
    default:
        return;
    }
}

void PushService::write(const QByteArray &bytes)
{
    if (m_client)
        m_client->write(bytes);
}

void PushService::sendMessage(quint16 msgid, quint16 channel, const QByteArray &body, qint64 seq)
{
    quint32 number = 0;
    quint32 uid = 0;
    {
        QMutexLocker lock(&m_mutex);
        uid = m_uid;
        if (seq >= 0)
            number = quint32(seq);
        else if (channel == 2 || channel == 3)
            number = m_nextSeq[channel]++;
        if (channel == 2 || channel == 3)
            m_unacked.insert(qMakePair(channel, number));
    }
    sendRaw(PushFrame::build(msgid, channel, uid, number, body));
}

void PushService::sendRaw(const QByteArray &bytes)
{
    onOwnThread([this, bytes] { write(bytes); });
}

void PushService::kickOut()
{
    quint32 uid = 0;
    {
        QMutexLocker lock(&m_mutex);
        uid = m_uid;
    }
    sendRaw(PushFrame::build(MsgKickOut, 1, uid, 0, QByteArray()));
}

void PushService::dropConnection()
{
    onOwnThread([this] {
        if (m_client)
            m_client->abort();
    });
}

void PushService::sendPartialThenDrop(const QByteArray &data, int bytes)
{
    const QByteArray part = data.left(bytes);
    onOwnThread([this, part] {
        if (!m_client)
            return;
        m_client->write(part);
        m_client->flush();
        m_client->waitForBytesWritten(1000);
        m_client->abort();
    });
}

QList<PushFrame> PushService::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

QList<PushFrame> PushService::received(quint16 msgid) const
{
    QList<PushFrame> matching;
    for (const PushFrame &frame : received()) {
        if (frame.msgid == msgid)
            matching.append(frame);
    }
    return matching;
}

void PushService::clearReceived()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

QSet<QPair<quint16, quint32>> PushService::unacknowledged() const
{
    QMutexLocker lock(&m_mutex);
    return m_unacked;
}

} // namespace Test
} // namespace LS
