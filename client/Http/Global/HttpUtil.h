#pragma once

#include <QByteArray>
#include <QString>

namespace LS {

class HttpUtil
{
public:
    // Far above any real reply; a body that inflates past it is refused, not held.
    static constexpr int kMaxInflatedSize = 64 * 1024 * 1024;

    // Inflates a gzip body; anything that is not a whole gzip stream comes back as it
    // was. A body that would inflate past the limit gives an empty result.
    static QByteArray uncompressByteResp(const QByteArray &data);
    // The same with the refusal told apart: false, and out empty, past the limit.
    static bool
    inflateBounded(const QByteArray &data, QByteArray *out, int limit = kMaxInflatedSize);
    // Percent-encodes the path of a URL, leaving "/" as it is; a path that is encoded
    // already stays as it is.
    static QString getEncodedUrl(const QString &url);
};

} // namespace LS
