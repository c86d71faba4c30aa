// A second process for the single-instance tests.
//   hold <id>        marks itself under id, prints "ready" (or "running" when another
//                    instance holds the mark) and each message as "message:<text>"
//   send <id> <text> sends text to the holder of id; exit code 0 when it was sent
//   mark <id>        marks itself as running under id as the client does, without a
//                    channel; prints "ready" (or "failed") and holds it until stdin closes
//   query <id>       prints "running" when a program marked under id runs, else "none"
#include "Base/AppChannel.h"
#include "Base/InstanceMark.h"
#include "Base/SingleApplication.h"

#include <QCoreApplication>
#include <QSharedMemory>
#include <QTextStream>

#include <cstdio>

namespace {

int markAsClient(const QString &id, QTextStream &out)
{
    QSharedMemory mark(LS::InstanceMark::UserKey(id));
    out << (LS::InstanceMark::Hold(mark) ? "ready\n" : "failed\n");
    out.flush();
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() == 4 && args.at(1) == QLatin1String("send"))
        return LS::AppChannel::SendAppMsg(args.at(2), args.at(3)) ? 0 : 1;
    if (args.size() == 3 && args.at(1) == QLatin1String("mark"))
        return markAsClient(args.at(2), out);
    if (args.size() == 3 && args.at(1) == QLatin1String("query")) {
        out << (LS::AppChannel::IsAppRunning(args.at(2)) ? "running\n" : "none\n");
        return 0;
    }
    if (args.size() != 3 || args.at(1) != QLatin1String("hold"))
        return 2;

    LS::SingleApplication *single = LS::SingleApplication::CreateSingleApp(args.at(2));
    if (single->isRunning()) {
        out << "running\n";
        out.flush();
        LS::SingleApplication::DestroySingleApp();
        return 3;
    }
    QObject::connect(single, &LS::SingleApplication::messageAvailable, &app,
                     [&out](const QString &message) {
                         out << "message:" << message << '\n';
                         out.flush();
                     });
    out << "ready\n";
    out.flush();
    const int code = app.exec();
    LS::SingleApplication::DestroySingleApp();
    return code;
}
