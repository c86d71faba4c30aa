#pragma once

#include "LoginBodyWidget.h"

namespace LS {

class LoginVerifyEditWidget;
class VerifyHttpHelper;

// The verification-code page: asks the service for a code by text message and
// counts down before the next request.
class LoginVerifyWidget : public LoginBodyWidget
{
    Q_OBJECT
public:
    explicit LoginVerifyWidget(QWidget *parent = nullptr);

    void init() override;
    LoginVerifyEditWidget *getVerifyEdit() const;

    static constexpr int kPhoneNumberLength = 11;

signals:
    void fetchMsgCodeSucceed();

public slots:
    void slotFetchMsgCode();
    void slotAccountTextChanged(const QString &text);

protected:
    LoginEditWidget *createPasswordEdit() override;

private:
    VerifyHttpHelper *m_verifyHelper;
};

} // namespace LS
