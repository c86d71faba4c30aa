#pragma once

#include "Common/ShadowDlg.h"
#include "Http/Course/CourseInfo.h"
#include "MainWindow/FileSystem/Notifier/FileStatusInfo.h"

class QStackedWidget;

namespace LS {

class AboutDlg;
class ClassroomLauncher;
class CommonLoadingView;
class ContentWidget;
class FileSystemNotifier;
class NavWidget;
class NetStatusListener;
class ReloginHttpHelper;
class TokenKeeper;

// The client's home after login: the navigation bar beside the content pages. It
// owns the services that live as long as the login (push channel, keep-alive,
// clock calibration, courseware pre-cache, cloud-drive notices, relogin), enters
// classes and replays, and ends the login: a logout closes it and opens the login
// window, a plain close just closes it. One exists at a time.
class MainWindow : public ShadowDlg
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static MainWindow *GetMainWindow();

    void EnterRoom(const CourseInfo &course);
    int EnterRoomReplay(const CourseInfo &course);
    void showLoadingView();
    void onClearCacheFinished();
    void hideLoadingView();

    bool isLogout() const { return m_logout; }
    QString logoutReason() const { return m_logoutReason; }
    NavWidget *navWidget() const { return m_navWidget; }
    ContentWidget *contentWidget() const { return m_contentWidget; }
    ClassroomLauncher *launcher() const { return m_launcher; }
    TokenKeeper *tokenKeeper() const { return m_tokenKeeper; }
    AboutDlg *aboutDlg() const { return m_aboutDlg; }
    CommonLoadingView *loadingView() const { return m_loadingView; }

signals:
    void reloginSucceed();

public slots:
    void navTo(int type);
    void doLogout(QString detail = QString());
    void slotForceLogout();
    void slotFileTransFailed(LS::FileStatusInfo info);
    void relogin();
    void showNickNameSetting(LS::CourseInfo course_info);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void initUI();
    void createConnections();
    void createTokenKeeper();
    void createWebSocketConnect();
    void InitAppMsg(const QString &message);
    void showAboutDlg();
    void toast(const QString &text);
    void
    onNickNameReply(int code, const QString &reason, const QString &name, const CourseInfo &course);

    NavWidget *m_navWidget = nullptr;
    QStackedWidget *m_stack = nullptr;
    ContentWidget *m_contentWidget = nullptr;
    TokenKeeper *m_tokenKeeper = nullptr;
    bool m_logout = false;
    QString m_logoutReason;
    // Set once a close has been carried out; later closes open nothing more.
    bool m_closed = false;
    AboutDlg *m_aboutDlg = nullptr;
    FileSystemNotifier *m_fileSystemNotifier = nullptr;
    NetStatusListener *m_netStatusListener = nullptr;
    ReloginHttpHelper *m_reloginHelper = nullptr;
    ClassroomLauncher *m_launcher = nullptr;
    CommonLoadingView *m_loadingView = nullptr;
};

} // namespace LS
