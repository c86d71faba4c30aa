#include "UploadConfig.h"

#include "DomainConfig.h"

#include "Http/Download/DownloadHelper.h"

#include "Base/InstallSettings.h"

#include <QDebug>
#include <QDir>

namespace LS {

UploadConfig::UploadConfig(QObject *parent) : QObject(parent) {}

QString UploadConfig::localFilePath()
{
    return InstallSettings::ResourcesDir() + QDir::separator() + QStringLiteral("upload.json");
}

void UploadConfig::DownloadUploadConfigFile()
{
    if (!m_downloadHelper) {
        m_downloadHelper = new DownloadHelper(this);
        connect(m_downloadHelper, &DownloadHelper::signal_downloadFileSucceed, this,
                [](const QString &path) {
                    qInfo().noquote() << "download file [" + path + "] successed";
                });
        connect(m_downloadHelper, &DownloadHelper::signal_downloadFileNetError, this,
                [](const QString &path, int code, const QString &msg) {
                    qCritical().noquote() << "download file [" + path +
                                                 "] filed,code =" + QString::number(code) +
                                                 ",msg=" + msg;
                });
    }
    m_downloadHelper->DownloadFile(DomainConfig::contentFileUrl(QStringLiteral("upload.json")),
                                   localFilePath());
}

} // namespace LS
