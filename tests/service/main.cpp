/*
 * Runs the local service as a console process. Startup goes from the command line, through checks
 * of address and ports, to one LocalService on which the content, update, demo and file-store
 * routes are registered before it starts listening. The demo state ties the parts together: the
 * room host runs on it, the push channel checks sessions against it, and its drive notices leave
 * through that channel. Rooms, HTTP and push then start in that order, and a failure in one of
 * them ends the process with code 1. Once the event loop returns, the parts are taken down and the
 * loop's result becomes the exit code.
 */
#include "ContentConfigRoutes.h"
#include "DemoRoutes.h"
#include "DemoState.h"
#include "FileStore.h"
#include "LocalService.h"
#include "PushService.h"
#include "RoomHosting.h"
#include "ServiceClientRoutes.h"
#include "UnixSignalWatcher.h"
#include "UpdateRoutes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>

using LS::Test::LocalService;
using LS::Test::RecordedRequest;

namespace {

// The port defaults are turned into option text below, so they pass through parsePort() just as a
// typed value does.
constexpr quint16 DefaultHttpPort = 18080;
constexpr quint16 DefaultPushPort = 18669;
constexpr quint16 DefaultRoomPort = 18670;
// The help text, the lookup and the startup warning share this one name, so they can't drift
// apart.
constexpr char kTokenKeyVariable[] = "LS_UPLOAD_TOKEN_KEY";

// One stream for the whole process, built on first use. Callers end their lines with Qt::endl,
// which flushes, so the log appears at once even when stdout is a pipe or a file.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Query values may carry tokens or codes, so only their names reach the log.
QString describe(const RecordedRequest &request)
{
    // The names keep their order and repeats: a GET of /a with the query "token=x&token=y" is
    // logged as "GET /a?token=*&token=*". The path itself is logged in full.
    QStringList names;
    const auto items = request.queryItems.queryItems();
    for (const auto &item : items)
        names.append(item.first + QLatin1String("=*"));
    QString line = request.method + QLatin1Char(' ') + request.path;
    if (!names.isEmpty())
        line += QLatin1Char('?') + names.join(QLatin1Char('&'));
    // Of a body only the size is logged, never the content; an empty one adds nothing to the line.
    if (!request.body.isEmpty())
        line += QStringLiteral(" (%1 bytes)").arg(request.body.size());
    return line;
}

// Accepts 1 to 65535 and writes *port only on success. The text is read into a wider type first,
// so the range check sees the real number: 70000 is refused here, whereas a direct cast to quint16
// would wrap it to 4464. Empty, negative or non-numeric text fails in toUInt().
bool parsePort(const QString &text, quint16 *port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ls_local_service"));

    QCommandLineParser parser;
    // The upload token key comes from the environment: a command line is visible to every user of
    // the machine.
    parser.setApplicationDescription(
        QStringLiteral("Loopback stand-in for the online service, for trial runs of the client.\n"
                       "The file store's upload token key (64 hex digits, the same as the "
                       "client's hosts.ini) is read from the environment variable %1.")
            .arg(QLatin1String(kTokenKeyVariable)));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("HTTP port."),
                                        QStringLiteral("N"), QString::number(DefaultHttpPort));
    const QCommandLineOption contentOption(
        QStringLiteral("content"),
        QStringLiteral("A folder served below /cdn/, ahead of the built demo content."),
        QStringLiteral("DIR"));
    const QCommandLineOption transcodeOption(
        QStringLiteral("transcode-delay"),
        QStringLiteral("Milliseconds an uploaded slide deck, document or clip stays converting."),
        QStringLiteral("MS"), QStringLiteral("3000"));
    const QCommandLineOption updateOption(QStringLiteral("update"),
                                          QStringLiteral("Folder served below /update/."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption demoUpdateOption(
        QStringLiteral("demo-update"),
        QStringLiteral("Offer an update from VERSION (the bundle's) to the next version."),
        QStringLiteral("VERSION"));
    const QCommandLineOption pushPortOption(QStringLiteral("push-port"),
                                            QStringLiteral("Push-channel port."),
                                            QStringLiteral("N"), QString::number(DefaultPushPort));
    const QCommandLineOption roomPortOption(
        QStringLiteral("room-port"),
        QStringLiteral("Port of the classes' rooms (the real-time room host)."),
        QStringLiteral("N"), QString::number(DefaultRoomPort));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Numeric address the service listens on for all it serves (HTTP, push "
                       "channel, rooms): 0.0.0.0 for every network of the machine."),
        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption storeOption(
        QStringLiteral("store"), QStringLiteral("Folder that keeps uploaded files and logins."),
        QStringLiteral("DIR"));
    parser.addOptions({portOption, contentOption, updateOption, pushPortOption, storeOption,
                       transcodeOption, demoUpdateOption, roomPortOption, listenOption});
    // Ends the process itself for --help or an unknown option, so nothing below, such as creating
    // folders, happens in those cases.
    parser.process(app);

    // QHostAddress parses numeric forms only and looks up no names, so "localhost" gives a null
    // address and ends here. Exit code 2 stands for bad arguments, 1 for a part that could not
    // start.
    const QHostAddress listenAddress(parser.value(listenOption));
    if (listenAddress.isNull()) {
        QTextStream(stderr) << "Not a numeric address: " << parser.value(listenOption) << '\n';
        return 2;
    }
    quint16 port = 0;
    quint16 pushPort = 0;
    quint16 roomPort = 0;
    if (!parsePort(parser.value(portOption), &port) ||
        !parsePort(parser.value(pushPortOption), &pushPort) ||
        !parsePort(parser.value(roomPortOption), &roomPort)) {
        QTextStream(stderr) << "Invalid port\n";
        return 2;
    }

    UnixSignalWatcher signalWatcher;
    // The handler only asks the event loop to end; the actual teardown is the code after
    // app.exec().
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, &app,
                     [](int signalNumber) {
                         out() << "Signal " << signalNumber << ", stopping" << Qt::endl;
                         QCoreApplication::quit();
                     });

    LocalService service;
    // The option may be given several times. Its folders are added in the order typed and before
    // the demo ones, which is what puts them ahead of the built content.
    const QStringList contentDirs = parser.values(contentOption);
    for (const QString &dir : contentDirs)
        service.addContentRoot(QDir(dir).absolutePath());
    for (const QString &dir : LS::Test::demoContentRoots())
        service.addContentRoot(dir);
    LS::Test::registerContentConfigRoutes(service);
    // The isSet() test matters: a QDir made from an empty string means the current directory, so
    // without it a missing option would serve whatever folder the process was started in.
    const QString updateDir =
        parser.isSet(updateOption) ? QDir(parser.value(updateOption)).absolutePath() : QString();
    if (!updateDir.isEmpty())
        service.addStaticDir(QStringLiteral("/update/"), updateDir);
    // Trimmed, so a value of nothing but spaces counts as no demo update.
    const QString demoFrom = parser.value(demoUpdateOption).trimmed();
    LS::Test::registerUpdateRoutes(service, updateDir, demoFrom);
    // Without --store the folder has a fixed name below the system's temporary directory, so the
    // next run finds the same files and logins again.
    const QString storeDir = parser.isSet(storeOption)
                                 ? QDir(parser.value(storeOption)).absolutePath()
                                 : QDir::temp().filePath(QStringLiteral("ls_local_service_store"));
    QDir().mkpath(storeDir);
    // A restart keeps the logins, so a running client is not thrown out. They live in
    // a folder of their own: uploads are stored under names their senders choose.
    const QString sessionDir = storeDir + QStringLiteral("/.sessions");
    QDir().mkpath(sessionDir);
    // The folder holds login sessions, so only the owner may list, enter or change it. This is set
    // again at each start, also for a folder that already existed.
    QFile::setPermissions(sessionDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto demo =
        LS::Test::registerDemoRoutes(service, sessionDir + QStringLiteral("/logins.json"));
    demo->setTranscodeDelayMs(parser.value(transcodeOption).toInt());
    // Unset, empty and blank are treated alike. A missing key is reported but does not stop the
    // start, since the other routes work without it.
    const QByteArray tokenKey = qgetenv(kTokenKeyVariable).trimmed();
    if (tokenKey.isEmpty())
        out() << kTokenKeyVariable << " is not set: the file store refuses every upload"
              << Qt::endl;
    LS::Test::FileStore store(storeDir, tokenKey);
    LS::Test::registerFileStoreRoutes(service, store);
    // The drive entries users made, in a folder of their own for the same reason.
    const QString driveDir = storeDir + QStringLiteral("/.drive");
    QDir().mkpath(driveDir);
    LS::Test::linkUploadsToDrive(store, demo, driveDir + QStringLiteral("/kept.json"));

    // Connected before the service starts, so the first request is logged too. With app as the
    // context object, the lambda runs in the main thread, whichever thread emits the signal.
    QObject::connect(
        &service, &LocalService::requestReceived, &app, [](const RecordedRequest &request) {
            out() << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) << '#'
                  << request.connectionId << ' ' << describe(request) << Qt::endl;
        });

    // The rooms, and what was said in them before a restart, kept beside the logins.
    LS::Test::RoomHosting rooms;
    rooms.listenAddress = listenAddress.toString();
    rooms.port = roomPort;
    rooms.recordingFolder = storeDir + QStringLiteral("/.rooms");
    QString roomError;
    // The rooms start first, so a failure here can return without stopping anything; the later
    // failure paths have to stop the room host before they return.
    if (!LS::Test::startRoomHosting(*demo, rooms, &roomError)) {
        QTextStream(stderr) << "Cannot serve the rooms on "
                            << LS::Test::hostAndPort(rooms.listenAddress, roomPort) << ": "
                            << roomError << '\n';
        return 1;
    }
    if (!service.start(port, listenAddress)) {
        QTextStream(stderr) << "Cannot listen on "
                            << LS::Test::hostAndPort(rooms.listenAddress, port) << '\n';
        LS::Test::stopRoomHosting(*demo);
        return 1;
    }
    LS::Test::PushService push;
    if (!push.start(pushPort, listenAddress)) {
        QTextStream(stderr) << "Cannot listen on "
                            << LS::Test::hostAndPort(rooms.listenAddress, pushPort) << '\n';
        LS::Test::stopRoomHosting(*demo);
        return 1;
    }
    // The push channel knows its users by the sessions the user service gives out, and a
    // user's drive notices reach every client of that user.
    push.setSessionCheck([demo](quint32 uid, const QByteArray &token) {
        return demo->isLiveSession(uid, QString::fromUtf8(token));
    });
    // This captures push by reference, so the sink must not outlive it; it is replaced by an empty
    // one during shutdown.
    demo->setPushSink(
        [&push](unsigned int uid, quint16 id, const LS::Test::DemoState::PushBody &body) {
            push.sendToUser(uid, id, 3, body);
        });
    out() << "HTTP service on " << service.baseUrl() << Qt::endl;
    out() << "Push channel on " << push.address() << Qt::endl;
    out() << "Classes' rooms on " << LS::Test::hostAndPort(rooms.listenAddress, roomPort)
          << Qt::endl;
    out() << "File store keeps uploads in " << storeDir << Qt::endl;
    for (const QString &dir : contentDirs + LS::Test::demoContentRoots())
        out() << "  " << service.contentPrefix() << " from " << dir << Qt::endl;
    if (parser.isSet(updateOption))
        out() << "  /update/ from " << parser.value(updateOption) << Qt::endl;
    if (!demoFrom.isEmpty())
        out() << "  a demo update from " << demoFrom << " to "
              << LS::Test::nextDemoVersion(demoFrom) << Qt::endl;

    // Blocks until quit() is called, by the signal handler for instance, which gives 0.
    const int result = app.exec();
    LS::Test::stopRoomHosting(*demo);
    // Must come before push goes away: push is declared after demo and is therefore destroyed
    // first, which would leave the old sink with a dangling reference.
    demo->setPushSink({});
    push.stop();
    service.stop();
    out() << "Stopped" << Qt::endl;
    return result;
}
