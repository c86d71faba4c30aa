/*
 * Builds the login window with its two pages, sends either login through one shared
 * LoginHttpHelper and opens the main window on success. The update check decides whether the
 * window closes for the updater or is shown and tries automatic login. A request locks the current
 * page and the tabs; a refusal or network error releases them, while code 0 stores the login, sets
 * the global state and replaces this window with MainWindow. GlobalConfig holds the remembered
 * account, password and mode that automatic login and logout read back.
 */
#include "LoginWindow.h"

#include "AutoLoginWindow.h"
#include "LoginBodyWidget.h"
#include "LoginData.h"
#include "LoginTabButton.h"
#include "LoginVerifyData.h"
#include "LoginVerifyWidget.h"
#include "PasswordEncoder.h"
#include "UpdateChecker.h"

#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "GlobalConfig.h"
#include "Http/Global/HttpErrorHandler.h"
#include "Http/Login/LoginHttpHelper.h"
#include "IZoneFrame.h"
#include "MainWindow/MainWindow.h"
#include "UserConfig.h"

#include "Base/AppIdentity.h"
#include "Base/LocaleText.h"
#include "Base/ServerConfig.h"
#include "Base/SingleApplication.h"
#include "Base/log/Log.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace LS {

namespace {

constexpr int kToastMs = 3000;
// A lower bound: 10 characters are turned away, 11 or more go on to the service.
constexpr int kCodeLoginMinAccountLength = 11;

// The values are indexes into m_pages, so they must match the order in which the constructor adds
// the pages.
enum Page {
    VerifyPage = 0,
    SimplePage = 1,
};

// The password text of a remembered login: mode 1 keeps it mixed with the account.
QString RememberedPassword(const QString &account, const QByteArray &bytes, int mode)
{
    // Encrypting a second time with the same account undoes the mix made by rememberPwd(). In the
    // other modes the bytes already are the text to send.
    return mode == GlobalConfig::EncodedPassword
               ? QString::fromUtf8(PasswordEncoder::encrypt(account.toUtf8(), bytes))
               : QString::fromUtf8(bytes);
}

} // namespace

LoginWindow::LoginWindow(QWidget *parent)
    : ShadowDlg(parent), m_loginHelper(new LoginHttpHelper(this))
{
    setObjectName(QStringLiteral("LoginWindow"));
    m_contentFrame->setObjectName(QStringLiteral("LoginWindowContent"));
    setFixedSize(332, 458);
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    // close() also deletes the window, so it has to be created with new, and nobody may keep a
    // pointer to it after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    SetEnterEnable(true);
    SetDisplayBtns(CloseBtn);
    setWindowTitle(text("IDS_APP_NAME"));

    m_verifyTab = new LoginTabButton(LoginTabButton::VerifyTab, m_contentFrame);
    auto splitter = new QLabel(m_contentFrame);
    splitter->setObjectName(QStringLiteral("LoginTabButton_splitter"));
    m_simpleTab = new LoginTabButton(LoginTabButton::SimpleTab, m_contentFrame);

    m_pages = new QStackedWidget(m_contentFrame);
    m_verifyPage = new LoginVerifyWidget(m_pages);
    m_simplePage = new LoginBodyWidget(m_pages);
    m_verifyPage->init();
    m_simplePage->init();
    // The order gives the code page index 0 and the password page index 1, as in Page.
    m_pages->addWidget(m_verifyPage);
    m_pages->addWidget(m_simplePage);

    auto tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    tabs->addSpacing(50);
    tabs->addWidget(m_verifyTab);
    tabs->addSpacing(8);
    tabs->addWidget(splitter);
    tabs->addSpacing(8);
    tabs->addWidget(m_simpleTab);
    tabs->addStretch();

    auto content = new QVBoxLayout(m_contentFrame);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addSpacing(75);
    content->addLayout(tabs);
    content->addSpacing(90);
    content->addWidget(m_pages, 0, Qt::AlignHCenter);

    connect(m_simplePage, &LoginBodyWidget::loginStart, this, &LoginWindow::simpleLogin);
    connect(m_verifyPage, &LoginBodyWidget::loginStart, this, &LoginWindow::verifyLogin);
    connect(m_loginHelper, &LoginHttpHelper::signal_loginNetworkError, this,
            &LoginWindow::slotLoginNetError);
    connect(m_loginHelper, &LoginHttpHelper::signal_loginResponse, this,
            &LoginWindow::slotLoginResponse);
    connect(m_loginHelper, &LoginHttpHelper::signal_verifyCodeLoginResponse, this,
            &LoginWindow::slotVerifyLoginResponse);
    connect(m_loginHelper, &LoginHttpHelper::signal_verifyCodeLoginNetError, this,
            &LoginWindow::slotVerifyLoginNetError);
    connect(m_verifyTab, &QPushButton::clicked, this, [this] { onTabClicked(VerifyPage); });
    connect(m_simpleTab, &QPushButton::clicked, this, [this] { onTabClicked(SimplePage); });

    if (SingleApplication *single = SingleApplication::GetSingleApp())
        connect(single, &SingleApplication::messageAvailable, this, &LoginWindow::onAppMessage);

    // Runs onTabClicked(VerifyPage) to set the first page, so the pages, tabs and connections
    // above must already exist.
    m_verifyTab->click();
}

