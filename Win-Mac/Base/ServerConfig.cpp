/*
 * Decides which service hosts the program uses. On first use the constructor reads the "config"
 * file; a known ENV name there selects a preset, otherwise five host keys must all be present, and
 * failing both the PD preset applies. Presets mostly name entries of InstallSettings, so applying
 * one also creates that object, and any folder override must be set earlier. The URL getters then
 * build on the stored hosts.
 */
#include "ServerConfig.h"

#include "AvailableServerConfig.h"
#include "InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace LS {

const char ServerConfig::CONFIG_ENV[] = "ENV";
const char ServerConfig::CONFIG_HTTP_COURSE_SERVICE[] = "HTTP_COURSE_SERVICE_HOST";
const char ServerConfig::CONFIG_WS_COURSE_SERVICE[] = "WS_COURSE_SERVICE_HOST";
const char ServerConfig::CONFIG_HTTP_ROOM_SERVICE_HOST[] = "HTTP_ROOM_SERVICE_HOST";
const char ServerConfig::CONFIG_NETDISK_UPLOAD_ENV[] = "NETDISK_SERVICE_UPLOAD_ENV";
const char ServerConfig::CONFIG_NETDISK_SERVICE_NAME[] = "NETDISK_SERVICE_NAME";
const char ServerConfig::DOMAIN_DEBUG[] = "DOMAIN_DEBUG";

namespace {

// One column of the preset table. Host values are names of installation
// settings; an empty name leaves the field as it was.
struct Preset
{
    // The preset tables fill these members by position, so a member added or moved here needs its
    // cell moved in every table.
    const char *backEnd;
    const char *push;
    const char *room;
    const char *netDiskName;
    const char *uploadEnv;
    const char *gazeDuelFront;
    const char *gazeDuelExit;
    const char *wsPushDestroy;
};

const Preset *PresetFor(ServerConfig::ServerEnv env)
{
    static const Preset dev = {"HTTP_COURSE_SERVICE_HOST_DEV", "WS_COURSE_SERVICE_HOST_DEV",
                               "HTTP_ROOM_SERVICE_HOST_DEV", "=lessora_netdisk02", "=test",
                               nullptr, nullptr, nullptr};
    static const Preset test = {"HTTP_COURSE_SERVICE_HOST_TEST", "WS_COURSE_SERVICE_HOST_TEST",
                                "HTTP_ROOM_SERVICE_HOST_TEST", "=lessora_netdisk", "=test",
                                nullptr, nullptr, nullptr};
    static const Preset rd = {"HTTP_COURSE_SERVICE_HOST_RD", "WS_COURSE_SERVICE_HOST_RD",
                              "HTTP_ROOM_SERVICE_HOST_RD", "=lessora_netdisk", "=rd",
                              "HTTP_GAZEDUEL_FRONT_RD", "HTTP_GAZEDUEL_QPZ_RD", "HTTP_WSPUSH_RD"};
    // With no back-end cell here, the field stays empty on a fresh start and GetBackEndServiceHost
    // asks AvailableServerConfig instead.
    static const Preset pd = {nullptr, "WS_COURSE_SERVICE_HOST_PD", "HTTP_ROOM_SERVICE_HOST_PD",
                              "=veltro_netdisk_pd", "=pd", "HTTP_GAZEDUEL_FRONT_PD",
                              "HTTP_GAZEDUEL_QPZ_PD", "HTTP_WSPUSH_PD"};
    static const Preset aliyun = {"HTTP_COURSE_SERVICE_HOST_ALIYUN_TEST",
                                  "WS_COURSE_SERVICE_HOST_ALIYUN_TEST",
                                  "HTTP_ROOM_SERVICE_HOST_ALIYUN_TEST",
                                  "=lessora_netdisk_aliyun_test", "=rd",
                                  nullptr, nullptr, nullptr};
    switch (env) {
    case ServerConfig::DEV: return &dev;
    case ServerConfig::TEST: return &test;
    case ServerConfig::RD: return &rd;
    case ServerConfig::PD: return &pd;
    case ServerConfig::ALIYUNTEST: return &aliyun;
    // CONFIG lands here: it has no preset, and ApplyPreset then changes nothing.
    default: return nullptr;
    }
}

// A cell starting with "=" is a literal value; any other names an installation setting.
void Assign(QString &field, const char *cell)
{
    if (!cell)
        return;
    // "=test" stores "test", while "HTTP_WSPUSH_RD" stores the value of that installation setting.
    if (cell[0] == '=') {
        field = QString::fromLatin1(cell + 1);
        return;
    }
    // A name the installation settings lack overwrites the field with a null string, unlike a null
    // cell.
    field = InstallSettings::Get()->Value(QString::fromLatin1(cell));
}

} // namespace

