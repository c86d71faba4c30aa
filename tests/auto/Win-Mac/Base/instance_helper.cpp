// A second process for the single-instance tests.
//   hold <id>        marks itself under id, prints "ready" (or "running" when another
//                    instance holds the mark) and each message as "message:<text>"
//   send <id> <text> sends text to the holder of id; exit code 0 when it was sent
#include "Base/AppChannel.h"
#include "Base/SingleApplication.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() == 4 && args.at(1) == QLatin1String("send"))
        return LS::AppChannel::SendAppMsg(args.at(2), args.at(3)) ? 0 : 1;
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