LoginBodyWidget *LoginWindow::simplePage() const
{
    return m_simplePage;
}

LoginVerifyWidget *LoginWindow::verifyPage() const
{
    return m_verifyPage;
}

int LoginWindow::currentPage() const
{
    return m_pages->currentIndex();
}

void LoginWindow::showEvent(QShowEvent *event)
{
    ShadowDlg::showEvent(event);
    qInfo() << "LoginWindow shown";
}

void LoginWindow::onAppMessage(const QString &message)
{
    if (message != QLatin1String(APP_SHOW_MSG))
        return;
    // show() would leave a minimized window minimized; showNormal() restores it.
    if (isMinimized()) {
        showNormal();
        return;
    }
    show();
    activateWindow();
}

void LoginWindow::checkUpdate()
{
    // The checker is created and connected once, so a second check does not run the slots twice.
    if (!m_updateChecker) {
        m_updateChecker = new UpdateChecker(this);
        connect(m_updateChecker, &UpdateChecker::sig_checkUpdateSucceed, this,
                &LoginWindow::slotCheckUpdateSucceed);
        connect(m_updateChecker, &UpdateChecker::sig_checkUpdateFailed, this,
                &LoginWindow::slotCheckUpdateFailed);
    }
    m_updateChecker->CheckUpdate(ServerConfig::GetInstance()->GetEnv());
}

void LoginWindow::slotCheckUpdateSucceed(bool need_update)
{
    // UpdateChecker reports true only after the updater has been started, so this client just has
    // to get out of the way.
    if (need_update) {
        close();
        return;
    }
    showAndTryAutoLogin();
}

// A failed check does not keep the user from logging in: the window is shown for every code, and
// only the log level differs.
void LoginWindow::slotCheckUpdateFailed(int code, QString text)
{
    if (code == UpdateChecker::NoUpdateInfo)
        qInfo() << "CheckUpdate: no update info";
    else
        qCritical() << "CheckUpdate: failed, code: " << code << " msg:" << text;
    showAndTryAutoLogin();
}

void LoginWindow::onCheckHotfixSucceed(bool needUpdate)
{
    slotCheckUpdateSucceed(needUpdate);
}

void LoginWindow::onCheckHotfixFailed()
{
    showAndTryAutoLogin();
}

void LoginWindow::slotMinimize()
{
    showMinimized();
}

// The window is shown first and stays usable while the remembered password is being read; the
// result of tryAutoLogin() does not matter here.
void LoginWindow::showAndTryAutoLogin()
{
    show();
    activateWindow();
    tryAutoLogin();
}

void LoginWindow::getRemebered(QString &account, QString &password, int &mode)
{
    QByteArray bytes;
    GlobalConfig::GetInstance()->GetUserLoginInfo(account, bytes, mode);
    password = RememberedPassword(account, bytes, mode);
}

