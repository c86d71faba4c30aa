#include "HttpUtil.h"

#include <QDebug>
#include <QUrl>

#include <zlib.h>

namespace LS {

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
    const QString path = QUrl(url).path(QUrl::FullyDecoded).mid(1);
    const QByteArray encoded = QUrl::toPercentEncoding(path, "/");
    return url.left(url.length() - path.length()) + QString::fromLatin1(encoded);
}

} // namespace LS
