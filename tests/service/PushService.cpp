/*
 * Plays the server side of the push channel for any number of client connections. Incoming bytes
 * are collected per client in onReadyRead(), cut into frames, recorded, answered by handle() and
 * then announced with frameReceived. Outgoing calls go through onOwnThread(), because the sockets
 * belong to this object's thread, and mostly address the newest connection. Client records,
 * scripted answers, received frames and unacknowledged numbers are guarded by m_mutex, which is
 * released before signals are emitted or sockets aborted.
 */
#include "PushService.h"

#include "LocalService.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <algorithm>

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

// Big-endian bytes for a number inside a frame's body: 1 becomes 00 00 00 01.
QByteArray u32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

// The uid and token a login names: {"token": ..., "uid": ...}, the uid as a number or text.
QPair<quint32, QByteArray> loginOf(const QByteArray &body)
{
    // Malformed JSON yields an empty object. Its missing uid reads as -1 below, so the result is
    // uid 0 with an empty token.
    const QJsonObject login = QJsonDocument::fromJson(body).object();
    const QJsonValue uid = login.value(QStringLiteral("uid"));
    const qint64 number = uid.isString() ? uid.toString().toLongLong() : qint64(uid.toDouble(-1));
    // Checked before the cast, which would otherwise turn 4294967297 into uid 1. Text that is no
    // number reads as 0 and is refused too.
    if (number <= 0 || number > 0xFFFFFFFFLL)
        return {};
    return qMakePair(quint32(number), login.value(QStringLiteral("token")).toString().toUtf8());
}

// The uid and token a reconnect request names: u32 uid, then the token as u16 length and bytes.
QPair<quint32, QByteArray> reconnectOf(const QByteArray &body)
{
    // The fixed part is 4 bytes of uid and 2 of length, which must be present before they are
    // read.
    if (body.size() < 6)
        return {};
    const auto *p = reinterpret_cast<const uchar *>(body.constData());
    const quint16 length = qFromBigEndian<quint16>(p + 4);
    // A token length of 3 needs a body of at least 9 bytes. Further bytes are ignored.
    if (body.size() < 6 + length)
        return {};
    return qMakePair(qFromBigEndian<quint32>(p), body.mid(6, length));
}

} // namespace

PushService::PushService(QObject *parent)
    : QObject(parent), m_loginAnswer(R"({"code":0,"reconnect":2,"start_seq":1})")
{
    // Lets frameReceived carry its frame through queued connections to other threads.
    qRegisterMetaType<LS::Test::PushFrame>();
}

PushService::~PushService()
{
    stop();
}

// Runs work at once on the object's own thread, otherwise queues it and returns without waiting.
// Work may therefore outlive the caller's locals and must capture by value, and a caller on
// another thread cannot assume that anything was sent on return.
template<typename F> void PushService::onOwnThread(F work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, work, Qt::QueuedConnection);
}

bool PushService::start(quint16 port, const QHostAddress &address)
{
    // The server object is created once and kept, so a start() after stop() does not connect the
    // signal a second time.
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &PushService::onNewConnection);
    }
    // A server that already listens is left on its port, and the call still succeeds.
    if (!m_server->isListening() && !m_server->listen(address, port))
        return false;
    {
        QMutexLocker lock(&m_mutex);
        m_host = reachableHost(address);
    }
    m_port = m_server->serverPort();
    return true;
}

