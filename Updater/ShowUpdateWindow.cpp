/*
 * Starts the updater's user interface: application name, font and style sheet first, then the
 * window that does the work. The window gets the program folder and update-information path from
 * the arguments and starts its check once shown.
 */
#include "ShowUpdateWindow.h"

#include "Updater.h"

#include "Base/AppIdentity.h"
#include "Base/Locale.h"

#include <QApplication>
#include <QFile>
#include <QFont>

void nameUpdaterApplication()
{
    // The resources live in a static library: keep them linked in.
    Q_INIT_RESOURCE(updater);

    LS::Locale *locale = LS::Locale::GetInstance();
    locale->Init(QStringLiteral(":/Updater/Resources/Locales/zh-CN.txt"));
    QCoreApplication::setApplicationName(
        locale->GetStringFromID(QStringLiteral("IDS_APP_NAME_EN")));
}

void showUpdateWindow(QApplication &application, const QMap<QString, QString> &args)
{
    nameUpdaterApplication();
    QFont font;
    font.setFamily(QStringLiteral("PingFang SC"));
    QApplication::setFont(font);

    QFile skin(QStringLiteral(":/Updater/Resources/skin.css"));
    if (skin.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QByteArray css = skin.readAll();
        // The style sheet ends at the first NUL byte, if there is one.
        const int nul = css.indexOf('\0');
        if (nul >= 0)
            css.truncate(nul);
        application.setStyleSheet(QString::fromUtf8(css));
    }

    LS::Updater::UpdaterInitData data;
    data.appDir = args.value(QLatin1String(LS::CMD_LINE_ARG_APP_DIR));
    data.updateInfoPath = args.value(QLatin1String(LS::CMD_LINE_ARG_UPDATE_INFO_PATH));
    // Has no parent and is not deleted here: the window sets WA_DeleteOnClose and frees itself
    // when closed.
    auto *window = new LS::Updater(data, nullptr);
    window->show();
    window->activateWindow();
}
