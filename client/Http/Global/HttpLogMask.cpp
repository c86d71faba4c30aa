#include "HttpLogMask.h"

#include "Base/log/LogExcerpt.h"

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
    // A secret string that the cut runs through, to its end.
    static const QRegularExpression cutThrough(
        QStringLiteral("(\"[^\"]*(?:%1)[^\"]*\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\\\\?$")
            .arg(secretKeyPattern()),
        QRegularExpression::CaseInsensitiveOption);
    // Cut before masking: a secret cut through still has its key in front of it.
    QString text = QString::fromUtf8(LogExcerpt::head(body));
    if (body.size() > LogExcerpt::kMaxBytes)
        text.replace(cutThrough, QStringLiteral("\\1\"***\""));
    text.replace(re, QStringLiteral("\\1\"***\""));
    return (text + LogExcerpt::tail(body.size())).toUtf8();
}

QString maskUrl(const QString &url)
{
    // Parameters of the query and of the fragment alike ("#/page?token=..." or
    // "#token=..."), each value masked in place so the rest reads as it was sent.
    static const QRegularExpression re(
        QStringLiteral("([?&#;])([^=&#?;]*(?:%1)[^=&#?;]*)=[^&#;]*").arg(secretKeyPattern()),
        QRegularExpression::CaseInsensitiveOption);
    QString text = LogExcerpt::of(url);
    // Without a value there is nothing to mask (most calls carry theirs in the body), and
    // the engine logs every call it starts.
    if (!text.contains(QLatin1Char('=')))
        return text;
    text.replace(re, QStringLiteral("\\1\\2=***"));
    return text;
}

} // namespace HttpLogMask
} // namespace LS
