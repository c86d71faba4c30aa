/*
 * Declares a Qt window that keeps the state of an update run in its members. Downloads report back
 * through slots rather than return values, so what a later step needs has to outlive the call that
 * started it. The success slots share one signature, which lets StartDownload take the next step
 * as an argument.
 */
#pragma once

#include "Ui_Updater.h"

#include "Base/update/UpdateUtility.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

QT_BEGIN_NAMESPACE
class QNetworkAccessManager;
class QTimer;
QT_END_NAMESPACE

namespace LS {

class CHttpTransfer;

// The update window: checks the update information, downloads and applies the
// pending patches (or hands the full installer to the system) and starts the client
// again.
class Updater : public QMainWindow
{
    Q_OBJECT

public:
    struct UpdaterInitData
    {
        QString appDir;
        QString updateInfoPath;
    };

    explicit Updater(const UpdaterInitData &data, QWidget *parent = nullptr);
    ~Updater() override;

    void initAppMsg();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void OnMinBtnClicked();
    void OnCloseBtnClicked();
    void OnNotUpdateBtnClicked();
    void OnUpdateBtnClicked();
    void OnReCheckBtnClicked();
    void OnUpdateReusultBtnClicked();

    void OnGetpatchSucc(QString filePath);
    void OnGetconfigSucc(QString filePath);
    void OnDownloadFailed(int code, QString errMsg);
    void OnGetInstallerSucc(QString filePath);
    void OnDownloadProgress(int percent);

private:
    using SuccessSlot = void (Updater::*)(QString);

    void InitUI();
    void OnAppMessage(const QString &message);

    void SetCheckUpdateState();
    void SetUpdateFailedState();
    void UpdateResult(bool ok);
    void StartMainProcAndExit();
    void ExitProcess();

    void CheckUpdate();
    void StartUpdate(const UpdateInfo &info);
    QString GetLocalVersion() const;
    bool IsHaveTotalUpdate() const;
    bool IsHaveForceUpdate() const;
    // Takes a pointer to a bool member of UpdateEntry, so one function can test whichever flag the
    // caller picks.
    bool AnyPendingPatch(bool UpdateEntry::*flag) const;
    void WaitForClientEnd();
    void DownLoadInstaller();
    void DownLoadPatchs();
    void DownLoadConfig(QString configUrl);
    void OpenInstaller(const QString &path);

    QString EntryFileUrl(const UpdateEntry &entry, const QString &fileName) const;
    void StartDownload(const QString &url, SuccessSlot onSuccess);
    void ReleaseTransfer();
    bool CheckPatchMd5(const QString &filePath) const;
    bool RunScript(const QString &filePath);
    QString BundleDir() const;

    Ui_Updater ui;
    // Qt sends a show event whenever the window becomes visible, also on return from being
    // minimised; starting as true lets the first be told apart.
    bool firstShow = true;
    bool useInstaller = false;
    QString baseUrl;
    QString m_strInstallPath;
    QString updateInfoPath;
    // A CHttpTransfer that is given this manager does not delete it; given null, it makes and owns
    // one itself.
    QNetworkAccessManager *networkManager = nullptr;
    QPoint dragOffset;
    bool dragging = false;
    bool updateSucceeded = false;
    QString patchDir;
    QString versionFile;
    UpdateInfo updateInfo;
    int currentIndex = -1;
    // A CHttpTransfer never resets its failure flag or byte count, so another download needs a new
    // object. Deleting one aborts a reply that is still running.
    CHttpTransfer *m_transfer = nullptr;
    QTimer *m_clientWatch = nullptr;
};

} // namespace LS
