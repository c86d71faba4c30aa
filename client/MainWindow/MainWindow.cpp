#include "MainWindow.h"

#include "Common/TimeCalibrator.h"
#include "DiskSpaceManager.h"
#include "Http/Global/HttpErrorHandler.h"
#include "Http/Login/ReloginHttpHelper.h"
#include "LoginWindow/LoginWindow.h"
#include "MainWindow/TokenKeeper/NetStatusListener.h"
#include "MainWindow/TokenKeeper/TokenKeeper.h"
#include "UserConfig.h"
#include "WebSocket/GlobalWebSocketManager.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include "Base/Locale.h"

#include <QCloseEvent>
#include <QDebug>
#include <QIcon>

namespace LS {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_APP_NAME")));
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    resize(1200, 760);
    HttpErrorHandler::registerHandlerWindow(this);
    startSessionServices();
}

MainWindow::~MainWindow()
{
    HttpErrorHandler::unregister(this);
    stopSessionServices();
    DiskSpaceManager::GetInstance()->stopTaskIfRunning();
    UserConfig::Destroy();
}

void MainWindow::startSessionServices()
{
    m_reloginHelper = new ReloginHttpHelper(this);
    connect(m_reloginHelper, &ReloginHttpHelper::reloginFailed, this, [this] {
        doLogout(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_LOGIN_TOKEN_EXPIRED")));
    });

    m_tokenKeeper = new TokenKeeper(this);
    m_tokenKeeper->start();

    // The HTTP engine reports a session the service no longer accepts; log in again.
    m_netStatusListener = new NetStatusListener({}, this);
    connect(m_netStatusListener, &NetStatusListener::httpFatalErrorOccurred, m_reloginHelper,
            &ReloginHttpHelper::relogin);

    TimeCalibrator::getInstance()->calibrate();
    // The account was used elsewhere (push message 150, or the channel's kick-out).
    m_forceLogoutConnection =
        connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::forceLogoutNotify,
                this, &MainWindow::slotForceLogout);
    GlobalWebSocketManager::getInstance()->create();
}

void MainWindow::stopSessionServices()
{
    if (m_tokenKeeper)
        m_tokenKeeper->stop();
    // Notices still queued from the closed channel belong to the ended session.
    disconnect(m_forceLogoutConnection);
    GlobalWebSocketManager::getInstance()->destroy();
}

void MainWindow::doLogout(QString reason)
{
    m_logout = true;
    m_logoutReason = reason;
    close();
}

void MainWindow::slotForceLogout()
{
    doLogout(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_FORCE_LOGOUT_CLASSROOM")));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    qInfo() << "MainWindow shown";
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!m_logout)
        return;
    stopSessionServices();
    // The login window opens before this one goes, so the client keeps running.
    auto loginWindow = new LoginWindow(nullptr);
    loginWindow->setOnLogout(m_logoutReason);
    loginWindow->show();
    loginWindow->activateWindow();
}

} // namespace LS
