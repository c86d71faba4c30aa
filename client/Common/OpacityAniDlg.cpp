/*
 * Fades a dialog through one opacity effect that both animations drive. The show animation ends
 * with showAniFinished, and the hide animation runs inside closeEvent. The getters make each one
 * at first use and keep it, so later fades restart the same object.
 */
#include "OpacityAniDlg.h"

#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace LS {
namespace {

const int kFadeMs = 50;
const qreal kFaintOpacity = 0.1;

} // namespace

OpacityAniDlg::OpacityAniDlg(QWidget *parent) : ShadowDlg(parent)
{
    m_opacityEffect = new QGraphicsOpacityEffect(this);
    m_opacityEffect->setOpacity(1.0);
    setGraphicsEffect(m_opacityEffect);
}

QPropertyAnimation *OpacityAniDlg::createOpacityAni(qreal from, qreal to)
{
    auto *ani = new QPropertyAnimation(m_opacityEffect, "opacity", this);
    ani->setStartValue(from);
    ani->setEndValue(to);
    ani->setDuration(kFadeMs);
    return ani;
}

QPropertyAnimation *OpacityAniDlg::createShowOpacityAni()
{
    auto *ani = createOpacityAni(kFaintOpacity, 1.0);
    connect(ani, &QPropertyAnimation::finished, this, &OpacityAniDlg::showAniFinished);
    return ani;
}

QPropertyAnimation *OpacityAniDlg::createHideOpacityAni()
{
    return createOpacityAni(1.0, kFaintOpacity);
}

QPropertyAnimation *OpacityAniDlg::getShowOpacityAni()
{
    if (!m_showAni)
        m_showAni = createShowOpacityAni();
    return m_showAni;
}

QPropertyAnimation *OpacityAniDlg::getHideOpacityAni()
{
    if (!m_hideAni)
        m_hideAni = createHideOpacityAni();
    return m_hideAni;
}

void OpacityAniDlg::startShowAni()
{
    getShowOpacityAni()->start();
}

void OpacityAniDlg::showEvent(QShowEvent *event)
{
    if (!m_autoShow)
        return;
    startShowAni();
    ShadowDlg::showEvent(event);
}

// Holds the close back in a local event loop until the fade of about 50 ms is over, so close()
// returns only after it. Other events are still handled meanwhile. The effect is left at 0.1,
// which is where the next show animation starts.
void OpacityAniDlg::closeEvent(QCloseEvent *event)
{
    QPropertyAnimation *ani = getHideOpacityAni();
    QEventLoop loop;
    connect(ani, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
    ani->start();
    loop.exec();
    ShadowDlg::closeEvent(event);
}

} // namespace LS
