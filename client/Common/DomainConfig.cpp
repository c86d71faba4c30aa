/*
 * Supplies the client's service addresses, taking them from a downloaded domain.json where
 * possible and from ServerConfig or the install settings otherwise. Construction starts the
 * download; the success slot parses the file and sets m_loaded, after which the getters switch to
 * its values. Until then they return the fallbacks, so no caller has to wait. Service getters go
 * through keep(), which stores each result in a member, while the two game getters use
 * pickGameBase(), which stores nothing. Both choose between RD and PD values by the current
 * environment.
 */
#include "DomainConfig.h"

#include "UploadConfig.h"

#include "Http/Download/DownloadHelper.h"

#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"
#include "Base/update/UpdateUtility.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

namespace LS {
namespace {

QString Setting(const char *key)
{
    return InstallSettings::Get()->Value(QString::fromLatin1(key));
}

// A domain value as text: numbers and booleans written out, anything else empty.
QString TextOf(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    // Objects, arrays and null end up empty, which keep() and pickGameBase() treat as a value not
    // given.
    switch (value.type()) {
    case QVariant::String:
    case QVariant::Double:
    case QVariant::Int:
    case QVariant::LongLong:
    case QVariant::UInt:
    case QVariant::ULongLong:
    case QVariant::Bool:
        return value.toString();
    default:
        return QString();
    }
}

ServerConfig::ServerEnv Env()
{
    return ServerConfig::GetInstance()->GetEnv();
}

} // namespace

DomainConfig *DomainConfig::GetInstance()
{
    static DomainConfig *instance = new DomainConfig;
    return instance;
}

DomainConfig::DomainConfig()
    : m_localPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                  QStringLiteral("/domain.json"))
{
    // When reached through GetInstance(), the static is still being initialised, so nothing called
    // from here may call GetInstance() again; UploadConfig is handed this object instead.
    GetDomainConfig();
    m_uploadConfig = new UploadConfig(this);
    m_uploadConfig->DownloadUploadConfigFile();
}

QString DomainConfig::contentFileUrl(const QString &fileName)
{
    QString base = Setting("CONTENT_BASE_URL");
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString folder = ServerConfig::GetInstance()->GetDomainDebug() != 0
                               ? QStringLiteral("client/base_domain/Debug/")
                               : QStringLiteral("client/base_domain/");
    return base + folder + fileName;
}

bool DomainConfig::isTrustedContentUrl(const QString &url)
{
    return UpdateUtility::IsTrustedSource(QUrl(url));
}

void DomainConfig::GetDomainConfig()
{
    // Created and connected once; a later call reuses the helper, as connecting again would run
    // the slots twice for one download.
    if (!m_downloadHelper) {
        m_downloadHelper = new DownloadHelper(this);
        connect(m_downloadHelper, &DownloadHelper::signal_downloadFileSucceed, this,
                &DomainConfig::slt_GetDomainConfigSucc);
        connect(m_downloadHelper, &DownloadHelper::signal_downloadFileNetError, this,
                &DomainConfig::slt_GetDomainConfigFailed);
    }
    const QString url = contentFileUrl(QStringLiteral("domain.json"));
    // A source that UpdateUtility refuses never reaches the downloader. It is reported through the
    // same slot as a network error, which logs it and leaves m_loaded as it was.
    if (!isTrustedContentUrl(url)) {
        slt_GetDomainConfigFailed(m_localPath, kUntrustedSource,
                                  QStringLiteral("untrusted source"));
        return;
    }
    m_downloadHelper->DownloadFile(url, m_localPath);
}

bool DomainConfig::ParseDomainConfig(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Returns before any field is touched, so malformed JSON, or a top level that is not an
    // object, leaves the earlier values in place.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QVariantMap map = document.object().toVariantMap();
    m_slbRd = TextOf(map, "slb_rd");
    m_slbPd = TextOf(map, "slb_pd");
    m_classRd = TextOf(map, "class_rd");
    m_classPd = TextOf(map, "class_pd");
    m_gazeDuelFrontRd = TextOf(map, "gazeduel_front_rd");
    m_gazeDuelFrontPd = TextOf(map, "gazeduel_front_pd");
    m_gazeDuelQpzRd = TextOf(map, "gazeduel_qpz_rd");
    m_gazeDuelQpzPd = TextOf(map, "gazeduel_qpz_pd");
    m_wsPushRd = TextOf(map, "wspush_rd");
    m_wsPushPd = TextOf(map, "wspush_pd");
    m_drawGuessRd = TextOf(map, "draw_guess_rd");
    m_drawGuessPd = TextOf(map, "draw_guess_pd");
    m_tugOfWarRd = TextOf(map, "tug_of_war_rd");
    m_tugOfWarPd = TextOf(map, "tug_of_war_pd");
    return true;
}

void DomainConfig::slt_GetDomainConfigSucc(QString filePath)
{
    QFile file(filePath);
    // An unreadable file leaves m_loaded unchanged, whereas one that does not parse sets it to
    // false.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();
    m_loaded = ParseDomainConfig(data);
}

void DomainConfig::slt_GetDomainConfigFailed(QString filePath, int code, QString errMsg)
{
    qCritical().noquote() << "download file [" + filePath +
                                 "] failed,code =" + QString::number(code) + ",errMsg=" + errMsg;
}

