#include "HttpLogMask.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace LS {
namespace HttpLogMask {
namespace {

const QString &secretKeyPattern()
{
    static const QString pattern = QStringLiteral(
        "token|passw|pwd|secret|session|credential|verify_?code|sms_?code|access_?key|signature");
    return pattern;
}

bool isSecretKey(const QString &key)
{
    static const QRegularExpression re(secretKeyPattern(),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(key).hasMatch();
}

} // namespace

QByteArray maskJson(const QByteArray &body)
{
    // "key": "string" or "key": scalar, wherever the key names a secret.
    static const QRegularExpression re(
        QStringLiteral("(\"[^\"]*(?:%1)[^\"]*\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)")
            .arg(secretKeyPattern()),
        QRegularExpression::CaseInsensitiveOption);
    QString text = QString::fromUtf8(body);
    text.replace(re, QStringLiteral("\\1\"***\""));
    return text.toUtf8();
}

QString maskUrl(const QString &url)
{
    if (!url.contains(QLatin1Char('?')))
        return url;
    QUrl parsed(url);
    if (!parsed.hasQuery())
        return url;
    QUrlQuery query(parsed);
    const auto items = query.queryItems(QUrl::FullyEncoded);
    bool masked = false;
    QUrlQuery result;
    for (const auto &item : items) {
        const bool secret = isSecretKey(item.first);
        masked = masked || secret;
        result.addQueryItem(item.first, secret ? QStringLiteral("***") : item.second);
    }
    if (!masked)
        return url;
    parsed.setQuery(result);
    return parsed.toString(QUrl::FullyEncoded);
}

} // namespace HttpLogMask
} // namespace LS
