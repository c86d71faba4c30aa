#include "MainWindow.h"

#include "Http/Global/HttpErrorHandler.h"

#include "Base/Locale.h"

namespace LS {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    HttpErrorHandler::registerHandlerWindow(this);
}

MainWindow::~MainWindow()
{
    HttpErrorHandler::unregister(this);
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

} // namespace LS
