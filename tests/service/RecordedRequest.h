#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace LS {
namespace Test {

struct RecordedRequest
{
    QString method;
    // Percent-decoded path; routes and static folders match on it.
    QString path;
    // Query as sent, still percent-encoded.
    QString query;
    QUrlQuery queryItems;
    // Request target exactly as it arrived, for checks on the client's encoding.
    QByteArray rawTarget;
    QByteArray httpVersion;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Same value for requests that shared one TCP connection.
    quint64 connectionId = 0;

    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// Whether a comma-separated header value lists the token (any case).
bool headerHasToken(const QByteArray &value, const char *token);

} // namespace Test
} // namespace LS

Q_DECLARE_METATYPE(LS::Test::RecordedRequest)
