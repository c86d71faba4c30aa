/*
 * Starts the updater and keeps it to one running instance: a second start sends APP_SHOW_MSG to
 * the first and exits with 0. Given both the application folder and the update information path,
 * it shows the window and runs the event loop; otherwise it launches the client and ends. Each way
 * out destroys the single-instance object first.
 */
#include "ShowUpdateWindow.h"

#include "Base/AppIdentity.h"
#include "Base/SingleApplication.h"
#include "Base/commandline/CArgumentParser.h"
#include "Base/log/ProgramLog.h"

#include <QApplication>
#include <QProcess>

int main(int argc, char *argv[])
{
    // Before the application object, so that what it says reaches the log too.
    nameUpdaterApplication();
    LS::ProgramLog::Open(QLatin1String(LS::UPDATER_IDENTIFIER));
    QApplication app(argc, argv);
    LS::SingleApplication *single =
        LS::SingleApplication::CreateSingleApp(QLatin1String(LS::UPDATER_IDENTIFIER));
    if (single->isRunning()) {
        single->sendMessage(QLatin1String(LS::APP_SHOW_MSG));
        LS::SingleApplication::DestroySingleApp();
        return 0;
    }

    QMap<QString, QString> args;
    // arguments() needs the application object, so this cannot move above it.
    CArgumentParser::ParseArguments(QCoreApplication::arguments(), args);
    if (args.contains(QLatin1String(LS::CMD_LINE_ARG_APP_DIR)) &&
        args.contains(QLatin1String(LS::CMD_LINE_ARG_UPDATE_INFO_PATH))) {
        showUpdateWindow(app, args);
        const int result = app.exec();
        LS::SingleApplication::DestroySingleApp();
        return result;
    }

    // Not started by the client: hand over to the client beside this program.
    QProcess::startDetached(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                QLatin1String(LS::MAIN_APP_IDENTIFIER),
                            QStringList());
    LS::SingleApplication::DestroySingleApp();
    return 0;
}