// Ends all connections without emitting clientDisconnected. The frames received and the
// unacknowledged numbers stay readable afterwards.
void PushService::stop()
{
    // Collected first so that the sockets are aborted after the lock is released.
    QList<QTcpSocket *> sockets;
    {
        QMutexLocker lock(&m_mutex);
        for (const Client &client : qAsConst(m_clients))
            sockets << client.socket;
        m_clients.clear();
    }
    for (QTcpSocket *socket : qAsConst(sockets)) {
        // Otherwise abort() would lead into onDisconnected(), which takes the lock and emits a
        // signal.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_hasClient = false;
    if (m_server)
        m_server->close();
    m_port = 0;
}

// Refuses new connections but leaves connected clients and m_port alone, so a client can lose its
// way back while its current connection goes on.
void PushService::stopListening()
{
    if (m_server)
        m_server->close();
}

QString PushService::address() const
{
    QMutexLocker lock(&m_mutex);
    return hostAndPort(m_host, port()) + QLatin1Char('/');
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

// Applies from the next login or reconnect. It sets the number sent after the login JSON, not the
// text of the JSON, which setLoginAnswer() supplies.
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

// With false, logins are still recorded but get no answer, and the connection's uid is not set.
// Reconnect requests are answered regardless.
void PushService::setAnswerLogin(bool answer)
{
    QMutexLocker lock(&m_mutex);
    m_answerLogin = answer;
}

// The check runs inside handle() while onReadyRead() holds m_mutex, so it should stay clear of
// methods here that lock it. An empty function accepts every uid.
void PushService::setSessionCheck(std::function<bool(quint32, const QByteArray &)> check)
{
    QMutexLocker lock(&m_mutex);
    m_sessionCheck = std::move(check);
}

quint32 PushService::nextSeq(quint16 channel) const
{
    QMutexLocker lock(&m_mutex);
    // The mask keeps the index within 0 to 3. Without a client the answer is 1.
    return m_clients.isEmpty() ? 1 : m_clients.last().nextSeq[channel & 3];
}

// Counts connections, so a user logged in on two of them counts twice.
int PushService::clientsOf(quint32 uid) const
{
    QMutexLocker lock(&m_mutex);
    return int(std::count_if(m_clients.cbegin(), m_clients.cend(),
                             [uid](const Client &client) { return client.uid == uid; }));
}

// The pointer leads into m_clients: hold m_mutex while using it, and do not use it after the list
// changes.
PushService::Client *PushService::newest()
{
    return m_clients.isEmpty() ? nullptr : &m_clients.last();
}

PushService::Client *PushService::clientOf(QTcpSocket *socket)
{
    for (Client &client : m_clients) {
        if (client.socket == socket)
            return &client;
    }
    // Null once stop() or onDisconnected() has removed the client.
    return nullptr;
}

void PushService::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        Client client;
        client.socket = socket;
        client.connection = ++m_connectionCount;
        {
            QMutexLocker lock(&m_mutex);
            // Added before the socket's signals are connected, so that onReadyRead() finds the
            // client from its first call.
            m_clients.append(client);
        }
        m_hasClient = true;
        // Sends small frames at once instead of gathering them into larger packets.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { onDisconnected(socket); });
        emit clientConnected();
    }
}

void PushService::onDisconnected(QTcpSocket *socket)
{
    {
        QMutexLocker lock(&m_mutex);
        m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(),
                                       [socket](const Client &c) { return c.socket == socket; }),
                        m_clients.end());
        m_hasClient = !m_clients.isEmpty();
    }
    // Deferred because the socket is the one emitting disconnected.
    socket->deleteLater();
    emit clientDisconnected();
}

void PushService::onReadyRead(QTcpSocket *socket)
{
    QList<PushFrame> frames;
    {
        QMutexLocker lock(&m_mutex);
        Client *client = clientOf(socket);
        if (!client)
            return;
        // Keeps what take() could not use: after 20 bytes of a 30-byte frame, they wait here for
        // the other 10.
        client->inBuffer += socket->readAll();
        PushFrame frame;
        while (PushFrame::take(client->inBuffer, &frame)) {
            frame.connection = client->connection;
            m_received.append(frame);
            // An acknowledgement's body is u32 sequence, then u16 channel: 00 00 00 05 00 02
            // settles number 5 on channel 2. The connection is part of the key, so the same number
            // sent to another client stays open.
            if (frame.msgid == MsgAck && frame.body.size() >= 6) {
                const uchar *p = reinterpret_cast<const uchar *>(frame.body.constData());
                m_unacked.remove({client->connection, qFromBigEndian<quint16>(p + 4),
                                  qFromBigEndian<quint32>(p)});
            }
            handle(*client, frame);
            frames << frame;
        }
    }
    // Emitted after the lock is released, so slots may call received() or the setters. By then
    // every frame of this read has been recorded and handled.
    for (const PushFrame &frame : qAsConst(frames))
        emit frameReceived(frame);
}

