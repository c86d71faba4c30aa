/*
 * Cuts a byte stream into HTTP/1.x requests, whatever pieces the bytes arrive in. feed() runs a
 * state machine: the head is gathered up to its blank line and parsed, startBody() picks the way
 * the body is framed, and the body is then taken by length or chunk by chunk. finishRequest()
 * hands over the result and returns to the head state, so one feed() can deliver several pipelined
 * requests. Partial input waits in m_head, m_line or m_request until the next call. The first
 * error is final: its HTTP status is kept and feed() returns false from then on.
 */
#include "HttpRequestParser.h"

#include <QUrl>

namespace LS {
namespace Test {

namespace {

const QByteArray HeadEnd("\r\n\r\n");
constexpr int MaxLineSize = 8 * 1024;

} // namespace

HttpRequestParser::HttpRequestParser(RequestCallback onRequest, ContinueCallback onContinueExpected)
    : m_onRequest(std::move(onRequest)), m_onContinueExpected(std::move(onContinueExpected))
{
}

bool HttpRequestParser::feed(const QByteArray &data)
{
    QByteArray input = data;
    int pos = 0;
    while (pos < input.size() && m_errorStatus == 0) {
        switch (m_state) {
        case State::Head: {
            QByteArray leftover;
            const HeadProgress progress = feedHead(input, pos, &leftover);
            if (progress == HeadProgress::TooLarge)
                return fail(431);
            // feedHead() has already stored the bytes in m_head, so all input counts as used.
            if (progress == HeadProgress::Incomplete) {
                pos = input.size();
                break;
            }
            // What followed the head is body or the next request.
            input = leftover;
            pos = 0;
            break;
        }
        case State::Body:
        case State::ChunkData:
            pos = feedBody(input, pos);
            break;
        // A chunked body "5", "hello", "0", empty line, each ended by CRLF, runs through
        // ChunkSize, ChunkData, ChunkEnd, ChunkSize and Trailers.
        case State::ChunkSize:
        case State::ChunkEnd:
        case State::Trailers: {
            bool complete = false;
            pos = feedLine(input, pos, &complete);
            if (pos < 0)
                return fail(400);
            // The input ran out within the line. m_line keeps the part read so far and the next
            // feed() adds to it.
            if (!complete)
                break;
            const QByteArray line = m_line;
            m_line.clear();
            if (m_state == State::ChunkSize) {
                if (!handleChunkSizeLine(line))
                    return false;
            } else if (m_state == State::ChunkEnd) {
                // Chunk data must be followed directly by a line break. Anything else means that
                // the chunk size did not match the data.
                if (!line.isEmpty())
                    return fail(400);
                m_state = State::ChunkSize;
            } else if (line.isEmpty()) {
                finishRequest();
            }
            break;
        }
        }
    }
    return m_errorStatus == 0;
}

HttpRequestParser::HeadProgress
HttpRequestParser::feedHead(const QByteArray &input, int pos, QByteArray *leftover)
{
    // Steps back three bytes, since the four-byte terminator may be split between two calls. With
    // 100 bytes held, the search starts at 97 and does not scan the older ones again.
    const int searchFrom = qMax(0, m_head.size() - (HeadEnd.size() - 1));
    m_head.append(input.constData() + pos, input.size() - pos);
    // Tolerate stray line breaks between requests.
    while (m_head.startsWith("\r\n"))
        m_head.remove(0, 2);
    const int end = m_head.indexOf(HeadEnd, qMin(searchFrom, m_head.size()));
    if (end < 0)
        return m_head.size() > MaxHeadSize ? HeadProgress::TooLarge : HeadProgress::Incomplete;
    // A complete head can still be over the limit when it arrives in one large piece.
    if (end > MaxHeadSize)
        return HeadProgress::TooLarge;
    *leftover = m_head.mid(end + HeadEnd.size());
    m_head.truncate(end);
    // A failure here is still reported as Complete. It has set m_errorStatus, which ends the loop
    // in feed().
    if (parseHead())
        startBody();
    return HeadProgress::Complete;
}

int HttpRequestParser::feedBody(const QByteArray &input, int pos)
{
    // Takes no more than the body or chunk still needs: with 10 bytes due and 25 given, 15 are
    // left for the next state. m_remaining is above zero on entry, as startBody() and
    // handleChunkSizeLine() treat zero apart.
    const qint64 n = qMin<qint64>(m_remaining, input.size() - pos);
    m_request.body.append(input.constData() + pos, int(n));
    m_remaining -= n;
    if (m_remaining == 0) {
        if (m_state == State::Body)
            finishRequest();
        else
            m_state = State::ChunkEnd;
    }
    return pos + int(n);
}

// Collects one CRLF-terminated line into m_line; returns -1 when it is too long.
int HttpRequestParser::feedLine(const QByteArray &input, int pos, bool *complete)
{
    const int newline = input.indexOf('\n', pos);
    const int end = newline < 0 ? input.size() : newline;
    m_line.append(input.constData() + pos, end - pos);
    if (m_line.size() > MaxLineSize)
        return -1;
    if (newline < 0)
        return input.size();
    // Checked on m_line and not on the input, because the CR may have come with an earlier call. A
    // bare LF ends a line too.
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    *complete = true;
    return newline + 1;
}

bool HttpRequestParser::parseHead()
{
    const QList<QByteArray> lines = m_head.split('\n');
    m_head.clear();
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return fail(400);

    m_request = RecordedRequest();
    m_request.method = QString::fromLatin1(requestLine.at(0));
    m_request.httpVersion = requestLine.at(2);
    m_request.rawTarget = requestLine.at(1);

    QByteArray target = m_request.rawTarget;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const int pathStart = target.indexOf('/', target.indexOf("//") + 2);
        target = pathStart < 0 ? QByteArray("/") : target.mid(pathStart);
    }
    // Split before percent-decoding, so an encoded question mark stays in the path: "/a%3Fb?c=1"
    // gives the path "/a?b" and the query "c=1".
    const int question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    m_request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));
    if (question >= 0) {
        m_request.query = QString::fromUtf8(target.mid(question + 1));
        m_request.queryItems.setQuery(m_request.query);
    }

    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A line that starts with a blank continues the header before it: "one" followed by " two"
        // becomes "one two".
        if ((line.startsWith(' ') || line.startsWith('\t')) && !m_request.headers.isEmpty()) {
            m_request.headers.last().second += ' ' + line.trimmed();
            continue;
        }
        // The first colon separates name and value, so "Host: localhost:8080" keeps its port. A
        // missing colon or an empty name is an error. Repeated headers stay separate entries.
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return fail(400);
        m_request.headers.append(
            qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    return true;
}

