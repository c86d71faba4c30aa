#include "HttpRequest.h"

#include "HttpHeader.h"
#include "UserConfig.h"

#include <QHash>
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
    setSessionHeaders();
    setHeader(HttpHeader::getHeader(0, QStringLiteral("application/json")));
}

void HttpRequest::setSessionHeaders()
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
}

QString HttpRequest::routing() const
{
    return QUrl(m_url).fileName(QUrl::FullyDecoded);
}

QString HttpRequest::host() const
{
    // Every call asks for it (its reply keeps the service's other hosts), and a client calls a
    // handful of services: the base of a URL depends on its start alone, up to the end of the
    // authority, so each start is parsed once per thread and remembered.
    const int authority = m_url.indexOf(QLatin1String("://"));
    if (authority <= 0)
        return baseOf(m_url);
    int end = authority + 3;
    while (end < m_url.size() && m_url.at(end) != QLatin1Char('/') &&
           m_url.at(end) != QLatin1Char('?') && m_url.at(end) != QLatin1Char('#'))
        ++end;
    constexpr int kRememberedStarts = 32;
    thread_local QHash<QString, QString> known;
    const QString start = m_url.left(end);
    const auto found = known.constFind(start);
    if (found != known.constEnd())
        return found.value();
    if (known.size() >= kRememberedStarts)
        known.clear();
    const QString base = baseOf(start);
    known.insert(start, base);
    return base;
}

QString HttpRequest::baseOf(const QString &url)
{
    const QUrl base =
        QUrl(url).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString text = base.toString();
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

} // namespace LS
