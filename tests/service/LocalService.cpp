/*
 * Accepts TCP connections, wraps each socket in an HttpConnection and answers its requests through
 * respond(). There a request is recorded and announced first, then the best matching handler
 * replies, else a static or content folder, else a 404. Connections and the server object are
 * touched without a lock and so stay on the object's own thread, while routes, folders, the host
 * name and the record share m_mutex. Handlers, signals and disk lookups run with that mutex
 * released, so they may call back into the service. start() begins with stop(), so a restart drops
 * the earlier connections.
 */
#include "LocalService.h"

#include "HttpConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LS {
namespace Test {

namespace {

// Gives a prefix a slash at both ends, so that startsWith() matches whole path segments: "cdn"
// becomes "/cdn/", which "/cdnx/a" does not match. An empty prefix becomes "/".
QString normalizedPrefix(const QString &prefix)
{
    QString result = prefix;
    if (!result.startsWith(QLatin1Char('/')))
        result.prepend(QLatin1Char('/'));
    if (!result.endsWith(QLatin1Char('/')))
        result.append(QLatin1Char('/'));
    return result;
}

// Only the part after the last dot counts, in lower case: "Photo.JPG" gives "jpg" and image/jpeg,
// "a.tar.gz" gives "gz", which is not listed and falls through to the generic type.
QByteArray contentType(const QString &fileName)
{
    static const QList<QPair<QString, QByteArray>> types = {
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("txt"), "text/plain; charset=utf-8"},
        {QStringLiteral("js"), "application/javascript"},
        {QStringLiteral("css"), "text/css"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("zip"), "application/zip"},
        {QStringLiteral("pdf"), "application/pdf"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("mp4"), "video/mp4"},
    };
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const auto &type : types) {
        if (type.first == suffix)
            return type.second;
    }
    return "application/octet-stream";
}

// The path below a static prefix must stay inside its folder whatever the client
// encoded: no parent segments, no absolute or drive paths, no NUL bytes.
bool isSafeRelativePath(const QString &relative)
{
    // An empty path is refused too, so a request for the bare prefix gets no folder listing.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) ||
        relative.contains(QLatin1Char('\\')) || relative.contains(QChar(0)) ||
        QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char(':'))) {
        return false;
    }
    // Whole segments are compared: "a/../b" is refused while "a..b" stays a valid file name.
    const QStringList segments = relative.split(QLatin1Char('/'));
    return !segments.contains(QStringLiteral(".."));
}

// The file at `relative` inside `root`, empty when there is none or it would lie outside;
// canonical paths also catch symbolic links that lead out of the folder.
QString fileBelow(const QString &root, const QString &relative)
{
    if (!isSafeRelativePath(relative))
        return QString();
    // canonicalFilePath() is empty when the folder does not exist.
    const QString rootPath = QFileInfo(root).canonicalFilePath();
    const QFileInfo file(QDir(root).filePath(relative));
    // An empty rootPath has to be refused first: with the slash added it would be "/", which every
    // absolute path starts with. The slash itself keeps root "/srv/data" from matching a file in
    // "/srv/data2".
    if (rootPath.isEmpty() || !file.isFile() ||
        !file.canonicalFilePath().startsWith(rootPath + QLatin1Char('/')))
        return QString();
    // The joined path is returned, not the canonical one, so for a symbolic link the link's own
    // name decides the content type.
    return file.filePath();
}