// Refreshes the address stored in kept and returns it. A loaded, non-empty value for the current
// environment replaces it on each call: with PD, a pdValue of "h", no prefix and the suffix
// ":9669/" it becomes "h:9669/". Otherwise kept stays as it is, and the fallback is stored only if
// it is still empty. A fallback stored before the download finished is therefore replaced once a
// loaded value exists.
QString &DomainConfig::keep(QString &kept,
                            const QString &rdValue,
                            const QString &pdValue,
                            const QString &prefix,
                            const QString &suffix,
                            const QString &fallback)
{
    if (m_loaded) {
        const ServerConfig::ServerEnv env = Env();
        if (env == ServerConfig::PD && !pdValue.isEmpty())
            kept = prefix + pdValue + suffix;
        else if (env == ServerConfig::RD && !rdValue.isEmpty())
            kept = prefix + rdValue + suffix;
    }
    if (kept.isEmpty())
        kept = fallback;
    return kept;
}

QString DomainConfig::GetBackEndServiceHost()
{
    // This and the next two getters share the slb values and differ in scheme and port.
    return keep(m_backEndServiceHost, m_slbRd, m_slbPd, QStringLiteral("https://"),
                QStringLiteral(":9667/"), ServerConfig::GetInstance()->GetBackEndServiceHost());
}

QString DomainConfig::GetRoomServiceHost()
{
    return keep(m_roomServiceHost, m_slbRd, m_slbPd, QStringLiteral("http://"),
                QStringLiteral(":8600/"), ServerConfig::GetInstance()->GetRoomServiceHost());
}

QString DomainConfig::GetWSCourseServiceHost()
{
    return keep(m_wsCourseServiceHost, m_slbRd, m_slbPd, QString(), QStringLiteral(":9669/"),
                ServerConfig::GetInstance()->GetWSCourseServiceHost());
}

QString DomainConfig::GetGazeDuelFrontUrl()
{
    return keep(m_gazeDuelFrontUrl, m_gazeDuelFrontRd, m_gazeDuelFrontPd, QStringLiteral("http://"),
                QString(), ServerConfig::GetInstance()->GetGazeDuelFrontUrl());
}

QString DomainConfig::GetGazeDuelQpzUrl()
{
    return keep(m_gazeDuelQpzUrl, m_gazeDuelQpzRd, m_gazeDuelQpzPd, QStringLiteral("http://"),
                QStringLiteral(":80/gazeDuel/exitGazeduelGame"),
                ServerConfig::GetInstance()->GetGazeDuelExitUrl());
}

QString DomainConfig::GetWSPushUrl()
{
    return keep(m_wsPushUrl, m_wsPushRd, m_wsPushPd, QStringLiteral("http://"),
                QStringLiteral(":8180/destroyRoomData"),
                ServerConfig::GetInstance()->GetWSPushDestroyRoomUrl());
}

QString DomainConfig::GetCourseServiceInterface()
{
    // Adds no slash of its own, so the host must end in one; the suffix in GetBackEndServiceHost()
    // provides it for downloaded values, and a ServerConfig fallback has to bring its own.
    return GetBackEndServiceHost() + QStringLiteral("api/v1/course/");
}

QString DomainConfig::GetUserServiceInterface()
{
    return GetBackEndServiceHost() + QStringLiteral("api/v1/user/");
}

QString DomainConfig::GetNetdiskServiceInterface()
{
    return GetBackEndServiceHost() + QStringLiteral("api/v1/netdisk/");
}

QString DomainConfig::GetStatisticServiceInterface()
{
    return GetBackEndServiceHost() + QStringLiteral("api/v1/statics/new_event");
}

QString DomainConfig::GetScoreServiceInterface()
{
    return GetBackEndServiceHost() + QStringLiteral("api/v1/score/");
}

// Any environment other than RD counts as PD here. A loaded value is returned exactly as written
// in the file, so it has to hold the complete base, scheme included; only the defaults get theirs
// added by the callers.
QString DomainConfig::pickGameBase(const QString &rdValue,
                                   const QString &pdValue,
                                   const QString &rdDefault,
                                   const QString &pdDefault) const
{
    const bool rd = Env() == ServerConfig::RD;
    const QString loaded = m_loaded ? (rd ? rdValue : pdValue) : QString();
    if (!loaded.isEmpty())
        return loaded;
    return rd ? rdDefault : pdDefault;
}

QString DomainConfig::GetDrawGuessHostBase() const
{
    // The default ends in "?" so that a query string can be appended directly.
    return pickGameBase(m_drawGuessRd, m_drawGuessPd,
                        QStringLiteral("http://") + Setting("HTTP_DRAW_GUESS_FRONT_RD") +
                            QStringLiteral("/index.html?"),
                        QStringLiteral("http://") + Setting("HTTP_DRAW_GUESS_FRONT_PD") +
                            QStringLiteral("/index.html?"));
}

QString DomainConfig::GetTugOfWarHostBase() const
{
    return pickGameBase(
        m_tugOfWarRd, m_tugOfWarPd,
        QStringLiteral("http://") + Setting("HTTP_TUG_OF_WAR_FRONT_RD") + QStringLiteral("/"),
        QStringLiteral("http://") + Setting("HTTP_TUG_OF_WAR_FRONT_PD") + QStringLiteral("/"));
}

} // namespace LS
