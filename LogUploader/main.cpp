#include "Uploader.h"

#include "Base/AppIdentity.h"
#include "Base/Locale.h"
#include "Base/SingleApplication.h"
#include "Base/log/ProgramLog.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    LS::Locale::GetInstance()->Init(QStringLiteral(":/LogUploader/Resources/Locales/zh-CN.txt"));
    // The client sets the same name, so both find the same application-data folder.
    QCoreApplication::setApplicationName(
        LS::Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_APP_NAME_EN")));
    // Before the application object, so that what it says reaches the log too.
    LS::ProgramLog::Open(QLatin1String(LS::LOG_UPLOADER_EXE));
    QCoreApplication app(argc, argv);

    LS::SingleApplication *single =
        LS::SingleApplication::CreateSingleApp(QLatin1String(LS::UPLOADER_IDENTTIFIER));
    if (!single->isRunning()) {
        LS::Uploader uploader;
        if (uploader.Start())
            app.exec();
    }
    LS::SingleApplication::DestroySingleApp();
    return 0;
}
