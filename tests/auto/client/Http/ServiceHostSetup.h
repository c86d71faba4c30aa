#pragma once

// Points the client's service environment at a local service: the hosts of the
// "config" file in the application-data folder, and an installation whose content
// network is the same service (it has no "domain.json", so the hosts stay).
// Call before anything asks for a service address; the settings are read once.

#include "Base/InstallSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

namespace LS {
namespace Test {

// pushAddress is the push host ("127.0.0.1:<port>/"); the default reaches nothing.
// extraSettings are further lines of the installation's "hosts.ini".
inline bool pointClientAt(const QString &baseUrl,
                          const QString &resourcesDir,
                          const QString &pushAddress = QStringLiteral("127.0.0.1:1/"),
                          const QByteArray &extraSettings = QByteArray())
{
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(dataDir) || !QDir().mkpath(resourcesDir))
        return false;
    QFile config(dataDir + QStringLiteral("/config"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("HTTP_COURSE_SERVICE_HOST = " + baseUrl.toLatin1() +
                 "\n"
                 "WS_COURSE_SERVICE_HOST = " +
                 pushAddress.toLatin1() +
                 "\n"
                 "HTTP_ROOM_SERVICE_HOST = " +
                 baseUrl.toLatin1() +
                 "\n"
                 "NETDISK_SERVICE_NAME = disk\n"
                 "NETDISK_SERVICE_UPLOAD_ENV = test\n");
    config.close();
    QFile hosts(resourcesDir + QStringLiteral("/hosts.ini"));
    if (!hosts.open(QIODevice::WriteOnly))
        return false;
    hosts.write("CONTENT_BASE_URL=" + baseUrl.toLatin1() + "cdn/\n" + extraSettings);
    hosts.close();
    InstallSettings::SetResourcesDir(resourcesDir);
    return true;
}

} // namespace Test
} // namespace LS
