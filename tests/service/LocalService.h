#pragma once

#include "RecordedRequest.h"
#include "ScriptedReply.h"

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

QT_BEGIN_NAMESPACE
class QTcpServer;
QT_END_NAMESPACE

namespace LS {
namespace Test {

class HttpConnection;

// The host that names a listening address in the URLs handed out: a wildcard address is reached
// through loopback on the service's own machine.
QString reachableHost(const QHostAddress &address);
// "host:port", an IPv6 address in brackets.
QString hostAndPort(const QString &host, quint16 port);

// HTTP/1.1 server that stands in for the online service, on 127.0.0.1 unless told otherwise.
// Routes, static folders and the request record are guarded by a mutex, so
// they may be changed and read from any thread; start() and stop() belong to
// the thread the object lives in, and handlers run there too.
class LocalService : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit LocalService(QObject *parent = nullptr);
    ~LocalService() override;

    // Listens on a numeric address (QHostAddress::AnyIPv4: every network of the machine).
    bool start(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    void stop();
    bool isListening() const;
    quint16 port() const;
    // "http://<the address it listens on>:<port>/" (127.0.0.1 for every network).
    QString baseUrl() const;
    // The host a request reached the service by (its Host header, when usable), and the base
    // URL that names it: what the service hands that client names the service as it knows it.
    QString hostOf(const RecordedRequest &request) const;
    QString baseUrlFor(const RecordedRequest &request) const;

    // A method of "*" matches any method. An exact path wins over a prefix; among
    // prefixes the longest wins; a route added later replaces an equal one.
    void addRoute(const QString &method, const QString &path, const ScriptedReply &reply);
    void addPrefixRoute(const QString &method, const QString &prefix, const ScriptedReply &reply);
    void addHandler(const QString &method, const QString &path, Handler handler);
    void addPrefixHandler(const QString &method, const QString &prefix, Handler handler);
    void removeRoute(const QString &method, const QString &path);
    void clearRoutes();

    // GET and HEAD below urlPrefix are served from dir; scripted routes take precedence.
    void addStaticDir(const QString &urlPrefix, const QString &dir);
    void setContentPrefix(const QString &urlPrefix);
    QString contentPrefix() const;
    void setContentRoot(const QString &dir);
    // Below the content prefix the first root that holds a file serves it.
    void addContentRoot(const QString &dir);
    // The file served at "<content prefix><relative>", empty when there is none.
    QString contentFile(const QString &relative) const;

    QList<RecordedRequest> requests() const;
    void clearRequests();
    // Connections not yet closed; a client's requests are all recorded once its
    // connections are gone.
    int connectionCount() const { return m_connectionCount.load(); }

signals:
    void requestReceived(const LS::Test::RecordedRequest &request);

private:
    struct Route
    {
        QString method;
        QString path;
        bool prefix = false;
        Handler handler;
    };

    void addRouteEntry(Route route);
    void onNewConnection();
    ScriptedReply respond(const RecordedRequest &request);
    Handler findHandler(const RecordedRequest &request) const;
    bool serveStatic(const RecordedRequest &request, ScriptedReply *reply) const;

    QTcpServer *m_server = nullptr;
    QList<HttpConnection *> m_connections;
    quint64 m_nextConnectionId = 1;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_connectionCount{0};

    mutable QMutex m_mutex;
    QString m_host = QStringLiteral("127.0.0.1"); // as the base URL names it
    QList<Route> m_routes;
    QList<QPair<QString, QString>> m_staticDirs;
    QString m_contentPrefix = QStringLiteral("/cdn/");
    QStringList m_contentRoots;
    QList<RecordedRequest> m_requests;
};

} // namespace Test
} // namespace LS
