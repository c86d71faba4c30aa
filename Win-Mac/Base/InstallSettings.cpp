#include "InstallSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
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
    for (const QString &key : keys) {
        // QSettings splits values at commas; a setting is always one text.
        const QVariant value = file.value(key);
        m_values.insert(key, value.type() == QVariant::StringList
                                 ? value.toStringList().join(QLatin1Char(','))
                                 : value.toString());
    }
}

QString InstallSettings::Value(const QString &key) const
{
    return m_values.value(key);
}

} // namespace LS
