#include "HttpLogMask.h"

#include <QRegularExpression>

namespace LS {
namespace HttpLogMask {
namespace {

const QString &secretKeyPattern()
{
    static const QString pattern = QStringLiteral(
        "token|passw|pwd|secret|session|credential|verify_?code|sms_?code|access_?key|signature");
    return pattern;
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
    // Parameters of the query and of the fragment alike ("#/page?token=..." or
    // "#token=..."), each value masked in place so the rest reads as it was sent.
    static const QRegularExpression re(
        QStringLiteral("([?&#;])([^=&#?;]*(?:%1)[^=&#?;]*)=[^&#;]*").arg(secretKeyPattern()),
        QRegularExpression::CaseInsensitiveOption);
    QString text = url;
    text.replace(re, QStringLiteral("\\1\\2=***"));
    return text;
}

} // namespace HttpLogMask
} // namespace LS