// The bytes are decoded here, so done receives the password in the form the login needs. The
// lambda keeps its own copy of done, which may run after this call has returned.
void LoginWindow::fetchRemembered(RememberedCallback done)
{
    GlobalConfig::GetInstance()->FetchUserLoginInfo(
        this, [done](const QString &account, const QByteArray &bytes, int mode) {
            done(account, RememberedPassword(account, bytes, mode), mode);
        });
}

bool LoginWindow::tryAutoLogin()
{
    QString account;
    QString unused;
    int mode = GlobalConfig::NoPassword;
    getRemebered(account, unused, mode);
    if (account.isEmpty())
        return false;
    // Both pages get the account even when no password is remembered, so the user only has to
    // enter the password or code.
    m_simplePage->setAccount(account);
    m_verifyPage->setAccount(account);
    if (mode == GlobalConfig::NoPassword)
        return false;
    // True only says that the read was requested. If it brings back an empty account or password,
    // the login window simply stays open.
    fetchRemembered([this](const QString &account, const QString &password, int mode) {
        if (account.isEmpty() || password.isEmpty())
            return;
        showAutoLoginWindow(account, password, mode);
    });
    return true;
}

void LoginWindow::showAutoLoginWindow(const QString &account, const QString &password, int mode)
{
    // Created without a parent, because close() below deletes this window and would take a child
    // with it. It is shown before the close so that a window stays open; by default Qt quits when
    // the last one closes.
    auto autoLogin =
        new AutoLoginWindow(account, password, GlobalConfig::PasswordMode(mode), nullptr);
    autoLogin->show();
    autoLogin->login();
    close();
}

// Takes the account over from the other page, so a number typed for one kind of login need not be
// typed again for the other. The unchecked tab goes back to its 56 pixel width.
void LoginWindow::onTabClicked(int type)
{
    m_verifyTab->setChecked(type == VerifyPage);
    m_simpleTab->setChecked(type == SimplePage);
    if (type == SimplePage) {
        m_pages->setCurrentWidget(m_simplePage);
        m_simplePage->setFocusOn();
        m_simplePage->setAccount(m_verifyPage->getAccount());
        m_verifyTab->setFixedSize(LoginTabButton::kNormalSize);
    } else if (type == VerifyPage) {
        m_pages->setCurrentWidget(m_verifyPage);
        m_verifyPage->setFocusOn();
        m_verifyPage->setAccount(m_simplePage->getAccount());
        m_simpleTab->setFixedSize(LoginTabButton::kNormalSize);
    }
}

LoginBodyWidget *LoginWindow::currentBody() const
{
    return m_pages->currentIndex() == SimplePage ? m_simplePage
                                                 : static_cast<LoginBodyWidget *>(m_verifyPage);
}

// The tabs are locked together with the page because releaseOnLogin() looks up the current page
// again: a switch in between would release the wrong one.
void LoginWindow::setOnLogin()
{
    currentBody()->setOnLogin();
    m_verifyTab->setEnabled(false);
    m_simpleTab->setEnabled(false);
}

void LoginWindow::releaseOnLogin()
{
    currentBody()->releaseOnLogin();
    m_verifyTab->setEnabled(true);
    m_simpleTab->setEnabled(true);
}

void LoginWindow::simpleLogin()
{
    // A disabled login button drops the request, whatever raised loginStart.
    if (!m_simplePage->getLoginBtn()->isEnabled())
        return;
    setOnLogin();
    LoginData data;
    data.populate(m_simplePage->getAccount(), m_simplePage->getPassword(), false);
    m_loginHelper->Login(data);
}

// Gives the page back for another try and leaves the remembered login untouched, since the
// password was not judged.
void LoginWindow::slotLoginNetError(int, const QString &)
{
    releaseOnLogin();
    ToastWidget::Display(this, text("IDS_NET_ERROR"), kToastMs);
}

void LoginWindow::slotLoginResponse(const LoginResponse &response)
{
    if (response.code == 0) {
        simpleLoginDone(response);
        return;
    }
    releaseOnLogin();
    // Replaces the remembered login by the bare account, so the next start fills in the number but
    // does not log in with a refused password. It comes before the isFatal() check, so it happens
    // for fatal codes too.
    remeberAccount(m_simplePage->getAccount());
    if (HttpErrorHandler::isFatal(response.code))
        return;
    HttpErrorHandler::handleError(response.code, this, QString());
}

