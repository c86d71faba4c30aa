#include "Common/HeapRelease.h"
#include "Common/RasterSurfaceScope.h"
#include "Common/WebEngineSetup.h"
#include "CustomQApplication.h"
#include "GlobalSetup.h"
#include "LoginWindow/LoginWindow.h"
#include "MainWindow/FileSystem/GlobalFileSystemModel.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadTableModel.h"

#include "Base/AppIdentity.h"
#include "Base/FontLoader.h"
#include "Base/InstallSettings.h"
#include "Base/InstanceMark.h"
#include "Base/PrivatePath.h"
#include "Base/QuitOnSignal.h"
#include "Base/commandline/CArgumentParser.h"
#include "Base/log/Log.h"

#include <QDebug>
#include <QFile>
#include <QFontInfo>
#include <QMap>
#include <QPixmapCache>
#include <QSharedMemory>
#include <QStandardPaths>

namespace {

constexpr int kPixmapCacheKb = 204800;

} // namespace

int main(int argc, char **argv)
{
    LS::ReleaseLargeBlocksToSystem();
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    LS::PrepareWebEngine();
    LS::CustomQApplication app(argc, argv);
    // The settings are read, and fetched, before the log opens: what is said meanwhile goes
    // into the log too, not onto the terminal.
    LS::Log::GetInstance()->KeepEarlyLines();
    // The log uploader leaves this run's log alone while the mark is held, and the updater
    // installs nothing: held until the log has closed, and gone with the process however it
    // ends. Taken before the log starts the log uploader. Nothing listens for messages. Each
    // user of the machine has a mark of its own.
    QSharedMemory runningMark{LS::InstanceMark::UserKey(QLatin1String(LS::MAIN_APP_IDENTIFIER))};
    if (!LS::InstanceMark::Hold(runningMark))
        qWarning() << "cannot mark the client as running:" << runningMark.errorString();
    // Every store below writes into the application-data folder; make sure it exists,
    // readable by this user alone (it holds the settings, logs and upload records).
    LS::PrivatePath::MakeDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QPixmapCache::setCacheLimit(kPixmapCacheKb);

    GlobalInit();
    LS::CustomQApplication::installQtTranslations();
    qInfo() << "application font" << QApplication::font().family() << "drawn with"
            << QFontInfo(QApplication::font()).family();

    QFile skin(QStringLiteral(":/skin.css"));
    if (skin.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));

    LS::FontLoader::LoadFontFromFile(QStringLiteral(":/Qml/Gadgets/Race/Font/DIN-Bold.otf"));
    LS::FontLoader::LoadFontFromFile(LS::InstallSettings::ResourcesDir() +
                                     QStringLiteral("/Assets/Fonts/BoardDefaultFont.ttf"));

    QMap<QString, QString> arguments;
    CArgumentParser::ParseArguments(QCoreApplication::arguments(), arguments);
    qInfo() << "client arguments:" << QCoreApplication::arguments();

    // Closed windows are released before the event loop returns.
    LS::QuitOnSignal quitOnSignal([] {
        LS::CustomQApplication::closeWindows();
        QCoreApplication::quit();
    });
    LS::LoginWindow *loginWindow = nullptr;
    {
        // The first window hosts no OpenGL content: showing it need not wait for the GL driver.
        LS::RasterSurfaceScope raster;
        loginWindow = new LS::LoginWindow;
        loginWindow->winId();
    }
    if (!arguments.contains(QLatin1String(LS::CMD_LINE_ARG_NO_CHECK_UPDATE))) {
        loginWindow->checkUpdate();
    } else {
        loginWindow->show();
        loginWindow->activateWindow();
        loginWindow->tryAutoLogin();
    }

    app.exec();
    // Deliver what was queued before the loop ended, while the application still lives: the
    // closed windows go, and with them the login's services.
    QCoreApplication::sendPostedEvents();
    // The shared models go while the application lives: a view still showing one lets go of it
    // then.
    LS::FileSystemUploadTableModel::destroyModelInstance();
    LS::GlobalFileSystemModel::destroyInstance();

    GlobalUnInit();
    return 0;
}