bool HttpRequestParser::startBody()
{
    const QByteArray transferEncoding = m_request.header("Transfer-Encoding");
    const bool chunked = headerHasToken(transferEncoding, "chunked");
    // Without chunked framing the end of such a body cannot be found.
    if (!transferEncoding.isEmpty() && !chunked)
        return fail(501);

    qint64 length = 0;
    // Chunked encoding takes precedence, and a Content-Length sent with it is ignored.
    if (!chunked && m_request.hasHeader("Content-Length")) {
        bool ok = false;
        length = m_request.header("Content-Length").toLongLong(&ok);
        if (!ok || length < 0)
            return fail(400);
        if (length > MaxBodySize)
            return fail(413);
    }

    const bool expectsBody = chunked || length > 0;
    // Comes after the length checks, so a client whose declared body is refused gets the error and
    // no invitation to send it.
    if (expectsBody && qstricmp(m_request.header("Expect").constData(), "100-continue") == 0)
        m_onContinueExpected();

    if (chunked) {
        m_state = State::ChunkSize;
    } else if (length > 0) {
        // Saves reallocations while the body grows. The cap keeps a large declared length from
        // claiming all its memory before the bytes arrive.
        m_request.body.reserve(int(qMin<qint64>(length, 256 * 1024 * 1024)));
        m_remaining = length;
        m_state = State::Body;
    } else {
        finishRequest();
    }
    return true;
}

bool HttpRequestParser::handleChunkSizeLine(const QByteArray &line)
{
    QByteArray sizeText = line;
    // The size is hexadecimal and extensions are dropped: "1A;name=x" announces 26 bytes. An empty
    // line is not a number and gives 400.
    const int extension = sizeText.indexOf(';');
    if (extension >= 0)
        sizeText.truncate(extension);
    bool ok = false;
    const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0)
        return fail(400);
    if (m_request.body.size() + size > MaxBodySize)
        return fail(413);
    if (size == 0) {
        m_state = State::Trailers;
        return true;
    }
    m_remaining = size;
    m_state = State::ChunkData;
    return true;
}

void HttpRequestParser::finishRequest()
{
    // State is reset and the request moved out before the callback runs, so the parser is already
    // prepared for the next head.
    m_state = State::Head;
    m_remaining = 0;
    RecordedRequest done = std::move(m_request);
    m_request = RecordedRequest();
    m_onRequest(std::move(done));
}

// Returns false so that callers can write "return fail(...)". A later error does not replace the
// first status.
bool HttpRequestParser::fail(int status)
{
    if (m_errorStatus == 0)
        m_errorStatus = status;
    return false;
}

} // namespace Test
} // namespace LS
