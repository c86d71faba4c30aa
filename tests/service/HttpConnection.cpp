/*
 * Turns the bytes of one client socket into requests, asks a callback for the scripted reply to
 * each, and writes the replies one at a time. onReadyRead() feeds the parser and queues each
 * request with its reply; processQueue() starts the next one while m_busy is clear; sendReply()
 * writes the body at once or leaves it to a timer; finishReply() then frees the connection for the
 * next request or ends it. A malformed request gets its error answer after the replies still
 * queued. m_done is the end state, which timers and later input check before they act.
 */
#include "HttpConnection.h"

#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

namespace LS {
namespace Test {

namespace {

// A status not listed gets a placeholder phrase, so the status line stays complete: 418 goes out
// as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

QByteArray gzipCompress(const QByteArray &data)
{
    z_stream stream = {};
    // 16 added to the window bits asks zlib for a gzip wrapper instead of a zlib one.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return {};
    }
    // deflateBound() gives the largest size the output can reach, so the single deflate() call
    // with Z_FINISH has room to end the stream. Any result other than Z_STREAM_END gives an empty
    // array.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// Names compare without regard to case. sendReply() asks this before it adds a header of its own,
// so a scripted header wins, even a Content-Length that does not fit the body.
bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const char *name)
{
    for (const auto &h : headers) {
        if (qstricmp(h.first.constData(), name) == 0)
            return true;
    }
    return false;
}

// HTTP/1.1 keeps the connection open unless "close" is sent; HTTP/1.0 closes it unless
// "keep-alive" is sent.
bool clientWantsClose(const RecordedRequest &request)
{
    const QByteArray connection = request.header("Connection");
    if (headerHasToken(connection, "close"))
        return true;
    return request.httpVersion == "HTTP/1.0" && !headerHasToken(connection, "keep-alive");
}

// HTTP ends these responses at the blank line after the headers. A body scripted for a 204 is
// therefore not sent, as the client would read it as the start of the next response.
bool statusHasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, quint64 id, Responder responder, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_id(id)
    , m_responder(std::move(responder))
    , m_parser([this](RecordedRequest &&request) { m_arrived.append(std::move(request)); },
               [this] { m_socket->write("HTTP/1.1 100 Continue\r\n\r\n"); })
{
    // As a child, the socket is deleted together with this connection.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::closed);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::close()
{
    // Set before abort(), which can emit disconnected(), and so closed(), during the call. A
    // delayed reply that comes due later sees the flag and writes nothing.
    m_done = true;
    if (m_chunkTimer)
        m_chunkTimer->stop();
    m_socket->abort();
}

void HttpConnection::onReadyRead()
{
    // Read before the check, so that input nobody wants is drained from the socket and does not
    // pile up there.
    const QByteArray data = m_socket->readAll();
    if (m_done || m_lastRequestSeen || m_parseError != 0)
        return;
    if (!m_parser.feed(data))
        m_parseError = m_parser.errorStatus();
    // Requests are answered in arrival order but recorded as soon as they are complete.
    for (RecordedRequest &request : m_arrived) {
        request.connectionId = m_id;
        // Anything pipelined after "Connection: close" is never answered, so not recorded.
        m_lastRequestSeen = clientWantsClose(request);
        // The reply is chosen when the request arrives, not when its turn to be answered comes, so
        // a slow reply ahead of it does not hold back the responder.
        ScriptedReply reply = m_responder(request);
        m_queue.enqueue({std::move(request), std::move(reply)});
        if (m_lastRequestSeen) {
            m_parseError = 0;
            break;
        }
    }
    m_arrived.clear();
    processQueue();
}

void HttpConnection::processQueue()
{
    while (!m_busy && !m_done && !m_queue.isEmpty()) {
        Pending next = m_queue.dequeue();
        m_busy = true;
        // m_busy stays set, so this request and those behind it get no answer while the socket
        // stays open. Later requests are still recorded.
        if (next.reply.neverAnswer)
            return;
        if (next.reply.delayMs > 0) {
            // The timer is bound to this object and does not fire once it is deleted. m_busy stays
            // set during the delay, which ends the loop and keeps the order of replies.
            QTimer::singleShot(next.reply.delayMs, this, [this, next] {
                if (!m_done)
                    sendReply(next.request, next.reply);
            });
        } else {
            sendReply(next.request, next.reply);
        }
    }
    // Waits for the queue to empty: after a good request and a malformed one, the client gets the
    // good one's reply first, then the 400.
    if (!m_busy && !m_done && m_queue.isEmpty() && m_parseError != 0)
        answerError(m_parseError);
}

void HttpConnection::sendReply(const RecordedRequest &request, const ScriptedReply &reply)
{
    if (reply.dropConnection) {
        m_done = true;
        m_socket->disconnectFromHost();
        return;
    }

    int status = reply.status;
    QList<QPair<QByteArray, QByteArray>> headers = reply.headers;
    if (!reply.redirectTo.isEmpty()) {
        // A redirect status set by the script is kept, such as 307; any other, such as 200,
        // becomes 302 so that the client follows Location.
        if (status < 300 || status > 399)
            status = 302;
        headers.append(qMakePair(QByteArray("Location"), reply.redirectTo.toUtf8()));
    }
    const QByteArray body = reply.gzip ? gzipCompress(reply.body) : reply.body;
    if (reply.gzip && !hasHeader(headers, "Content-Encoding"))
        headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    // Counts the whole body, after compression but before any cut below. A HEAD reply thus
    // announces the length it leaves out, and a truncated or stalled one announces more than it
    // sends.
    if (!statusHasNoBody(status) && !hasHeader(headers, "Content-Length"))
        headers.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(body.size())));

