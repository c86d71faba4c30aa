/*
 * Gathers the body, headers, curl code and HTTP status of a transfer, and can reset itself to
 * repeat the request on another host. setRequest() has to come first, as it fills the host list
 * that transServiceHost() uses up from the front.
 */
#include "HttpReply.h"

#include <QMetaMethod>
#include <QUrl>
#include <QUrlQuery>

#include <curl/curl.h>

namespace LS {

HttpReply::HttpReply(QObject *parent) : QObject(parent) {}

void HttpReply::setRequest(const HttpRequest &request)
{
    m_request = request;
    const QString host = m_request.host();
    m_alternativeHosts = ServerConfig::GetInstance()->GetUsableServiceHost(host);
    // Removal compares whole strings, and host() ends with "/".
    m_alternativeHosts.removeAll(host);
}

bool HttpReply::hasError() const
{
    const int code = m_error;
    // A cancelled transfer is no error by its code, but its status still counts: (42, 0) gives
    // true, (42, 200) false.
    return (code != CURLE_OK && code != CURLE_ABORTED_BY_CALLBACK) || m_httpStatus != 200;
}

const char *HttpReply::errorString() const
{
    return curl_easy_strerror(CURLcode(m_error.load()));
}

void HttpReply::setResult(int curlCode, int httpStatus)
{
    m_error = curlCode;
    m_httpStatus = httpStatus;
}

void HttpReply::attach(const char *data, size_t len)
{
    m_resp.append(data, int(len));
}

void HttpReply::attachHeader(const char *data, size_t len)
{
    m_respHeaders.append(data, int(len));
}

bool HttpReply::isModifyObserved() const
{
    // Looked up once, since the engine asks on each chunk.
    static const QMetaMethod modifySignal = QMetaMethod::fromSignal(&HttpReply::modify);
    return isSignalConnected(modifySignal);
}

void HttpReply::setStopped(bool stopped)
{
    std::lock_guard<std::mutex> lock(m_stoppedMutex);
    m_stopped = stopped;
}

bool HttpReply::isStopped()
{
    std::lock_guard<std::mutex> lock(m_stoppedMutex);
    return m_stopped;
}

bool HttpReply::transServiceHost()
{
    if (m_alternativeHosts.isEmpty())
        return false;

    const QUrl next(m_alternativeHosts.first());
    QUrl url(m_request.url());
    url.setScheme(next.scheme());
    url.setHost(next.host());
    // port() is -1 when the new host names none, which clears the old port.
    url.setPort(next.port());
    // The retry mark joins the call's own parameters; a second retry keeps one mark.
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("retry"));
    query.addQueryItem(QStringLiteral("retry"), QStringLiteral("1"));
    url.setQuery(query);
    m_request.setUrl(url.toString(QUrl::FullyEncoded));

    // Without this reset the new body would be appended to the failed one. Status 0 keeps
    // hasError() true until a new result arrives.
    setResult(0, 0);
    m_resp.clear();
    m_respHeaders.clear();
    setStopped(false);

    m_alternativeHosts.removeFirst();
    return true;
}

} // namespace LS
