#pragma once

#include <QFrame>

class QPushButton;

namespace LS {

class LoginEditWidget;

// The password page of the login window: account, password and login button.
// The owner calls init() once after construction.
class LoginBodyWidget : public QFrame
{
    Q_OBJECT
public:
    explicit LoginBodyWidget(QWidget *parent = nullptr);

    virtual void init();

    QString getAccount() const;
    QString getPassword() const;
    void setAccount(const QString &account);
    void setPassword(const QString &password);
    void setFocusOn();
    void setOnLogin();
    void releaseOnLogin();

    QPushButton *getLoginBtn() const { return m_loginBtn; }
    LoginEditWidget *getAccountEdit() const { return m_accountEdit; }
    LoginEditWidget *getPasswordEdit() const { return m_passwordEdit; }

signals:
    void loginStart();

public slots:
    virtual void slotTextChanged(const QString &text);

protected:
    virtual LoginEditWidget *createPasswordEdit();

    LoginEditWidget *m_accountEdit = nullptr;
    LoginEditWidget *m_passwordEdit = nullptr;
    QPushButton *m_loginBtn = nullptr;
};

} // namespace LS