// Returns the uid a session is accepted under, or 0 when it is refused. Uid 0 never reaches the
// check.
quint32 PushService::identify(quint32 uid, const QByteArray &token) const
{
    if (!m_sessionCheck)
        return uid;
    return uid != 0 && m_sessionCheck(uid, token) ? uid : 0;
}

// The caller holds m_mutex, which protects both client and the scripted answers read here.
void PushService::handle(Client &client, const PushFrame &frame)
{
    QTcpSocket *socket = client.socket;
    switch (frame.msgid) {
    case MsgConnectReq:
        if (m_connectAnswer == Silent)
            return;
        // The body is 1 for a refusal and 0 otherwise. Even after a refusal the connection stays
        // open.
        socket->write(
            PushFrame::build(MsgConnectResp, 1, m_uid, 0, u32(m_connectAnswer == Refuse ? 1 : 0)));
        return;
    case MsgLogin:
    case MsgReconnectReq: {
        const bool login = frame.msgid == MsgLogin;
        if (login && !m_answerLogin)
            return;
        const QPair<quint32, QByteArray> named =
            login ? loginOf(frame.body) : reconnectOf(frame.body);
        client.uid = identify(named.first, named.second);
        // Without a check, uid 0 is let through and the answer below carries m_uid instead.
        if (m_sessionCheck && client.uid == 0) {
            // A stranger's session: told to go, as a session that ended elsewhere is.
            socket->write(PushFrame::build(MsgKickOut, 1, 0, 0, QByteArray()));
            // Closed from the event loop: a close may report itself at once, and the caller
            // holds the lock.
            QMetaObject::invokeMethod(
                socket, [socket] { socket->disconnectFromHost(); }, Qt::QueuedConnection);
            return;
        }
        // A login or reconnect starts the connection's stream afresh where its answer says, as
        // the real service does: the client then expects exactly that sequence number next.
        client.nextSeq[2] = client.nextSeq[3] = m_startSeq;
        const quint32 uid = client.uid != 0 ? client.uid : m_uid;
        // A login answer is the JSON directly followed by the start number. A reconnect answer is
        // 8 bytes, for start number 1: 00 00 00 00 00 00 00 01.
        socket->write(
            login ? PushFrame::build(MsgLoginResp, 1, uid, 0, m_loginAnswer + u32(m_startSeq))
                  : PushFrame::build(MsgReconnectResp, 1, uid, 0, u32(0) + u32(m_startSeq)));
        return;
    }
    case MsgHeartbeat:
        socket->write(PushFrame::build(MsgHeartbeatResp, 1, m_uid, 0, QByteArray()));
        return;
    // Other frames, acknowledgements among them, get no answer, though onReadyRead() has recorded
    // them.
    default:
        return;
    }
}

// Builds a frame and gives it its sequence number; the caller holds m_mutex. A seq of 0 or more is
// used as given and leaves the counter alone. With the counter at 1, two automatic sends carry 1
// and 2, an explicit 7 carries 7, and the next automatic one carries 3. Channels other than 2 and
// 3 carry 0 unless told otherwise.
QByteArray PushService::numbered(
    Client &client, quint16 msgid, quint16 channel, const QByteArray &body, qint64 seq)
{
    quint32 number = 0;
    if (seq >= 0)
        number = quint32(seq);
    else if (channel == 2 || channel == 3)
        number = client.nextSeq[channel]++;
    // Explicit numbers are awaited as well, so a deliberately skipped or repeated one also shows
    // in unacknowledged().
    if (channel == 2 || channel == 3)
        m_unacked.insert({client.connection, channel, number});
    return PushFrame::build(msgid, channel, client.uid != 0 ? client.uid : m_uid, number, body);
}

