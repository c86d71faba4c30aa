#include "HttpRequest.h"

#include "HttpHeader.h"
#include "UserConfig.h"

#include <QUrl>

namespace LS {

HttpRequest::HttpRequest() : m_env(ServerConfig::GetInstance()->GetEnv())
{
    setHeader(HttpHeader::getRawHeader(QStringLiteral("Connection"), QStringLiteral("close")));
}

void HttpRequest::setHeader(const QString &line)
{
    m_header.append(line.toLatin1());
}

void HttpRequest::setJsonRequestHeader()
{
    if (const UserConfig *user = UserConfig::Get()) {
        const QString uid = QString::number(user->GetUid());
        if (!uid.isEmpty())
            setHeader(HttpHeader::getRawHeader(QStringLiteral("ls-uid"), uid));
        // The token travels as its UTF-8 bytes, cut at a stray NUL.
        const QByteArray tokenBytes = user->GetToken().toUtf8();
        const QString token = QString::fromLatin1(
            tokenBytes.constData(), int(qstrnlen(tokenBytes.constData(), uint(tokenBytes.size()))));
        if (!token.isEmpty())
            setHeader(HttpHeader::getRawHeader(QStringLiteral("ls-token"), token));
    }
    setHeader(HttpHeader::getHeader(0, QStringLiteral("application/json")));
}

QString HttpRequest::routing() const
{
    return QUrl(m_url).fileName(QUrl::FullyDecoded);
}

QString HttpRequest::host() const
{
    const QUrl base =
        QUrl(m_url).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString text = base.toString();
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

} // namespace LS
