#pragma once

#include "HttpRequestParser.h"
#include "ScriptedReply.h"

#include <QObject>
#include <QQueue>

#include <functional>

QT_BEGIN_NAMESPACE
class QTcpSocket;
class QTimer;
QT_END_NAMESPACE

namespace LS {
namespace Test {

// One client connection: parses requests as they arrive and answers them in
// order, acting out the scripted misbehaviour of each reply.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    using Responder = std::function<ScriptedReply(const RecordedRequest &)>;

    HttpConnection(QTcpSocket *socket, quint64 id, Responder responder, QObject *parent = nullptr);
    ~HttpConnection() override;

    void close();

signals:
    void closed();

private:
    enum class Afterwards { NextRequest, Close, Stall };
    struct Pending
    {
        RecordedRequest request;
        ScriptedReply reply;
    };

    void onReadyRead();
    void processQueue();
    void sendReply(const RecordedRequest &request, const ScriptedReply &reply);
    void writeNextChunk();
    void finishReply(Afterwards afterwards);
    void answerError(int status);

    QTcpSocket *m_socket;
    quint64 m_id;
    Responder m_responder;
    HttpRequestParser m_parser;
    QList<RecordedRequest> m_arrived;
    QQueue<Pending> m_queue;
    QTimer *m_chunkTimer = nullptr;
    QByteArray m_slowBody;
    qint64 m_slowOffset = 0;
    int m_slowChunkSize = 0;
    Afterwards m_slowAfterwards = Afterwards::NextRequest;
    int m_parseError = 0;
    bool m_lastRequestSeen = false;
    bool m_busy = false;
    // Once stalled, dropped or closing, nothing more is read or written.
    bool m_done = false;
};

} // namespace Test
} // namespace LS
