/*
 * Holds the one record of the logged-in user and derives the folders and file names that belong to
 * the account. Configure() creates the record on first use and copies the login reply into it;
 * Get() then hands it out until Destroy() ends it. Text from outside becomes part of a path only
 * after it was cleaned or hashed. The token is also registered with the log mask, so setting and
 * clearing it touch both places.
 */
#include "UserConfig.h"

#include "GlobalConfig.h"
#include "Http/Global/HttpLogMask.h"
#include "LoginWindow/LoginResponse.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace LS {
namespace {

UserConfig *g_userConfig = nullptr;

QString AppDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The suffix of the URL's file name, when it is short and plain enough to name a file type.
QString PictureSuffix(const QUrl &url)
{
    // Takes only what follows the last dot: "a.tar.gz" gives "gz".
    const QString suffix = QFileInfo(url.fileName(QUrl::FullyDecoded)).suffix();
    if (suffix.isEmpty() || suffix.size() > 8)
        return QString();
    for (const QChar c : suffix) {
        // The check for 127 is needed because isLetterOrNumber() also accepts letters such as "é".
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return QString();
    }
    return QLatin1Char('.') + suffix;
}

} // namespace

QString UserConfig::SafePathComponent(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        // Replaces one for one, so "a/b\c" becomes "a_b_c" and the length stays the same.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            c = QLatin1Char('_');
    }
    // These two names pass the loop unchanged, yet would mean the folder itself or its parent;
    // ".." becomes "__".
    if (result == QLatin1String(".") || result == QLatin1String(".."))
        result.fill(QLatin1Char('_'));
    return result;
}

UserConfig::UserConfig(const QString &account) : m_account(account)
{
    const QString folder = SafePathComponent(account);
    m_userConfigDir = AppDataDir() + QDir::separator() + folder;
    QDir().mkpath(m_userConfigDir);

    // No separator is inserted after GetDataCacheDir(), so its result must end with one.
    const QString accountCache =
        GlobalConfig::GetInstance()->GetDataCacheDir() + folder + QLatin1Char('/');
    m_coursewareDir = accountCache + QLatin1String(COURSEWARE_DIR_NAME);
    m_replayDir = accountCache + QLatin1String(REPLAY_DIR_NAME);
    m_tempDir = accountCache + QLatin1String(TEMP_DIR_NAME);
    for (const QString &dir : {m_coursewareDir, m_replayDir, m_tempDir})
        QDir().mkpath(dir);
}

QString UserConfig::GetReplayFilePath(const QString &courseId) const
{
    return m_replayDir + QDir::separator() + SafePathComponent(courseId) + QLatin1String(".rec");
}

UserConfig *UserConfig::Create(const QString &account)
{
    // While a record exists the account argument is ignored; call Destroy() before creating one
    // for another user.
    if (!g_userConfig)
        g_userConfig = new UserConfig(account);
    return g_userConfig;
}

UserConfig *UserConfig::Configure(const LoginResponse &response)
{
    UserConfig *config = Create(response.phoneno);
    config->SetUid(response.uid);
    config->SetToken(response.token);
    config->SetPhotoUrl(response.photo_url);
    config->SetNickName(response.nick_name);
    config->SetBizRole(UserBizRole(response.biz_role));
    config->SetBizType(response.biz_type);
    config->SetMonitorRole(response.monitor);
    return config;
}

UserConfig *UserConfig::Get()
{
    return g_userConfig;
}

// Pointers obtained from Get() dangle afterwards. Calling it with nobody logged in is harmless,
// since deleting null does nothing.
void UserConfig::Destroy()
{
    delete g_userConfig;
    g_userConfig = nullptr;
    HttpLogMask::setSecretValue(QStringLiteral("token"), QString());
}

void UserConfig::SetToken(const QString &token)
{
    m_token = token;
    // A reply may name the token in its text; the logs never show it.
    HttpLogMask::setSecretValue(QStringLiteral("token"), token);
}

QString UserConfig::UrlToLocalPath(const QUrl &url)
{
    // An empty result means there is no local file to use, so callers must test for it.
    if (url.toString().isEmpty() || !g_userConfig)
        return QString();
    // Named after the whole address: two addresses that end in the same file name keep two
    // files, and an address from outside cannot choose which file of the folder it writes.
    const QByteArray hash = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256);
    // The hash gives 64 hex digits, so a URL ending in "face.png" is stored under 68 characters,
    // ".png" included.
    return g_userConfig->GetTempDataSaveDir() + QLatin1Char('/') +
           QString::fromLatin1(hash.toHex()) + PictureSuffix(url);
}

QString UserConfig::GetCWSaveDir() const
{
    return m_coursewareDir + QLatin1Char('/');
}

// Yields the path of the INI file itself, named "configIni", as both users below open it directly.
QString UserConfig::GetUserIniDir() const
{
    return GlobalConfig::GetInstance()->GetDataCacheDir() + SafePathComponent(m_account) +
           QStringLiteral("/configIni");
}

void UserConfig::SaveIniConfig(QString key, QString value)
{
    // The local object writes its changes out when it is destroyed at the end of the call.
    QSettings ini(GetUserIniDir(), QSettings::IniFormat);
    ini.setValue(key, value);
}

int UserConfig::GetIniConfig(QString key)
{
    const QSettings ini(GetUserIniDir(), QSettings::IniFormat);
    // A missing key and text that is no number both read as 0: "12" gives 12, "abc" gives 0.
    return ini.value(key, 0).toInt();
}

} // namespace LS
