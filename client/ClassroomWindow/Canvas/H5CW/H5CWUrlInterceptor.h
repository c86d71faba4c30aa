#pragma once

#include <QMap>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>

namespace LS {

// Turns a web courseware page's request "kwp_bridge://<command>?<query>" into a command
// and its parameters, and blocks the request. Runs on the web engine's I/O thread;
// receivers get the signal queued, hence the registered parameter type.
class H5CWUrlInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    enum class Match {
        None,    // not a bridge request: left alone
        Blocked, // a bridge request without a query: blocked, nothing to report
        Command, // blocked, and the command is reported
    };

    explicit H5CWUrlInterceptor(QObject *parent = nullptr);

    // Reads the text of a request URL. The query is split at "&", each part at its first
    // "="; parts without "=" are dropped, a later key wins, nothing is decoded further.
    static Match parse(const QString &urlText, QString *command, QMap<QString, QString> *params);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    void signal_urlRequestInfo(QString type, QMap<QString, QString> param_map);
};

} // namespace LS
