#pragma once

#include "PushFrame.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

QT_BEGIN_NAMESPACE
class QTcpServer;
class QTcpSocket;
QT_END_NAMESPACE

namespace LS {
namespace Test {

// Push endpoint (on 127.0.0.1 unless told otherwise) that speaks the client's framed protocol: it
// answers connect, login (101 with the start sequence), reconnect and
// heartbeat requests, records every frame the clients send, and lets a test
// send application messages on channels 1 to 3, repeat or reorder frames,
// kick a client out or drop its connection.
//
// Every connection is served at once, each with a stream of its own: a login or reconnect
// tells whose it is, and a user's messages go to every connection of that user (several
// clients of one user included). Scripted sends go to the newest connection.
//
// Settings and records may be used from any thread; the sending calls are
// carried out on the service's own thread (at once when called there).
class PushService : public QObject
{
    Q_OBJECT

public:
    enum ConnectAnswer { Accept, Refuse, Silent };

    explicit PushService(QObject *parent = nullptr);
    ~PushService() override;

    // Listens on a numeric address (QHostAddress::AnyIPv4: every network of the machine).
    bool start(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    void stop();
    // Stops taking new connections and keeps the current client.
    void stopListening();
    quint16 port() const { return m_port.load(); }
    // "<the address it listens on>:<port>/" (127.0.0.1 for every network), the shape of the
    // client's push host setting.
    QString address() const;

    void setConnectAnswer(ConnectAnswer answer);
    // Uid written into login and reconnect answers.
    void setUid(quint32 uid);
    // Start sequence trailing the login answer and carried by the reconnect answer.
    void setStartSeq(quint32 seq);
    // Application text of the login answer (before the start sequence).
    void setLoginAnswer(const QByteArray &json);
    void setAnswerLogin(bool answer);
    // Whether a token is a live session of that uid. Once set, a login or reconnect that names
    // no live session is kicked out and its connection closed; without it, the uid a login
    // names is taken as it is.
    void setSessionCheck(std::function<bool(quint32 uid, const QByteArray &token)> check);

    // Sends to the newest client. Channels 2 and 3 number frames themselves, from the start
    // sequence of the last login answer on, unless a sequence number is given.
    void sendMessage(quint16 msgid, quint16 channel, const QByteArray &body, qint64 seq = -1);
    // Sends to every connection of the user that logged in (or reconnected) as uid, each
    // numbered in its own stream.
    void sendToUser(quint32 uid, quint16 msgid, quint16 channel, const QByteArray &body);
    // The same, the body made for each connection from the host that connection reached the
    // service by (addresses in it name the service as that client knows it). Called on the
    // service's thread.
    using BodyForHost = std::function<QByteArray(const QString &host)>;
    void sendToUser(quint32 uid, quint16 msgid, quint16 channel, BodyForHost body);
    // Connections whose login or reconnect named that uid, open now.
    int clientsOf(quint32 uid) const;
    // Raw bytes in one write: whole frames in any order, repeats, or fragments.
    void sendRaw(const QByteArray &bytes);
    void kickOut();
    void dropConnection();
    // Writes the first `bytes` bytes of data, then drops the connection.
    void sendPartialThenDrop(const QByteArray &data, int bytes);
    // The next number of the newest connection's stream on that channel.
    quint32 nextSeq(quint16 channel) const;

    QList<PushFrame> received() const;
    QList<PushFrame> received(quint16 msgid) const;
    void clearReceived();
    // Frames sent on channel 2 or 3 that their connection has not acknowledged (channel, seq).
    QSet<QPair<quint16, quint32>> unacknowledged() const;
    int connectionCount() const { return m_connectionCount.load(); }
    // Whether any connection is open.
    bool hasClient() const { return m_hasClient.load(); }

signals:
    void frameReceived(const LS::Test::PushFrame &frame);
    void clientConnected();
    void clientDisconnected();

private:
    struct Client
    {
        QTcpSocket *socket = nullptr;
        int connection = 0;
        QByteArray inBuffer;
        quint32 uid = 0; // 0 until a login or reconnect says whose it is
        quint32 nextSeq[4] = {1, 1, 1, 1};
    };
    // A frame sent on a reliable channel, waiting for its connection's acknowledgement.
    struct Unacked
    {
        int connection;
        quint16 channel;
        quint32 seq;
        bool operator==(const Unacked &other) const
        {
            return connection == other.connection && channel == other.channel && seq == other.seq;
        }
    };
    friend uint qHash(const Unacked &key, uint seed)
    {
        return qHash(qMakePair(key.connection, qMakePair(key.channel, key.seq)), seed);
    }

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void handle(Client &client, const PushFrame &frame);
    // The uid a login or reconnect names, checked against the sessions when a check is set;
    // 0 when it names none that is live. Called with the lock held.
    quint32 identify(quint32 uid, const QByteArray &token) const;
    // Numbers a frame of that connection's stream and notes it as unacknowledged. Called with
    // the lock held.
    QByteArray numbered(
        Client &client, quint16 msgid, quint16 channel, const QByteArray &body, qint64 seq = -1);
    Client *newest();
    Client *clientOf(QTcpSocket *socket);
    void writeToNewest(const QByteArray &bytes);
    template<typename F> void onOwnThread(F work);

    QTcpServer *m_server = nullptr;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_connectionCount{0};
    std::atomic<bool> m_hasClient{false};

    mutable QMutex m_mutex;
    QString m_host = QStringLiteral("127.0.0.1"); // as address() names it
    QList<Client> m_clients;                      // in the order they connected
    ConnectAnswer m_connectAnswer = Accept;
    quint32 m_uid = 42;
    quint32 m_startSeq = 1;
    QByteArray m_loginAnswer;
    bool m_answerLogin = true;
    std::function<bool(quint32, const QByteArray &)> m_sessionCheck;
    QList<PushFrame> m_received;
    QSet<Unacked> m_unacked;
};

} // namespace Test
} // namespace LS
