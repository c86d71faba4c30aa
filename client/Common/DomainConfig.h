#pragma once

#include <QObject>
#include <QString>

namespace LS {

class DownloadHelper;
class UploadConfig;

// Where the service clients, the push channel and the mini-games take their base
// URLs. At start it fetches "domain.json" from the content network; once that file
// has been parsed, the RD and PD environments use its hosts, every other case the
// values of ServerConfig.
class DomainConfig : public QObject
{
    Q_OBJECT
public:
    static DomainConfig *GetInstance();

    QString GetBackEndServiceHost();
    QString GetRoomServiceHost();
    QString GetWSCourseServiceHost();
    QString GetGazeDuelFrontUrl();
    QString GetGazeDuelQpzUrl();
    QString GetWSPushUrl();

    QString GetCourseServiceInterface();
    QString GetUserServiceInterface();
    QString GetNetdiskServiceInterface();
    QString GetStatisticServiceInterface();
    QString GetScoreServiceInterface();

    QString GetDrawGuessHostBase() const;
    QString GetTugOfWarHostBase() const;

    QString GetSlbRd() const { return m_slbRd; }
    QString GetSlbPd() const { return m_slbPd; }
    QString GetClassRd() const { return m_classRd; }
    QString GetClassPd() const { return m_classPd; }

    void GetDomainConfig();
    bool ParseDomainConfig(const QByteArray &data);

    // The content-network address of one of the two configuration files.
    static QString contentFileUrl(const QString &fileName);
    // The two files name every service host and the file store, so they are fetched
    // only over verified TLS or from this machine.
    static bool isTrustedContentUrl(const QString &url);
    // The code a refused download is reported with.
    static constexpr int kUntrustedSource = -1;

private slots:
    void slt_GetDomainConfigSucc(QString filePath);
    void slt_GetDomainConfigFailed(QString filePath, int code, QString errMsg);

private:
    DomainConfig();

    // Applies the kept-result rule: the current environment's domain value once the
    // file is loaded (RD and PD only), else the fallback on first use.
    QString &keep(QString &kept,
                  const QString &rdValue,
                  const QString &pdValue,
                  const QString &prefix,
                  const QString &suffix,
                  const QString &fallback);
    QString pickGameBase(const QString &rdValue,
                         const QString &pdValue,
                         const QString &rdDefault,
                         const QString &pdDefault) const;

    DownloadHelper *m_downloadHelper = nullptr;
    QString m_localPath;

    QString m_slbRd;
    QString m_slbPd;
    QString m_classRd;
    QString m_classPd;
    QString m_gazeDuelFrontRd;
    QString m_gazeDuelFrontPd;
    QString m_gazeDuelQpzRd;
    QString m_gazeDuelQpzPd;
    QString m_wsPushRd;
    QString m_wsPushPd;
    QString m_drawGuessRd;
    QString m_drawGuessPd;
    QString m_tugOfWarRd;
    QString m_tugOfWarPd;

    QString m_backEndServiceHost;
    QString m_roomServiceHost;
    QString m_wsCourseServiceHost;
    QString m_gazeDuelFrontUrl;
    QString m_gazeDuelQpzUrl;
    QString m_wsPushUrl;

    bool m_loaded = false;
    UploadConfig *m_uploadConfig = nullptr;
};

} // namespace LS
