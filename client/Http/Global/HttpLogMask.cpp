#include "HttpLogMask.h"

#include "Base/log/LogExcerpt.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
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

QMutex g_secretsMutex;
QHash<QString, QString> g_secrets;

// Set from the GUI thread, read by the network thread too.
QStringList secretValues()
{
    QMutexLocker lock(&g_secretsMutex);
    return g_secrets.values();
}

// Before the cut, which would leave the start of a value that it runs through.
QString withoutSecretValues(QString text)
{
    for (const QString &value : secretValues())
        text.replace(value, QStringLiteral("***"));
    return text;
}

QByteArray withoutSecretValues(QByteArray text)
{
    for (const QString &value : secretValues())
        text.replace(value.toUtf8(), QByteArrayLiteral("***"));
    return text;
}

} // namespace

void setSecretValue(const QString &role, const QString &value)
{
    QMutexLocker lock(&g_secretsMutex);
    if (value.isEmpty())
        g_secrets.remove(role);
    else
        g_secrets.insert(role, value);
}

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
    QString text = QString::fromUtf8(LogExcerpt::head(withoutSecretValues(body)));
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
    QString text = LogExcerpt::of(withoutSecretValues(url));
    text.replace(re, QStringLiteral("\\1\\2=***"));
    return text;
}

} // namespace HttpLogMask
} // namespace LS
