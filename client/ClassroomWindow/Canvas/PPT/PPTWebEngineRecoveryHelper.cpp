/*
 * Restores the slide page in steps that wait for each other: the end of the renderer process
 * starts a reload, the player's loading end starts a short timer, and the timer runs sync(), which
 * goes to the last known position. m_recovering spans the whole sequence, and the loading end
 * stays connected just for that time.
 */
#include "PPTWebEngineRecoveryHelper.h"

#include "CustomWebEngineView.h"
#include "PPTWebEngineView.h"

#include <QDebug>
#include <QTimer>

namespace LS {
namespace {
constexpr int kResyncDelayMs = 300;
}

PPTWebEngineRecoveryHelper::PPTWebEngineRecoveryHelper(PPTWebEngineView *window)
    : QObject(window), m_window(window)
{
}

void PPTWebEngineRecoveryHelper::connectWebView(CustomWebEngineView *view)
{
    connect(view, &CustomWebEngineView::signal_webProcessTerminated, this,
            &PPTWebEngineRecoveryHelper::startRecovery);
}

void PPTWebEngineRecoveryHelper::startRecovery()
{
    m_recovering = true;
    // Posted to the event loop, so that the reload runs after the view's signal has been handled.
    QTimer::singleShot(0, this, [this] {
        if (m_window->webView())
            m_window->webView()->reload();
    });
    if (!m_loadingEnd)
        m_loadingEnd = connect(m_window, &PPTWebEngineView::signal_pptLoadingEnd, this,
                               &PPTWebEngineRecoveryHelper::onPPTReloadFinished);
}

void PPTWebEngineRecoveryHelper::onPPTReloadFinished()
{
    QTimer::singleShot(kResyncDelayMs, this, &PPTWebEngineRecoveryHelper::sync);
}

void PPTWebEngineRecoveryHelper::sync()
{
    if (!m_recovering)
        return;
    const PPTSyncCommand last = m_window->syncInfo().lastSyncCmd();
    if (PPTSyncInfo::isKnown(last)) {
        m_window->runGotoCommand(last.slide, last.step, false);
        qInfo().nospace() << "web engine restored from terminated current slide: " << last.slide
                          << " current step: " << last.step;
    }
    disconnect(m_loadingEnd);
    m_loadingEnd = {};
    m_recovering = false;
}

} // namespace LS
