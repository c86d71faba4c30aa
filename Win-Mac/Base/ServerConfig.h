/*
 * Gives the program one shared object to ask which service environment is in force and which hosts
 * and URLs go with it. Callers reach it through GetInstance, since the constructor is private, and
 * read it through const getters. These return copies, so a string fetched earlier does not follow
 * a later change. Log, for one, passes GetEnvStr to its upload record.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace LS {

// The service environment and the hosts of its services, settled once from the
// optional "config" file in the application-data folder.
class ServerConfig
{
public:
    // The numbers are written out, so adding or reordering names does not shift the existing ones.
    // They start at 1, so 0 matches no enumerator.
    enum ServerEnv {
        CONFIG = 1,
        DEV = 2,
        TEST = 3,
        RD = 4,
        PD = 5,
        ALIYUNTEST = 6,
    };

    static ServerConfig *GetInstance();

    ServerEnv GetEnv() const { return m_env; }
    QString GetEnvStr() const;
    QString GetBackEndServiceHost() const;
    QString GetRoomServiceHost() const { return m_roomServiceHost; }
    QString GetWSCourseServiceHost() const { return m_wsCourseServiceHost; }
    QString GetNetDiskUploadEnv() const { return m_netDiskUploadEnv; }
    QString GetNetDiskServiceName() const { return m_netDiskServiceName; }
    QString GetLogUploadEnv() const;
    QString GetSensityWordUrl() const;
    QString GetGazeDuelFrontUrl() const { return m_gazeDuelFrontUrl; }
    QString GetGazeDuelExitUrl() const { return m_gazeDuelExitUrl; }
    QString GetWSPushDestroyRoomUrl() const { return m_wsPushDestroyRoomUrl; }
    int GetDomainDebug() const { return m_domainDebug; }
    QStringList GetUsableServiceHost(const QString &host) const;

    void SetEnv(ServerEnv env);

    QString GetCourseServiceInterface() const;
    QString GetUserServiceInterface() const;
    QString GetNetdiskServiceInterface() const;
    QString GetStatisticServiceInterface() const;
    QString GetScoreServiceInterface() const;

    void SaveIniConfig(const QString &key, const QString &value);
    // Returns an int although SaveIniConfig takes its value as text, so text that is not a number
    // cannot come back through this call.
    int GetIniConfig(const QString &key) const;

    static const char CONFIG_ENV[];
    static const char CONFIG_HTTP_COURSE_SERVICE[];
    static const char CONFIG_WS_COURSE_SERVICE[];
    static const char CONFIG_HTTP_ROOM_SERVICE_HOST[];
    static const char CONFIG_NETDISK_UPLOAD_ENV[];
    static const char CONFIG_NETDISK_SERVICE_NAME[];
    static const char DOMAIN_DEBUG[];

private:
    ServerConfig();
    bool LoadConfig();
    void ApplyPreset(ServerEnv env);
    static QString ConfigFilePath(const QString &name);

    // Defaults unless a constructor initialiser replaces them: PD here, 0 for m_domainDebug, and
    // null for the strings.
    ServerEnv m_env = PD;
    QString m_backEndServiceHost;
    QString m_wsCourseServiceHost;
    QString m_roomServiceHost;
    QString m_netDiskServiceName;
    QString m_netDiskUploadEnv;
    QString m_gazeDuelFrontUrl;
    QString m_gazeDuelExitUrl;
    QString m_wsPushDestroyRoomUrl;
    int m_domainDebug = 0;
};

} // namespace LS