ServerConfig *ServerConfig::GetInstance()
{
    static ServerConfig instance;
    return &instance;
}

ServerConfig::ServerConfig()
{
    if (!LoadConfig())
        SetEnv(PD);
}

QString ServerConfig::ConfigFilePath(const QString &name)
{
    // Qt derives this folder from the organization and application names, so both must be set
    // before the first GetInstance().
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator()
           + name;
}

bool ServerConfig::LoadConfig()
{
    QFile file(ConfigFilePath(QStringLiteral("config")));
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QHash<QString, QString> table;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        // Decoding stops at the first NUL byte, as the file may have been written by C code.
        const QString line = QString::fromUtf8(raw.constData(), int(qstrnlen(raw.constData(), uint(raw.size()))));
        // A blank line is not empty here, as it keeps its line break; it falls through to the
        // split and is skipped. Only a line that starts with a NUL byte, or a failed read, ends
        // the loop.
        if (line.isEmpty())
            break;
        if (line.startsWith(QLatin1String("//")))
            continue;
        const QStringList parts = line.split(QLatin1Char('='));
        // A value that itself contains "=" makes three parts, so "KEY=a?b=c" is ignored as a
        // whole.
        if (parts.size() != 2)
            continue;
        // Trimming also removes the line break. A repeated key keeps its last value.
        table.insert(parts.at(0).trimmed(), parts.at(1).trimmed());
    }

    const QString domainDebug = QString::fromLatin1(DOMAIN_DEBUG);
    // Taken before the environment is settled, so it holds even when this method returns false and
    // PD is applied. Text that is not a number gives 0.
    if (table.contains(domainDebug))
        m_domainDebug = table.value(domainDebug).toInt();

    // Matching is exact and case-sensitive: "rd" selects RD, while "RD" matches nothing and falls
    // through to the host keys.
    static const struct
    {
        const char *name;
        ServerEnv env;
    } envNames[] = {{"dev", DEV}, {"test", TEST}, {"rd", RD}, {"pd", PD}, {"aliyuntest", ALIYUNTEST}};
    const QString env = table.value(QString::fromLatin1(CONFIG_ENV));
    if (table.contains(QString::fromLatin1(CONFIG_ENV))) {
        for (const auto &candidate : envNames) {
            if (env == QLatin1String(candidate.name)) {
                // A preset wins over host keys in the same file, which are not looked at.
                SetEnv(candidate.env);
                return true;
            }
        }
    }

    const char *const hostKeys[] = {CONFIG_HTTP_COURSE_SERVICE, CONFIG_WS_COURSE_SERVICE,
                                    CONFIG_HTTP_ROOM_SERVICE_HOST, CONFIG_NETDISK_SERVICE_NAME,
                                    CONFIG_NETDISK_UPLOAD_ENV};
    // Checks all five keys before assigning any, so an incomplete set leaves the fields untouched
    // for the constructor's PD fallback. A key with an empty value counts as present.
    for (const char *key : hostKeys) {
        if (!table.contains(QString::fromLatin1(key)))
            return false;
    }
    m_backEndServiceHost = table.value(QString::fromLatin1(CONFIG_HTTP_COURSE_SERVICE));
    m_wsCourseServiceHost = table.value(QString::fromLatin1(CONFIG_WS_COURSE_SERVICE));
    m_roomServiceHost = table.value(QString::fromLatin1(CONFIG_HTTP_ROOM_SERVICE_HOST));
    m_netDiskServiceName = table.value(QString::fromLatin1(CONFIG_NETDISK_SERVICE_NAME));
    m_netDiskUploadEnv = table.value(QString::fromLatin1(CONFIG_NETDISK_UPLOAD_ENV));
    // m_env and the gaze duel and push URLs are not set on this path.
    return true;
}

