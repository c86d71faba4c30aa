/*
 * Finds out whether a newer client exists and starts the updater if so. CheckUpdate() downloads
 * the update information into the patch folder, and the download's result continues in one of the
 * two private slots. They compare versions and end in one of the two signals, on which the login
 * window either closes or goes on. Information that cannot be read or parsed counts as no update,
 * so it does not hold up the login.
 */
#include "UpdateChecker.h"

#include "Http/Download/DownloadHelper.h"
#include "Http/Download/Manager/DownloadTask.h"

#include "Base/AppIdentity.h"
#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"
#include "Base/update/UpdateDefine.h"
#include "Base/update/UpdateUtility.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

namespace LS {

namespace {

constexpr char kDefaultVersion[] = "2.0.2.20";
constexpr int kHttpNotFound = 404;

bool IsTestEnvironment(int env)
{
    // These three environments read UPDATE_INFO_TEST; any other value reads UPDATE_INFO_NAME.
    return env == ServerConfig::CONFIG || env == ServerConfig::DEV || env == ServerConfig::TEST;
}

} // namespace

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent)
    , m_updateInfoPath(UpdateUtility::UpdatePatchDir() + QLatin1String(UPDATE_INFO_NAME))
{
    // The folder must exist before the download writes its file there.
    QDir().mkpath(UpdateUtility::UpdatePatchDir());
}

QString UpdateChecker::UpdateBaseUrl()
{
    return UpdateUtility::UpdateBaseUrl();
}

QString UpdateChecker::UpdateInfoUrl(int env)
{
    return UpdateBaseUrl() +
           QLatin1String(IsTestEnvironment(env) ? UPDATE_INFO_TEST : UPDATE_INFO_NAME);
}

bool UpdateChecker::IsTrustedSource(const QUrl &url)
{
    return UpdateUtility::IsTrustedSource(url);
}

void UpdateChecker::CheckUpdate(int env)
{
    // The helper is reused, so the old connections are removed first; otherwise a second check
    // would run each slot twice.
    if (m_downloadHelper) {
        disconnect(m_downloadHelper, &DownloadHelper::signal_downloadFileSucceed, this,
                   &UpdateChecker::slt_GetversionSucc);
        disconnect(m_downloadHelper, &DownloadHelper::signal_downloadFileNetError, this,
                   &UpdateChecker::slt_GetversionFailed);
    } else {
        m_downloadHelper = new DownloadHelper(this);
    }
    connect(m_downloadHelper, &DownloadHelper::signal_downloadFileSucceed, this,
            &UpdateChecker::slt_GetversionSucc);
    connect(m_downloadHelper, &DownloadHelper::signal_downloadFileNetError, this,
            &UpdateChecker::slt_GetversionFailed);

    const QString url = UpdateInfoUrl(env);
    // A refused address ends the check here, before anything is downloaded.
    if (!IsTrustedSource(QUrl(url))) {
        qCritical() << "refusing update information that is neither https nor from this machine:"
                    << url;
        // Reported after the caller has connected, like every other outcome.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit sig_checkUpdateFailed(UntrustedSource,
                                           QStringLiteral("untrusted update source"));
            },
            Qt::QueuedConnection);
        return;
    }
    // A service without update information answers 404: no update, not a fault.
    QSharedPointer<DownloadTask> task(new DownloadTask(m_updateInfoPath, url));
    task->setMissingExpected(true);
    m_downloadHelper->DownloadFile(task);
}

void UpdateChecker::slt_GetversionSucc(QString filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        emit sig_checkUpdateSucceed(false);
        return;
    }
    const QByteArray content = file.readAll();
    file.close();

    UpdateInfo info;
    if (!UpdateUtility::ParseUpdateInfo(content, info)) {
        emit sig_checkUpdateSucceed(false);
        return;
    }
    // Only -1, the local version being the older one, goes on to the updater; any other result
    // means no update.
    if (UpdateUtility::CompareVersion(GetLocalVersion(), info.latestVersion) != -1) {
        emit sig_checkUpdateSucceed(false);
        return;
    }
    // The updater is started before true is reported, because the login window closes on that
    // signal. If the start fails, a failure is reported instead and the user can still log in.
    if (!StartUpdateProcess(filePath)) {
        emit sig_checkUpdateFailed(UpdaterNotStarted, QStringLiteral("the updater did not start"));
        return;
    }
    emit sig_checkUpdateSucceed(true);
}

void UpdateChecker::slt_GetversionFailed(QString, int code, QString errMsg)
{
    // Code 404 becomes NoUpdateInfo, which the login window logs as plain information; any other
    // code becomes DownloadFailed.
    emit sig_checkUpdateFailed(code == kHttpNotFound ? NoUpdateInfo : DownloadFailed, errMsg);
}

QString UpdateChecker::GetLocalVersion()
{
    const QString version = InstallSettings::BundleVersion();
    // The built-in version stands in only when the bundle gives a null string.
    return version.isNull() ? QLatin1String(kDefaultVersion) : version;
}

bool UpdateChecker::StartUpdateProcess(const QString &updateInfoPath)
{
    // The updater is expected next to the client's executable, and the trailing slash is also part
    // of the folder passed to it.
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString program = folder + QLatin1String(UPDATER_IDENTIFIER);
    const QStringList arguments{
        QLatin1String(CMD_LINE_ARG_APP_DIR) + QLatin1Char('=') + folder,
        QLatin1String(CMD_LINE_ARG_ENV) + QLatin1Char('=') +
            QString::number(ServerConfig::GetInstance()->GetEnv()),
        QLatin1String(CMD_LINE_ARG_UPDATE_INFO_PATH) + QLatin1Char('=') + updateInfoPath,
    };
    // Started detached, so the updater keeps running after this client has exited.
    if (!QProcess::startDetached(program, arguments, folder)) {
        qCritical() << "could not start the updater" << program;
        return false;
    }
    return true;
}

} // namespace LS
