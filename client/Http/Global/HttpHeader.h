#pragma once

#include <QMap>
#include <QString>

namespace LS {

// Builds the header lines of a request ("name:value", no blank).
class HttpHeader
{
public:
    static const QMap<int, QString> headers;

    static QString getHeader(int id, const QString &value);
    static QString getRawHeader(const QString &name, const QString &value);
};

} // namespace LS
