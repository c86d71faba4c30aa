#pragma once

#include <QObject>
#include <QString>

class QUrl;

namespace LS {

class DownloadHelper;

// Downloads the update information of this platform, compares its latest version
// with the client's own and, when the server has a newer one, starts the updater.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    enum FailureCode {
        DownloadFailed = 4,
        NoUpdateInfo = 5,
        UntrustedSource = 6,
        UpdaterNotStarted = 7,
    };

    explicit UpdateChecker(QObject *parent = nullptr);

    void CheckUpdate(int env);
    static QString GetLocalVersion();
    bool StartUpdateProcess(const QString &updateInfoPath);

    // The update base address of the installation followed by this platform's folder.
    static QString UpdateBaseUrl();
    static QString UpdateInfoUrl(int env);
    // Whether update information from the address may decide to start a program.
    static bool IsTrustedSource(const QUrl &url);
    QString updateInfoPath() const { return m_updateInfoPath; }

signals:
    void sig_checkUpdateSucceed(bool need_update);
    void sig_checkUpdateFailed(int code, QString errMsg);

private slots:
    void slt_GetversionSucc(QString filePath);
    void slt_GetversionFailed(QString filePath, int code, QString errMsg);

private:
    DownloadHelper *m_downloadHelper = nullptr;
    QString m_updateInfoPath;
};

} // namespace LS
