#pragma once

#include "Common/ShadowDlg.h"
#include "LoginWindow/LoginResponse.h"
#include "LoginWindow/VerifyCodeLoginResponse.h"

#include <functional>

class QStackedWidget;

namespace LS {

class LoginBodyWidget;
class LoginHttpHelper;
class LoginTabButton;
class LoginVerifyWidget;
class UpdateChecker;

// The client's first window: the code and password pages, the update check before
// it is shown, the hand-over to automatic login, and the main window after a login.
class LoginWindow : public ShadowDlg
{
    Q_OBJECT
public:
    explicit LoginWindow(QWidget *parent = nullptr);

    void checkUpdate();
    // Starts automatic login from the remembered login; false when nothing usable is
    // remembered. The password comes from the keychain, so the hand-over to the
    // automatic-login window follows once it has been read.
    bool tryAutoLogin();
    void setOnLogout(const QString &reason);
    static void setGlobalState(const LoginResponse &response);
    void getRemebered(QString &account, QString &password, int &mode);

    LoginBodyWidget *simplePage() const;
    LoginVerifyWidget *verifyPage() const;
    LoginTabButton *verifyTab() const { return m_verifyTab; }
    LoginTabButton *simpleTab() const { return m_simpleTab; }
    int currentPage() const;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void simpleLogin();
    void verifyLogin();
    void slotLoginResponse(const LS::LoginResponse &response);
    void slotLoginNetError(int code, const QString &text);
    void slotVerifyLoginResponse(const LS::VerifyCodeLoginResponse &response);
    void slotVerifyLoginNetError();
    void slotCheckUpdateSucceed(bool need_update);
    void slotCheckUpdateFailed(int code, QString text);
    void onTabClicked(int type);
    void onCheckHotfixSucceed(bool needUpdate);
    void onCheckHotfixFailed();
    void slotMinimize();

private:
    void rememberPwd(const QString &account, const QString &password);
    void remeberAccount(const QString &account);
    void setOnLogin();
    void releaseOnLogin();
    void simpleLoginDone(const LoginResponse &response);
    void showMainWindow();
    void showAutoLoginWindow(const QString &account, const QString &password, int mode);
    void loginDone(const LoginResponse &response);
    void showAndTryAutoLogin();
    void onAppMessage(const QString &message);
    // Reads the remembered login with its password (from the keychain) and hands it
    // to done on this window's thread.
    using RememberedCallback =
        std::function<void(const QString &account, const QString &password, int mode)>;
    void fetchRemembered(RememberedCallback done);
    LoginBodyWidget *currentBody() const;

    LoginBodyWidget *m_simplePage = nullptr;
    LoginVerifyWidget *m_verifyPage = nullptr;
    LoginHttpHelper *m_loginHelper = nullptr;
    QStackedWidget *m_pages = nullptr;
    UpdateChecker *m_updateChecker = nullptr;
    LoginTabButton *m_verifyTab = nullptr;
    LoginTabButton *m_simpleTab = nullptr;
};

} // namespace LS