void PushService::writeToNewest(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    if (Client *client = newest())
        client->socket->write(bytes);
}

void PushService::sendMessage(quint16 msgid, quint16 channel, const QByteArray &body, qint64 seq)
{
    // The number is assigned when this runs, not when sendMessage() is called. Without a client
    // the message is dropped and uses up no number.
    onOwnThread([this, msgid, channel, body, seq] {
        QMutexLocker lock(&m_mutex);
        if (Client *client = newest())
            client->socket->write(numbered(*client, msgid, channel, body, seq));
    });
}

void PushService::sendToUser(quint32 uid, quint16 msgid, quint16 channel, const QByteArray &body)
{
    sendToUser(uid, msgid, channel, [body](const QString &) { return body; });
}

void PushService::sendToUser(quint32 uid, quint16 msgid, quint16 channel, BodyForHost body)
{
    onOwnThread([this, uid, msgid, channel, body = std::move(body)] {
        QMutexLocker lock(&m_mutex);
        for (Client &client : m_clients) {
            // Uid 0 marks a connection with no known user, so it must not serve as an address for
            // all of them.
            if (uid == 0 || client.uid != uid)
                continue;
            // The address on this side of the connection, by which this client reached the
            // service, so the body can name a host the client can use.
            QHostAddress local = client.socket->localAddress();
            bool mapped = false;
            const quint32 v4 = local.toIPv4Address(&mapped);
            if (mapped)
                local = QHostAddress(v4);
            // The body is built anew for each connection and numbered from that connection's own
            // counter.
            client.socket->write(numbered(client, msgid, channel, body(local.toString())));
        }
    });
}

void PushService::sendRaw(const QByteArray &bytes)
{
    // Raw bytes bypass numbered(), so they advance no counter and await no acknowledgement.
    onOwnThread([this, bytes] { writeToNewest(bytes); });
}

// Only sends the frame. The connection stays open, unlike after a refused login, where handle()
// closes it.
void PushService::kickOut()
{
    onOwnThread([this] {
        QMutexLocker lock(&m_mutex);
        if (Client *client = newest())
            client->socket->write(PushFrame::build(
                MsgKickOut, 1, client->uid != 0 ? client->uid : m_uid, 0, QByteArray()));
    });
}

void PushService::dropConnection()
{
    onOwnThread([this] {
        QTcpSocket *socket = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (Client *client = newest())
                socket = client->socket;
        }
        // abort() reports the disconnect at once, and onDisconnected() takes the lock, so it must
        // be released by now.
        if (socket)
            socket->abort();
    });
}

void PushService::sendPartialThenDrop(const QByteArray &data, int bytes)
{
    const QByteArray part = data.left(bytes);
    onOwnThread([this, part] {
        QTcpSocket *socket = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (Client *client = newest())
                socket = client->socket;
        }
        if (!socket)
            return;
        socket->write(part);
        // abort() throws away unsent data, so the part is pushed out first, waiting up to a second
        // and blocking this thread meanwhile.
        socket->flush();
        socket->waitForBytesWritten(1000);
        socket->abort();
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
    // Walks the copy made by the other overload, which does the locking.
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

// Drops the connection from each entry, so the same channel and number open on two connections
// appears once. Entries remain after their connection has closed.
QSet<QPair<quint16, quint32>> PushService::unacknowledged() const
{
    QMutexLocker lock(&m_mutex);
    QSet<QPair<quint16, quint32>> frames;
    for (const Unacked &frame : m_unacked)
        frames.insert(qMakePair(frame.channel, frame.seq));
    return frames;
}

} // namespace Test
} // namespace LS
