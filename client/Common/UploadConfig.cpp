/*
 * Downloads "upload.json" from the content host into the resources folder and logs how it went.
 * DownloadUploadConfigFile builds the address, checks its source and hands it to a DownloadHelper,
 * whose signals bring back the result. A refused source and a network error both go through
 * LogFailure, so they read alike in the log.
 */
#include "UploadConfig.h"

#include "DomainConfig.h"

#include "Http/Download/DownloadHelper.h"

#include "Base/InstallSettings.h"

#include <QDebug>
#include <QDir>

namespace LS {
namespace {

void LogFailure(const QString &path, int code, const QString &msg)
{
    qCritical().noquote() << "download file [" + path + "] failed,code =" + QString::number(code) +
                                 ",msg=" + msg;
}

} // namespace

UploadConfig::UploadConfig(QObject *parent) : QObject(parent) {}

QString UploadConfig::localFilePath()
{
    return InstallSettings::ResourcesDir() + QDir::separator() + QStringLiteral("upload.json");
}

void UploadConfig::DownloadUploadConfigFile()
{
    // Created once and then reused: connecting again on each call would log every result several
    // times. As a child of this object the helper is deleted with it.
    if (!m_downloadHelper) {
        m_downloadHelper = new DownloadHelper(this);
        connect(m_downloadHelper, &DownloadHelper::signal_downloadFileSucceed, this,
                [](const QString &path) {
                    qInfo().noquote() << "download file [" + path + "] successed";
                });
        connect(m_downloadHelper, &DownloadHelper::signal_downloadFileNetError, this, &LogFailure);
    }
    const QString url = DomainConfig::contentFileUrl(QStringLiteral("upload.json"));
    // The check comes before the request, so nothing is fetched from a refused address.
    if (!DomainConfig::isTrustedContentUrl(url)) {
        LogFailure(localFilePath(), DomainConfig::kUntrustedSource,
                   QStringLiteral("untrusted source"));
        return;
    }
    m_downloadHelper->DownloadFile(url, localFilePath());
}

} // namespace LS
