#pragma once

#include "PushFrame.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>

QT_BEGIN_NAMESPACE
class QTcpServer;
class QTcpSocket;
QT_END_NAMESPACE

namespace LS {
namespace Test {

// Push endpoint on 127.0.0.1 that speaks the client's framed protocol: it
// answers connect, login (101 with the start sequence), reconnect and
// heartbeat requests, records every frame the client sends, and lets a test
// send application messages on channels 1 to 3, repeat or reorder frames,
// kick the client out or drop the connection.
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

    bool start(quint16 port = 0);
    void stop();
    // Stops taking new connections and keeps the current client.
    void stopListening();
    quint16 port() const { return m_port.load(); }
    // "127.0.0.1:<port>/", the shape of the client's push host setting.
    QString address() const;

    void setConnectAnswer(ConnectAnswer answer);
    // Uid written into login and reconnect answers.
    void setUid(quint32 uid);
    // Start sequence trailing the login answer and carried by the reconnect answer.
    void setStartSeq(quint32 seq);
    // Application text of the login answer (before the start sequence).
    void setLoginAnswer(const QByteArray &json);
    void setAnswerLogin(bool answer);

    // Sends to the newest client. Channels 2 and 3 number frames themselves, from the start
    // sequence of the last login answer on, unless a sequence number is given.
    void sendMessage(quint16 msgid, quint16 channel, const QByteArray &body, qint64 seq = -1);
    // Raw bytes in one write: whole frames in any order, repeats, or fragments.
    void sendRaw(const QByteArray &bytes);
    void kickOut();
    void dropConnection();
    // Writes the first `bytes` bytes of data, then drops the connection.
    void sendPartialThenDrop(const QByteArray &data, int bytes);
    quint32 nextSeq(quint16 channel) const;

    QList<PushFrame> received() const;
    QList<PushFrame> received(quint16 msgid) const;
    void clearReceived();
    // Frames sent on channel 2 or 3 that the client has not acknowledged (channel, seq).
    QSet<QPair<quint16, quint32>> unacknowledged() const;
    int connectionCount() const { return m_connectionCount.load(); }
    bool hasClient() const { return m_hasClient.load(); }

signals:
    void frameReceived(const LS::Test::PushFrame &frame);
    void clientConnected();
    void clientDisconnected();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket, int connection);
    void handle(QTcpSocket *socket, const PushFrame &frame);
    void write(const QByteArray &bytes);
    template<typename F> void onOwnThread(F work);

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_client = nullptr;
    QByteArray m_inBuffer;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_connectionCount{0};
    std::atomic<bool> m_hasClient{false};

    mutable QMutex m_mutex;
    ConnectAnswer m_connectAnswer = Accept;
    quint32 m_uid = 42;
    quint32 m_startSeq = 1;
    QByteArray m_loginAnswer;
    bool m_answerLogin = true;
    quint32 m_nextSeq[4] = {1, 1, 1, 1};
    QList<PushFrame> m_received;
    QSet<QPair<quint16, quint32>> m_unacked;
};

} // namespace Test
} // namespace LS
