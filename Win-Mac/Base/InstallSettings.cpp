/*
 * Builds one table of settings from compiled-in defaults, then overlays it key by key with what
 * hosts.ini holds. The folder overrides are consulted whenever a path is asked for, but the
 * settings file's path and the table are fixed when the first Get() runs the constructor. A later
 * SetResourcesDir therefore still moves BundleVersion, but not the settings.
 */
#include "InstallSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace LS {
namespace {

const QHash<QString, QString> &BuiltInDefaults()
{
    static const QHash<QString, QString> defaults = {
#include "InstallSettingsDefaults.inc"
    };
    return defaults;
}

QString &ResourcesDirOverride()
{
    static QString dir;
    return dir;
}

QString &FrameworksDirOverride()
{
    static QString dir;
    return dir;
}

} // namespace

InstallSettings *InstallSettings::Get()
{
    static InstallSettings instance;
    return &instance;
}

QString InstallSettings::ResourcesDir()
{
    if (!ResourcesDirOverride().isEmpty())
        return ResourcesDirOverride();
    // cleanPath folds the ".." by text alone: a program in /opt/app/bin gets /opt/app/Resources.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
}

QString InstallSettings::FrameworksDir()
{
    if (!FrameworksDirOverride().isEmpty())
        return FrameworksDirOverride();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Frameworks"));
}

void InstallSettings::SetResourcesDir(const QString &dir)
{
    ResourcesDirOverride() = dir;
}

void InstallSettings::SetFrameworksDir(const QString &dir)
{
    FrameworksDirOverride() = dir;
}

QString InstallSettings::BundleVersion()
{
    QFile file(ResourcesDir() + QStringLiteral("/version"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A version is a few characters; the file is read only that far.
    QByteArray content = file.read(256);
    // Bytes after the first NUL are dropped before decoding: "1.2\0xyz" gives "1.2".
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    QString version = QString::fromUtf8(content).trimmed();
    // An empty file names an empty version, which is not a missing file.
    if (version.isNull())
        version = QStringLiteral("");
    return version;
}

InstallSettings::InstallSettings()
    : m_filePath(ResourcesDir() + QStringLiteral("/hosts.ini"))
    , m_values(BuiltInDefaults())
{
    if (!QFileInfo::exists(m_filePath)) {
        qInfo() << "no installation settings at" << m_filePath << "- using built-in defaults";
        return;
    }
    QSettings file(m_filePath, QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    // Keys inside an ini section arrive as "section/key", those under [General] without a prefix.
    for (const QString &key : keys) {
        // QSettings splits values at commas; a setting is always one text.
        const QVariant value = file.value(key);
        // Replaces the default of the same key, even with an empty text; defaults the file doesn't
        // mention stay.
        m_values.insert(key, value.type() == QVariant::StringList
                                 ? value.toStringList().join(QLatin1Char(','))
                                 : value.toString());
    }
}

QString InstallSettings::Value(const QString &key) const
{
    // An unknown key yields a null string, with nothing logged.
    return m_values.value(key);
}

} // namespace LS
