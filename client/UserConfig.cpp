#include "UserConfig.h"

#include <QDir>
#include <QStandardPaths>

namespace LS {
namespace {

UserConfig *g_userConfig = nullptr;

QString AppDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

UserConfig::UserConfig(const QString &account)
    : m_userConfigDir(AppDataDir() + QLatin1Char('/') + account)
    , m_account(account)
{
    const QString dataCache = AppDataDir() + QLatin1Char('/');
    m_coursewareDir = dataCache + account + QStringLiteral("/coursewares");
    m_tempDir = dataCache + account + QStringLiteral("/temp");
    for (const QString &dir : {m_userConfigDir, m_coursewareDir, m_tempDir})
        QDir().mkpath(dir);
}

UserConfig *UserConfig::Create(const QString &account)
{
    if (!g_userConfig)
        g_userConfig = new UserConfig(account);
    return g_userConfig;
}

UserConfig *UserConfig::Get()
{
    return g_userConfig;
}

void UserConfig::Destroy()
{
    delete g_userConfig;
    g_userConfig = nullptr;
}

QString UserConfig::GetCWSaveDir() const
{
    return m_coursewareDir + QLatin1Char('/');
}

} // namespace LS
