#pragma once

#include <QByteArray>
#include <QString>

namespace LS {

class HttpUtil
{
public:
    // Inflates a gzip body; anything that is not a whole gzip stream comes back as it was.
    static QByteArray uncompressByteResp(const QByteArray &data);
    // Percent-encodes the path of a URL, leaving "/" as it is.
    static QString getEncodedUrl(const QString &url);
};

} // namespace LS
