#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace LS {

// Turns a page's navigation to "kwp_ppt://<message>" into a message and blocks it.
// Runs on the web engine's I/O thread; receivers get the signal queued.
class PPTUrlInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    explicit PPTUrlInterceptor(QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    void signal_urlRequest(const QString &url);
};

} // namespace LS