ScriptedReply errorReply(int status, const QString &error, const QString &path)
{
    const QJsonObject object{{QStringLiteral("error"), error}, {QStringLiteral("path"), path}};
    return ScriptedReply::json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

// QTcpServer listens with a backlog of 50: a burst of simultaneous connects beyond it (a client
// with 64 calls in flight) loses some, and each lost one costs its client a second before it
// tries again. The socket is listened on here with a backlog the burst fits in, then handed over.
constexpr int kBacklog = 1024;

// The host part of a Host header ("127.0.0.1:18080", "[::1]:18080", "name"): letters, digits,
// dots, dashes and an IPv6 address's colons only; empty when there is none of that kind.
QString hostOfHeader(const QByteArray &header)
{
    QByteArray host = header.trimmed();
    if (host.startsWith('[')) {
        // "[::1]:18080" has its bracket at 4, and mid(1, 3) gives "::1". "[]" has it at 1 and
        // yields an empty host, as does a missing bracket.
        const int end = host.indexOf(']');
        host = end > 1 ? host.mid(1, end - 1) : QByteArray();
    } else if (host.count(':') == 1) {
        // Exactly one colon separates a port. With two or more, the text is taken as an IPv6
        // address without brackets and kept whole.
        host = host.left(host.indexOf(':'));
    }
    // all_of() is true for an empty range, hence the separate isEmpty() test.
    const bool usable =
        !host.isEmpty() && host.size() <= 253 &&
        std::all_of(host.cbegin(), host.cend(), [](char c) {
            // The cast is needed because isalnum() is undefined for negative char values, which
            // bytes above 127 can be.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
        });
    return usable ? QString::fromLatin1(host) : QString();
}

// Returns a listening descriptor that the caller owns, or -1 with errno telling why.
int listenOn(const QHostAddress &host, quint16 port)
{
    // Large enough for either address family, and zeroed so that the fields not set below, such as
    // the IPv6 scope, are 0.
    sockaddr_storage storage = {};
    socklen_t length = 0;
    // QHostAddress::Any does not report the IPv6 protocol, so it takes the IPv4 branch, in line
    // with the loopback address reachableHost() names for it.
    if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        // These bytes are already in network order. The IPv4 address below comes as a host-order
        // number and needs htonl().
        std::memcpy(&v6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof *v6;
    } else {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(host.toIPv4Address());
        length = sizeof *v4;
    }
    // Close-on-exec keeps child processes from inheriting the socket and holding the port.
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A service restarted on its port must not wait for the old connections to time out.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        // close() may overwrite errno, which start() prints.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

QString reachableHost(const QHostAddress &address)
{
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::Any)
        return QStringLiteral("127.0.0.1");
    if (address == QHostAddress::AnyIPv6)
        return QStringLiteral("::1");
    return address.toString();
}

QString hostAndPort(const QString &host, quint16 port)
{
    // Only an IPv6 address contains a colon here: "::1" with port 80 becomes "[::1]:80", as the
    // port could not be told apart otherwise.
    const QString name =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return name + QLatin1Char(':') + QString::number(port);
}

LocalService::LocalService(QObject *parent) : QObject(parent)
{
    // Needed for requestReceived to be delivered through queued connections to other threads.
    qRegisterMetaType<LS::Test::RecordedRequest>();
}

LocalService::~LocalService()
{
    stop();
}

bool LocalService::start(quint16 port, const QHostAddress &address)
{
    // Also resets m_port to 0, so every failure below leaves isListening() false.
    stop();
    m_server = new QTcpServer(this);
    // QTcpServer stops accepting once its own pending list is full, so the larger backlog needs a
    // matching limit here.
    m_server->setMaxPendingConnections(kBacklog);
    connect(m_server, &QTcpServer::newConnection, this, &LocalService::onNewConnection);
    const int fd = listenOn(address, port);
    // Once setSocketDescriptor() succeeds the server owns the descriptor. When it fails, the
    // descriptor is still ours and is closed below.
    if (fd < 0 || !m_server->setSocketDescriptor(fd)) {
        qWarning("Local service cannot listen on %s: %s",
                 qPrintable(hostAndPort(address.toString(), port)),
                 fd < 0 ? strerror(errno) : qPrintable(m_server->errorString()));
        if (fd >= 0)
            ::close(fd);
        delete m_server;
        m_server = nullptr;
        return false;
    }
    {
        QMutexLocker locker(&m_mutex);
        // Set before m_port, so a thread that sees isListening() turn true also finds the new host
        // in baseUrl().
        m_host = reachableHost(address);
    }
    // Asked of the server because port 0 lets the system choose a free one.
    m_port = m_server->serverPort();
    return true;
}

// May be called repeatedly or before start(). Routes, folders and recorded requests are kept, and
// connection ids go on counting after a restart.
void LocalService::stop()
{
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    m_port = 0;
    // Deferred deletion: stop() may run inside a handler called by one of them.
    for (HttpConnection *connection : qAsConst(m_connections)) {
        // Disconnected before close(), because the closed handler set up in onNewConnection()
        // would remove entries from m_connections while this loop walks it.
        connection->disconnect(this);
        connection->close();
        connection->deleteLater();
    }
    m_connections.clear();
    m_connectionCount = 0;
}

bool LocalService::isListening() const
{
    return m_port != 0;
}

quint16 LocalService::port() const
{
    return m_port;
}

// While stopped the port reads 0, so the URL is usable only after a successful start().
QString LocalService::baseUrl() const
{
    QMutexLocker locker(&m_mutex);
    return QStringLiteral("http://%1/").arg(hostAndPort(m_host, m_port));
}

QString LocalService::hostOf(const RecordedRequest &request) const
{
    const QString host = hostOfHeader(request.header("host"));
    if (!host.isEmpty())
        return host;
    QMutexLocker locker(&m_mutex);
    return m_host;
}

QString LocalService::baseUrlFor(const RecordedRequest &request) const
{
    return QStringLiteral("http://%1/").arg(hostAndPort(hostOf(request), m_port));
}

void LocalService::addRoute(const QString &method, const QString &path, const ScriptedReply &reply)
{
    // The lambda holds its own copy of the reply, so changing the caller's object later has no
    // effect on the route.
    addHandler(method, path, [reply](const RecordedRequest &) { return reply; });
}

void LocalService::addPrefixRoute(const QString &method,
                                  const QString &prefix,
                                  const ScriptedReply &reply)
{
    addPrefixHandler(method, prefix, [reply](const RecordedRequest &) { return reply; });
}

void LocalService::addHandler(const QString &method, const QString &path, Handler handler)
{
    addRouteEntry({method, path, false, std::move(handler)});
}

void LocalService::addPrefixHandler(const QString &method, const QString &prefix, Handler handler)
{
    addRouteEntry({method, prefix, true, std::move(handler)});
}

void LocalService::addRouteEntry(Route route)
{
    QMutexLocker locker(&m_mutex);
    for (Route &existing : m_routes) {
        // The prefix flag is part of a route's identity: an exact "/a" and a prefix "/a" exist
        // side by side.
        if (existing.method == route.method && existing.path == route.path &&
            existing.prefix == route.prefix) {
            existing.handler = std::move(route.handler);
            return;
        }
    }
    m_routes.append(std::move(route));
}

// Removes exact and prefix routes alike. The method is compared literally, so "*" removes only
// routes added with "*", not those of every method.
void LocalService::removeRoute(const QString &method, const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_routes.erase(std::remove_if(m_routes.begin(), m_routes.end(),
                                  [&](const Route &route) {
                                      return route.method == method && route.path == path;
                                  }),
                   m_routes.end());
}

void LocalService::clearRoutes()
{
    QMutexLocker locker(&m_mutex);
    m_routes.clear();
}

void LocalService::addStaticDir(const QString &urlPrefix, const QString &dir)
{
    // Normalized before the search, so "files" and "/files/" name the same entry and the later
    // call replaces its folder.
    const QString prefix = normalizedPrefix(urlPrefix);
    QMutexLocker locker(&m_mutex);
    for (auto &entry : m_staticDirs) {
        if (entry.first == prefix) {
            entry.second = dir;
            return;
        }
    }
    m_staticDirs.append(qMakePair(prefix, dir));
}

void LocalService::setContentPrefix(const QString &urlPrefix)
{
    QMutexLocker locker(&m_mutex);
    m_contentPrefix = normalizedPrefix(urlPrefix);
}

QString LocalService::contentPrefix() const
{
    QMutexLocker locker(&m_mutex);
    return m_contentPrefix;
}

void LocalService::setContentRoot(const QString &dir)
{
    QMutexLocker locker(&m_mutex);
    // Drops all earlier roots, whereas addContentRoot() appends one that is tried after them.
    m_contentRoots = QStringList{dir};
}

void LocalService::addContentRoot(const QString &dir)
{
    QMutexLocker locker(&m_mutex);
    m_contentRoots.append(dir);
}

QString LocalService::contentFile(const QString &relative) const
{
    QStringList roots;
    {
        QMutexLocker locker(&m_mutex);
        // Copied so that the file system is searched without holding the mutex.
        roots = m_contentRoots;
    }
    for (const QString &root : qAsConst(roots)) {
        const QString path = fileBelow(root, relative);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QList<RecordedRequest> LocalService::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

void LocalService::clearRequests()
{
    QMutexLocker locker(&m_mutex);
    m_requests.clear();
}

void LocalService::onNewConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto connection = new HttpConnection(
            socket, m_nextConnectionId++,
            [this](const RecordedRequest &request) { return respond(request); }, this);
        m_connections.append(connection);
        // An atomic copy of the list's size, because connectionCount() may be read from other
        // threads while the list may not.
        m_connectionCount = m_connections.size();
        connect(connection, &HttpConnection::closed, this, [this, connection] {
            m_connections.removeOne(connection);
            m_connectionCount = m_connections.size();
            // Deferred because the connection is still emitting closed at this point.
            connection->deleteLater();
        });
    }
}

ScriptedReply LocalService::respond(const RecordedRequest &request)
{
    {
        // Recorded before the signal and the handler run, so both already find this request in
        // requests(). The lock ends with this block because they may call methods that take it.
        QMutexLocker locker(&m_mutex);
        m_requests.append(request);
    }
    emit requestReceived(request);

    if (const Handler handler = findHandler(request))
        return handler(request);
    ScriptedReply reply;
    if (serveStatic(request, &reply))
        return reply;
    return errorReply(404, QStringLiteral("not found"), request.path);
}

LocalService::Handler LocalService::findHandler(const RecordedRequest &request) const
{
    QMutexLocker locker(&m_mutex);
    const Route *best = nullptr;
    // Starts below 0 because an empty prefix with method "*" scores exactly 0 and must still win
    // when nothing else matches.
    qint64 bestScore = -1;
    for (const Route &route : m_routes) {
        const bool anyMethod = route.method == QLatin1String("*");
        if (!anyMethod && route.method != request.method)
            continue;
        // Route prefixes are compared as given, unlike static ones: "/api" also matches "/apix".
        if (route.prefix ? !request.path.startsWith(route.path) : request.path != route.path)
            continue;
        // Exact before prefix, longer prefix before shorter, named method before "*".
        const qint64 score = (route.prefix ? 0 : Q_INT64_C(1) << 32) +
                             qint64(route.path.size()) * 2 + (anyMethod ? 0 : 1);
        // For GET /a/b, prefix "/a/" with GET scores 7, prefix "/a/b" with "*" scores 8, and an
        // exact route adds 2^32 to its score. Doubling the length lets one more character outweigh
        // a named method. Two matching routes cannot tie, since equal scores would need the same
        // method, path and kind.
        if (score > bestScore) {
            best = &route;
            bestScore = score;
        }
    }
    // Returns a copy made under the lock, so a handler may remove or replace its own route while
    // it runs.
    return best ? best->handler : Handler();
}

// Returns false only when no folder's prefix matches. In every other case the request is settled
// here and *reply is filled, if need be with an error.
bool LocalService::serveStatic(const RecordedRequest &request, ScriptedReply *reply) const
{
    QString prefix;
    QStringList roots;
    {
        QMutexLocker locker(&m_mutex);
        QList<QPair<QString, QStringList>> dirs;
        for (const auto &dir : m_staticDirs)
            dirs.append(qMakePair(dir.first, QStringList{dir.second}));
        if (!m_contentRoots.isEmpty())
            dirs.append(qMakePair(m_contentPrefix, m_contentRoots));
        for (const auto &dir : qAsConst(dirs)) {
            // The longest prefix wins. The comparison is strict and static folders come first in
            // the list, so a static folder beats the content roots at an equal prefix.
            if (request.path.startsWith(dir.first) && dir.first.size() > prefix.size()) {
                prefix = dir.first;
                roots = dir.second;
            }
        }
    }
    if (prefix.isEmpty())
        return false;

    if (request.method != QLatin1String("GET") && request.method != QLatin1String("HEAD")) {
        *reply = errorReply(405, QStringLiteral("method not allowed"), request.path);
        return true;
    }
    // The prefix ends in a slash, so "/cdn/a/b.png" below "/cdn/" leaves "a/b.png" with no leading
    // slash.
    const QString relative = request.path.mid(prefix.size());
    // fileBelow() tests this as well, but returns an empty path for every failure. Testing here
    // tells a forbidden path (403) from an absent file (404).
    if (!isSafeRelativePath(relative)) {
        *reply = errorReply(403, QStringLiteral("forbidden"), request.path);
        return true;
    }
    QString path;
    for (const QString &root : qAsConst(roots)) {
        path = fileBelow(root, relative);
        if (!path.isEmpty())
            break;
    }
    if (path.isEmpty()) {
        *reply = errorReply(404, QStringLiteral("not found"), request.path);
        return true;
    }
    const QFileInfo file(path);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *reply = errorReply(403, QStringLiteral("unreadable"), request.path);
        return true;
    }
    *reply = ScriptedReply::file(in, request, contentType(file.fileName()));
    return true;
}

} // namespace Test
} // namespace LS
