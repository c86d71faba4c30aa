/*
 * Creates and destroys the page of the slide window. switchIn() builds the page, starts its load
 * and arms m_syncing; a short delay after the player's loading end, syncOnSwitchIn() goes to the
 * last known position and disarms it. While switched out, the window ignores the player's init
 * message and any moves.
 */
#include "PPTWebEngineSwitcher.h"

#include "PPTWebEngineView.h"

#include <QDebug>
#include <QTimer>

namespace LS {
namespace {
constexpr int kResyncDelayMs = 300;
}

PPTWebEngineSwitcher::PPTWebEngineSwitcher(PPTWebEngineView *window)
    : QObject(window), m_window(window)
{
}

void PPTWebEngineSwitcher::switchOut()
{
    qDebug() << "PPTWebEngineSwitcher::switchOut";
    m_switchedOut = true;
    m_window->destroyWebView();
}

void PPTWebEngineSwitcher::switchIn()
{
    if (m_window->webView())
        return;
    m_switchedOut = false;
    m_window->createWebView();
    m_window->startupWebView();
    m_window->UpdateWebViewState();
    m_syncing = true;
    if (!m_loadingEnd)
        m_loadingEnd = connect(m_window, &PPTWebEngineView::signal_pptLoadingEnd, this,
                               &PPTWebEngineSwitcher::onLoadFinished);
}

void PPTWebEngineSwitcher::onLoadFinished()
{
    QTimer::singleShot(kResyncDelayMs, this, [this] {
        if (m_syncing)
            syncOnSwitchIn();
    });
}

void PPTWebEngineSwitcher::syncOnSwitchIn()
{
    const PPTSyncCommand last = m_window->syncInfo().lastSyncCmd();
    // Where every player starts: wait for a later loading end with a position to go to.
    if (last.slide == 1 && last.step == 0)
        return;
    qDebug() << "PPTWebEngineSwitcher LoadingEnd";
    if (PPTSyncInfo::isKnown(last)) {
        qInfo() << "PPTWebEngineSwitcher::syncOnSwitchIn"
                << "slide" << last.slide << "step" << last.step;
        // Unlike a recovery this asks for a sync, which the window carries out only if the local
        // user may operate the deck.
        m_window->runGotoCommand(last.slide, last.step, true);
    }
    m_syncing = false;
    disconnect(m_loadingEnd);
    m_loadingEnd = {};
}

} // namespace LS
