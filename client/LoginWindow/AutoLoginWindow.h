/*
 * Declares a dialog whose state moves from Logining to NetError or LoggedIn as its login helper
 * reports back. Account, password and mode are kept for the window's lifetime so that a retry can
 * send the same login again. Child objects belong to their Qt parents and are not deleted by hand.
 */
#pragma once

#include "Common/ShadowDlg.h"
#include "GlobalConfig.h"
#include "LoginWindow/LoginResponse.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace LS {

class LoginHttpHelper;
class LottieView;
class RoundImgLabel;

// Logs the remembered account in while showing its avatar and a loading animation;
// offers a retry after a network failure and falls back to the login window when
// the service refuses.
class AutoLoginWindow : public ShadowDlg
{
    Q_OBJECT
public:
    // A refusal by the service has no state here, because the window is then replaced by the login
    // window.
    enum LoginState {
        Logining = 0,
        NetError = 1,
        LoggedIn = 2,
    };

    AutoLoginWindow(const QString &account,
                    const QString &password,
                    GlobalConfig::PasswordMode mode,
                    QWidget *parent = nullptr);

    void login();
    void setOnState(LoginState state);
    void setAvatar();
    QString findAvatarWithMd5(const QString &folder, const QString &avatar) const;
    QPushButton *getRetryBtn();
    void repaintMsgForState(const QString &state);
    void relayoutForState(LoginState state);
    void showLoginWindow(const QString &text);

    LoginState state() const { return m_state; }
    QTimer *closeDelayTimer() const { return m_closeDelayTimer; }
    QLabel *messageLabel() const { return m_msgLabel; }

    // Milliseconds between a successful login and the opening of the main window.
    static constexpr int kCloseDelayMs = 500;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void slotLoginFinished(const LS::LoginResponse &response);
    void slotLoginNetError();
    void slotCloseDelayTimeout();

private:
    void onLoginDone(const LoginResponse &response);

    QString m_account;
    // Plain or already encoded by the service; only m_mode tells which.
    QString m_password;
    LoginHttpHelper *m_loginHelper;
    RoundImgLabel *m_avatar;
    QLabel *m_msgLabel;
    LottieView *m_loading;
    // Created by getRetryBtn() on first use; check for null elsewhere.
    QPushButton *m_retryBtn = nullptr;
    QVBoxLayout *m_layout;
    QTimer *m_closeDelayTimer;
    // Also the value before login() is called, so it does not prove that a request is running.
    LoginState m_state = Logining;
    GlobalConfig::PasswordMode m_mode;
};

} // namespace LS
