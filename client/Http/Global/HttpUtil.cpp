#include "HttpUtil.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <zlib.h>

namespace LS {
namespace {

// The path as the address spells it, between the authority and a query or fragment; null
// for an address without an authority.
QString spelledPath(const QString &url)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://[^/?#]*([^?#]*)"));
    const QRegularExpressionMatch match = pattern.match(url);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Only unreserved characters, "/" and well-formed escapes: encoded already, and encoding it
// again would turn its escapes into literal text.
bool isEncodedPath(const QString &path)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[A-Za-z0-9._~/-]|%[0-9A-Fa-f]{2})*$"));
    return pattern.match(path).hasMatch();
}

} // namespace

QByteArray HttpUtil::uncompressByteResp(const QByteArray &data)
{
    QByteArray result;
    inflateBounded(data, &result);
    return result;
}

bool HttpUtil::inflateBounded(const QByteArray &data, QByteArray *out, int limit)
{
    constexpr int kStep = 4096;
    constexpr int kGzipOnly = 31;

    out->clear();
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    if (inflateInit2(&stream, kGzipOnly) != Z_OK)
        return true;

    QByteArray &result = *out;
    bool withinLimit = true;
    char buffer[kStep];
    for (;;) {
        const uInt inBefore = stream.avail_in;
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = kStep;
        const int rc = inflate(&stream, Z_FINISH);
        const int produced = kStep - int(stream.avail_out);
        if (produced > limit - result.size()) {
            qWarning() << "gzip body inflates past" << limit << "bytes, refused";
            result.clear();
            withinLimit = false;
            break;
        }
        result.append(buffer, produced);
        if (rc == Z_OK || rc == Z_BUF_ERROR) {
            // No progress means the input ended inside the stream: it is truncated.
            if (produced == 0 && stream.avail_in == inBefore) {
                result = data;
                break;
            }
            continue;
        }
        if (rc == Z_DATA_ERROR)
            result = data;
        break;
    }
    inflateEnd(&stream);
    return withinLimit;
}

QString HttpUtil::getEncodedUrl(const QString &url)
{
    if (url.isEmpty())
        return url;
    const QUrl parsed(url);
    // Without its scheme and host, whatever follows would name another place: a path of
    // the service's own, or with "//" at its start a host of its own.
    if (!parsed.isValid())
        return url;
    QString path = spelledPath(url);
    if (path.isNull())
        path = parsed.path(QUrl::FullyEncoded);
    const bool rooted = path.startsWith(QLatin1Char('/'));
    if (rooted)
        path.remove(0, 1);
    if (!isEncodedPath(path)) {
        const QString decoded = parsed.path(QUrl::FullyDecoded).mid(rooted ? 1 : 0);
        path = QString::fromLatin1(QUrl::toPercentEncoding(decoded, "/"));
    }
    QString result = parsed.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                     QUrl::FullyEncoded);
    if (rooted)
        result += QLatin1Char('/');
    result += path;
    if (parsed.hasQuery())
        result += QLatin1Char('?') + parsed.query(QUrl::FullyEncoded);
    if (parsed.hasFragment())
        result += QLatin1Char('#') + parsed.fragment(QUrl::FullyEncoded);
    return result;
}

} // namespace LS
