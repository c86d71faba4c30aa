#pragma once

#include "LoginEditWidget.h"

class QTimer;

namespace LS {

// The verification-code row: its button asks for a code and then counts 60
// seconds down before the next request.
class LoginVerifyEditWidget : public LoginEditWidget
{
    Q_OBJECT
public:
    explicit LoginVerifyEditWidget(QWidget *parent = nullptr);

    void setVerifyBtnEnabledForRemaining(bool enabled);
    void setVerifyEnabled(bool enabled);
    QTimer *getTimer();
    void startTimer();
    void stopTimer();

    static constexpr int kCountdownSecs = 60;

signals:
    void fetchMsgCode();

public slots:
    void onTimeout();
    void onFetchMsgCode();

private:
    bool isCounting() const;

    QTimer *m_timer = nullptr;
    int m_remaining = kCountdownSecs;
};

} // namespace LS
