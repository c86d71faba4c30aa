/*
 * Centres the mark once, at construction, and hides it through one single-shot timer that the view
 * owns.
 */
#include "CommonLoadingView.h"

#include <QTimer>

namespace LS {

CommonLoadingView::CommonLoadingView(QWidget *parent)
    : LottieView(QStringLiteral(":/Lottie/web_loading.json"), AutoPlay, parent)
{
    setFixedSize(50, 50);
    if (parent)
        move(parent->width() / 2 - 25, parent->height() / 2 - 25);
}

void CommonLoadingView::hide(int delay)
{
    if (isHidden())
        return;
    if (!m_hideTimer) {
        m_hideTimer = new QTimer(this);
        m_hideTimer->setSingleShot(true);
        connect(m_hideTimer, &QTimer::timeout, this, [this] { LottieView::hide(); });
    }
    // Starting a running timer again restarts its delay, so the last call decides the moment.
    m_hideTimer->start(delay);
}

} // namespace LS
