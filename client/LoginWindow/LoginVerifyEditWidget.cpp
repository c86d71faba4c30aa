/*
 * Runs the code row's button as a small state machine of one timer and one counter. A click only
 * emits fetchMsgCode(); the owner checks the account and then calls startTimer(). Each tick lowers
 * the counter until it reaches 0 or stopTimer() ends the wait early, and both ways restore the
 * full count.
 */
#include "LoginVerifyEditWidget.h"

#include "LoginEdit.h"

#include "Base/LocaleText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace LS {

LoginVerifyEditWidget::LoginVerifyEditWidget(QWidget *parent) : LoginEditWidget(VerifyCode, parent)
{
    m_edit->setPlaceholderText(LS::text("IDS_PLEASE_INPUT_MESSAGING"));
    m_sideBtn->setCursor(Qt::PointingHandCursor);
    m_sideBtn->setObjectName(QStringLiteral("LoginEditWidget_verify"));
    m_sideBtn->setFlat(true);
    m_sideBtn->show();
    setVerifyBtnEnabledForRemaining(true);

    auto splitter = new QLabel(this);
    splitter->setObjectName(QStringLiteral("LoginVerifyEditWidget_splitter"));
    splitter->setFixedSize(1, 12);
    m_rowLayout->insertWidget(1, splitter, 0, Qt::AlignVCenter);

    connect(m_sideBtn, &QPushButton::clicked, this, &LoginVerifyEditWidget::onFetchMsgCode);
}

// Passing false also takes one second off m_remaining, so call it once per second shown: the first
// call after a reset turns 60 into 59 and shows "(59)".
void LoginVerifyEditWidget::setVerifyBtnEnabledForRemaining(bool enabled)
{
    m_sideBtn->setEnabled(enabled);
    if (enabled) {
        m_sideBtn->setText(LS::text("IDS_FETCH_MSG_CODE"));
        return;
    }
    --m_remaining;
    m_sideBtn->setText(LS::text("IDS_REFETCH") + QLatin1Char('(') + QString::number(m_remaining) +
                       QLatin1Char(')'));
}

void LoginVerifyEditWidget::setVerifyEnabled(bool enabled)
{
    // A running countdown wins over the caller, so typing in the account field cannot enable the
    // button early.
    m_sideBtn->setEnabled(enabled && !isCounting());
}

QTimer *LoginVerifyEditWidget::getTimer()
{
    // Created on first use; until then isCounting() sees a null timer and answers false.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(1000);
        connect(m_timer, &QTimer::timeout, this, &LoginVerifyEditWidget::onTimeout);
    }
    return m_timer;
}

void LoginVerifyEditWidget::startTimer()
{
    setVerifyBtnEnabledForRemaining(false);
    getTimer()->start();
}

void LoginVerifyEditWidget::stopTimer()
{
    m_remaining = kCountdownSecs;
    setVerifyBtnEnabledForRemaining(true);
    getTimer()->stop();
}

void LoginVerifyEditWidget::onTimeout()
{
    // The click shows 59 and the 59th tick shows 0; the 60th tick finds 0 and enables the button
    // again.
    if (m_remaining > 0) {
        setVerifyBtnEnabledForRemaining(false);
        return;
    }
    m_remaining = kCountdownSecs;
    getTimer()->stop();
    setVerifyBtnEnabledForRemaining(true);
}

void LoginVerifyEditWidget::onFetchMsgCode()
{
    emit fetchMsgCode();
}

bool LoginVerifyEditWidget::isCounting() const
{
    return m_timer && m_timer->isActive();
}

} // namespace LS