void LoginWindow::simpleLoginDone(const LoginResponse &response)
{
    // Stored under the number from the answer, not the typed account. The same number is the key
    // of the mix, so reading the pair back decodes it.
    rememberPwd(response.phoneno, m_simplePage->getPassword());
    setGlobalState(response);
    showMainWindow();
}

void LoginWindow::loginDone(const LoginResponse &response)
{
    setGlobalState(response);
    showMainWindow();
}

void LoginWindow::verifyLogin()
{
    // The length is checked before setOnLogin(), so the early return has nothing to release.
    const QString account = m_verifyPage->getAccount();
    if (account.size() < kCodeLoginMinAccountLength) {
        ToastWidget::Display(this, text("IDS_PLEASE_ENTER_TRUE_PHONE_NUMER"), kToastMs);
        return;
    }
    if (!m_verifyPage->getLoginBtn()->isEnabled())
        return;
    setOnLogin();
    LoginVerifyData data;
    data.populate(account, m_verifyPage->getPassword());
    m_loginHelper->LoginWithVerifyCode(data);
}

void LoginWindow::slotVerifyLoginNetError()
{
    ToastWidget::Display(this, text("IDS_MSG_CODE_LOGIN_NET_ERROR"), kToastMs);
    releaseOnLogin();
}

void LoginWindow::slotVerifyLoginResponse(const VerifyCodeLoginResponse &response)
{
    if (response.code == 0) {
        // The service's own password form is stored unmixed, and ServicePassword makes
        // RememberedPassword() hand it back unchanged.
        GlobalConfig::GetInstance()->SetUserLoginInfo(response.phoneno, response.pwd.toUtf8(),
                                                      GlobalConfig::ServicePassword);
        setGlobalState(response);
        showMainWindow();
        return;
    }
    releaseOnLogin();
    // A refusal keeps whatever login was remembered before.
    HttpErrorHandler::handleError(response.code, this, QString());
}

void LoginWindow::rememberPwd(const QString &account, const QString &password)
{
    // Without both values there is nothing to log in with later, and storing an empty result would
    // overwrite the login remembered before.
    if (account.isEmpty() || password.isEmpty())
        return;
    GlobalConfig::GetInstance()->SetUserLoginInfo(
        account, PasswordEncoder::encrypt(account.toUtf8(), password.toUtf8()),
        GlobalConfig::EncodedPassword);
}

// NoPassword makes tryAutoLogin() stop after filling in the account.
void LoginWindow::remeberAccount(const QString &account)
{
    GlobalConfig::GetInstance()->SetUserLoginInfo(account, QByteArray(), GlobalConfig::NoPassword);
}

// Has to run before MainWindow is created, so that the user's settings are in place by then. It is
// static, so a login made without this window can use it too.
void LoginWindow::setGlobalState(const LoginResponse &response)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    config->setNickNameInfo(response.nick_name);
    UserConfig::Configure(response);
    // Without a zone interface the two camera settings are skipped, and the rest of the state is
    // still set.
    if (Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()) {
        zone->set_face_beauty(config->IsFaceBeautyEnabled());
        zone->set_mirror(config->IsFaceMirrorEnabled());
    }
    Log::GetInstance()->SetUserInfo(response.uid, response.phoneno, response.nick_name);
}

void LoginWindow::showMainWindow()
{
    // No parent, and shown before close(), for the same reasons as the automatic-login window.
    auto mainWindow = new MainWindow(nullptr);
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->show();
    mainWindow->activateWindow();
    close();
}

// Keeps the account but drops its password, so the next start waits for the user instead of
// logging in again. An empty reason shows no toast.
void LoginWindow::setOnLogout(const QString &reason)
{
    QString account;
    QString unused;
    int mode = GlobalConfig::NoPassword;
    getRemebered(account, unused, mode);
    if (!account.isEmpty()) {
        m_simplePage->setAccount(account);
        m_verifyPage->setAccount(account);
        remeberAccount(account);
    }
    if (!reason.isEmpty())
        ToastWidget::Display(this, reason, kToastMs);
}

} // namespace LS
