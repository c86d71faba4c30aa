#pragma once

#include "Base/ServerConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace LS {

// One REST call as the caller describes it: URL, body and header lines. A plain
// value: copies are independent, so one request may be sent any number of times.
class HttpRequest
{
public:
    HttpRequest();

    // Appends one header line ("name:value") as Latin-1 bytes.
    void setHeader(const QString &line);
    // The uid and token lines of a logged-in user, then the JSON content type.
    void setJsonRequestHeader();
    // The uid and token lines of a logged-in user alone.
    void setSessionHeaders();

    void setUrl(const QString &url) { m_url = url; }
    void setData(const QByteArray &data) { m_content = data; }
    void setEnv(ServerConfig::ServerEnv env) { m_env = env; }
    // The caller asks whether something exists: a 404 answer is one of the outcomes it
    // expects, which the engine logs as a warning rather than an error.
    void setMissingExpected(bool expected) { m_missingExpected = expected; }
    bool missingExpected() const { return m_missingExpected; }

    ServerConfig::ServerEnv env() const { return m_env; }
    // Header lines in the order they were added; the engine hands them to libcurl.
    const QList<QByteArray> &header() const { return m_header; }
    const QString &url() const { return m_url; }
    const QByteArray &content() const { return m_content; }

    // The last path component, decoded: the service command the request calls.
    QString routing() const;
    // Scheme, user info, host and port, ending with "/": the base URL of the service.
    QString host() const;

private:
    static QString baseOf(const QString &url);

    QList<QByteArray> m_header;
    QByteArray m_content;
    QString m_url;
    ServerConfig::ServerEnv m_env;
    bool m_missingExpected = false;
};

} // namespace LS