void ServerConfig::SetEnv(ServerEnv env)
{
    // Recorded even when no preset exists: SetEnv(CONFIG) changes what GetEnvStr reports but keeps
    // the current hosts.
    m_env = env;
    ApplyPreset(env);
}

void ServerConfig::ApplyPreset(ServerEnv env)
{
    const Preset *preset = PresetFor(env);
    if (!preset)
        return;
    Assign(m_backEndServiceHost, preset->backEnd);
    Assign(m_wsCourseServiceHost, preset->push);
    Assign(m_roomServiceHost, preset->room);
    Assign(m_netDiskServiceName, preset->netDiskName);
    Assign(m_netDiskUploadEnv, preset->uploadEnv);
    Assign(m_gazeDuelFrontUrl, preset->gazeDuelFront);
    Assign(m_gazeDuelExitUrl, preset->gazeDuelExit);
    Assign(m_wsPushDestroyRoomUrl, preset->wsPushDestroy);
}

QString ServerConfig::GetEnvStr() const
{
    switch (m_env) {
    case CONFIG: return QStringLiteral("CONFIG");
    case DEV: return QStringLiteral("DEV");
    case TEST: return QStringLiteral("TEST");
    case RD: return QStringLiteral("RD");
    case PD: return QStringLiteral("PD");
    case ALIYUNTEST: return QStringLiteral("ALIYUNTEST");
    }
    // Reached only by a value outside the enumerators handled above.
    return QStringLiteral("?");
}

QString ServerConfig::GetBackEndServiceHost() const
{
    // A host from the file or a preset comes first. The fallback is asked anew on each call, so
    // its answer is not stored here.
    if (!m_backEndServiceHost.isEmpty())
        return m_backEndServiceHost;
    return AvailableServerConfig::Get()->currentAvailableCourseService();
}

QString ServerConfig::GetLogUploadEnv() const
{
    // Fixed, whatever environment is selected.
    return QStringLiteral("pd");
}

QString ServerConfig::GetSensityWordUrl() const
{
    return InstallSettings::Get()->Value(QStringLiteral("HTTP_SENSITY_WORD_URL"));
}

QStringList ServerConfig::GetUsableServiceHost(const QString &host) const
{
    const QStringList all = AvailableServerConfig::Get()->allAvailableCourseService();
    // The match is on the exact text, down to a trailing slash. A host outside the list, such as
    // one set by hand, gets an empty list and so no alternatives.
    return all.contains(host) ? all : QStringList();
}

QString ServerConfig::GetCourseServiceInterface() const
{
    // The path is appended as is, so the host must end with a slash: "host/" gives
    // "host/api/v1/course/". The same holds for the other interface getters.
    return GetBackEndServiceHost() + QStringLiteral("api/v1/course/");
}

QString ServerConfig::GetUserServiceInterface() const
{
    return GetBackEndServiceHost() + QStringLiteral("api/v1/user/");
}

QString ServerConfig::GetNetdiskServiceInterface() const
{
    return GetBackEndServiceHost() + QStringLiteral("api/v1/netdisk/");
}

QString ServerConfig::GetStatisticServiceInterface() const
{
    // A complete endpoint, not a prefix ending in a slash like its neighbours.
    return GetBackEndServiceHost() + QStringLiteral("api/v1/statics/new_event");
}

QString ServerConfig::GetScoreServiceInterface() const
{
    return GetBackEndServiceHost() + QStringLiteral("api/v1/score/");
}

void ServerConfig::SaveIniConfig(const QString &key, const QString &value)
{
    // A separate file from the "config" that LoadConfig reads, so values saved here don't affect
    // the choice of hosts. The local QSettings writes its changes out when it is destroyed at the
    // end of the call.
    QSettings settings(ConfigFilePath(QStringLiteral("configIni")), QSettings::IniFormat);
    settings.setValue(key, value);
}

int ServerConfig::GetIniConfig(const QString &key) const
{
    QSettings settings(ConfigFilePath(QStringLiteral("configIni")), QSettings::IniFormat);
    // Saved text comes back as a number: "12" gives 12. A missing key and text that is no number
    // both give 0, the same as a stored 0.
    return settings.value(key).toInt();
}

} // namespace LS