    // A truncated reply has to end in a close, as the client would otherwise go on waiting for the
    // rest of the announced length.
    bool closeAfter = clientWantsClose(request) || reply.truncate;
    for (const auto &h : qAsConst(headers)) {
        if (qstricmp(h.first.constData(), "Connection") == 0 && headerHasToken(h.second, "close"))
            closeAfter = true;
    }
    if (closeAfter && !hasHeader(headers, "Connection"))
        headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));

    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &h : qAsConst(headers))
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    m_socket->write(head);

    const bool withBody = request.method != QLatin1String("HEAD") && !statusHasNoBody(status);
    QByteArray payload = withBody ? body : QByteArray();
    Afterwards afterwards = closeAfter ? Afterwards::Close : Afterwards::NextRequest;
    // With a body of 100 bytes the client is told 100, gets 50, and then sees the connection
    // close.
    if (reply.truncate)
        payload.truncate(payload.size() / 2);
    if (reply.stallAfterHeaders) {
        payload.clear();
        afterwards = Afterwards::Stall;
    } else if (reply.stallAfterBytes >= 0) {
        // Zero stalls right after the head and a negative value turns this off. A stall also
        // overrides a close decided above, so the socket stays open.
        payload.truncate(int(qMin<qint64>(reply.stallAfterBytes, payload.size())));
        afterwards = Afterwards::Stall;
    }

    if (reply.chunkDelayMs <= 0 || payload.isEmpty()) {
        m_socket->write(payload);
        finishReply(afterwards);
        return;
    }
    // The slow body is paced by time and is not HTTP chunked encoding. One set of m_slow fields is
    // enough, since m_busy lets just one reply be under way.
    m_slowBody = payload;
    m_slowOffset = 0;
    m_slowChunkSize = reply.chunkSize > 0 ? reply.chunkSize : 1024;
    m_slowAfterwards = afterwards;
    if (!m_chunkTimer) {
        m_chunkTimer = new QTimer(this);
        connect(m_chunkTimer, &QTimer::timeout, this, &HttpConnection::writeNextChunk);
    }
    m_chunkTimer->setInterval(reply.chunkDelayMs);
    m_chunkTimer->start();
    // The first piece goes out now and the timer brings the rest: 2500 bytes at 1024 a piece are
    // written as 1024, 1024 and 452.
    writeNextChunk();
}

void HttpConnection::writeNextChunk()
{
    if (m_done) {
        m_chunkTimer->stop();
        return;
    }
    const qint64 n = qMin<qint64>(m_slowChunkSize, m_slowBody.size() - m_slowOffset);
    m_socket->write(m_slowBody.constData() + m_slowOffset, n);
    m_slowOffset += n;
    if (m_slowOffset < m_slowBody.size())
        return;
    m_chunkTimer->stop();
    m_slowBody.clear();
    finishReply(m_slowAfterwards);
}

void HttpConnection::finishReply(Afterwards afterwards)
{
    switch (afterwards) {
    case Afterwards::Stall:
        // The socket is left open and m_busy stays set, so the client sees silence instead of a
        // close.
        m_done = true;
        return;
    case Afterwards::Close:
        m_done = true;
        // disconnectFromHost() first sends what is still buffered, unlike the abort() in close().
        m_socket->disconnectFromHost();
        return;
    case Afterwards::NextRequest:
        m_busy = false;
        // Queued, so a reply finished inside processQueue() does not recurse into it.
        QMetaObject::invokeMethod(this, &HttpConnection::processQueue, Qt::QueuedConnection);
        return;
    }
}

// Used for input that never became a request, so the responder is not asked. The connection ends
// here because the parser cannot tell where a next request would start.
void HttpConnection::answerError(int status)
{
    const QByteArray body = "{\"error\":\"" + reasonPhrase(status) + "\"}";
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                    "\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    m_done = true;
    m_socket->disconnectFromHost();
}

} // namespace Test
} // namespace LS
