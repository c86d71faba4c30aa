/*
 * Builds scripted replies for the local service: JSON, plain text, or the bytes of an open file.
 * For a file, parseRange first turns the request's Range header into bounds without knowing the
 * file's size; the reply then fits those bounds to the size and becomes a 200, 206 or 416. Through
 * both steps kNoNumber marks a bound that was left out, so it must stay distinct from 0, which is
 * a real position.
 */
#include "ScriptedReply.h"

#include "RecordedRequest.h"

#include <QIODevice>

#include <limits>

namespace LS {
namespace Test {

namespace {

constexpr qint64 kNoNumber = -1;

// Decimal digits as a count of bytes; numbers past what a file can hold count as the largest.
qint64 byteCount(const QByteArray &digits)
{
    if (digits.isEmpty())
        return kNoNumber;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return kNoNumber;
        // Stops before value * 10 + 9 could overflow. A last bound of twenty nines thus becomes
        // the largest qint64 and is later cut to the file's end.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::numeric_limits<qint64>::max();
        value = value * 10 + (c - '0');
    }
    return value;
}

struct ByteRange
{
    bool valid = false;
    qint64 first = kNoNumber; // kNoNumber: the last `last` bytes (a suffix range)
    qint64 last = kNoNumber;  // kNoNumber: to the end
};

// One "bytes=first-last", "bytes=first-" or "bytes=-suffix"; anything else is not valid.
ByteRange parseRange(const QByteArray &header)
{
    ByteRange range;
    const int equals = header.indexOf('=');
    if (equals < 0 || qstricmp(header.left(equals).trimmed().constData(), "bytes") != 0)
        return range;
    const QByteArray bounds = header.mid(equals + 1).trimmed();
    const int dash = bounds.indexOf('-');
    if (dash < 0 || bounds.contains(','))
        return range;
    const QByteArray first = bounds.left(dash).trimmed();
    const QByteArray last = bounds.mid(dash + 1).trimmed();
    range.first = byteCount(first);
    range.last = byteCount(last);
    // Without a first bound the number after the dash is a length and must be there, so "-" alone
    // is not valid. With one, an empty last bound means open-ended but an unreadable one spoils
    // the range: "5-" passes, "5-x" and "9-5" do not.
    if (first.isEmpty())
        range.valid = range.last != kNoNumber;
    else
        range.valid = range.first != kNoNumber && (last.isEmpty() || range.last != kNoNumber) &&
                      (range.last == kNoNumber || range.first <= range.last);
    return range;
}

} // namespace

void ScriptedReply::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (qstricmp(header.first.constData(), name.constData()) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append(qMakePair(name, value));
}

ScriptedReply ScriptedReply::json(const QByteArray &body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.setHeader("Content-Type", "application/json; charset=utf-8");
    reply.body = body;
    return reply;
}

ScriptedReply ScriptedReply::text(const QByteArray &body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.setHeader("Content-Type", "text/plain; charset=utf-8");
    reply.body = body;
    return reply;
}

ScriptedReply
ScriptedReply::file(QIODevice &file, const RecordedRequest &request, const QByteArray &contentType)
{
    const qint64 size = file.size();
    ScriptedReply reply;
    reply.setHeader("Accept-Ranges", "bytes");
    const ByteRange range = parseRange(request.header("Range"));
    // An empty file has no last byte to name, so it gets the plain 200 reply even for a valid
    // range.
    if (!range.valid || size == 0) {
        reply.setHeader("Content-Type", contentType);
        reply.body = file.readAll();
        return reply;
    }
    qint64 first = range.first;
    qint64 last = qMin(range.last == kNoNumber ? size - 1 : range.last, size - 1);
    if (first == kNoNumber) {
        // Of 1000 bytes, "bytes=-100" gives 900 to 999; a suffix longer than the file starts at 0.
        first = qMax<qint64>(0, size - range.last);
        last = size - 1;
    }
    if (first >= size || (range.first == kNoNumber && range.last == 0)) {
        reply.status = 416;
        reply.setHeader("Content-Type", "text/plain; charset=utf-8");
        reply.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
        reply.body = "range not satisfiable";
        return reply;
    }
    reply.status = 206;
    reply.setHeader("Content-Type", contentType);
    reply.setHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                         QByteArray::number(last) + '/' + QByteArray::number(size));
    // Both ends are inclusive, hence the + 1: 0 to 99 reads 100 bytes.
    if (file.seek(first))
        reply.body = file.read(last - first + 1);
    return reply;
}

} // namespace Test
} // namespace LS
