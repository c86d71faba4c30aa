/*
 * Builds header lines, with the name looked up by number or given by the caller: id 0 with
 * "application/json" gives "Content-Type:application/json".
 */
#include "HttpHeader.h"

namespace LS {

const QMap<int, QString> HttpHeader::headers = {
    {0, QStringLiteral("Content-Type")},
    {1, QStringLiteral("Content-Length")},
    {9, QStringLiteral("Connection")},
};

QString HttpHeader::getHeader(int id, const QString &value)
{
    const auto it = headers.constFind(id);
    // An unknown id gives an empty string, not a line without a name.
    if (it == headers.constEnd())
        return QString();
    return getRawHeader(it.value(), value);
}

QString HttpHeader::getRawHeader(const QString &name, const QString &value)
{
    return name + QLatin1Char(':') + value;
}

} // namespace LS
