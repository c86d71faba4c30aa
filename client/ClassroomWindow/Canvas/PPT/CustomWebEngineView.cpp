/*
 * Ties the loading mark to the load progress of the page: 1 to 99 shows it, 0 and 100 hide it
 * after a short delay. The mark is created on first need and then reused. A right click and the
 * end of the renderer process leave as plain signals for the owner to act on.
 */
#include "CustomWebEngineView.h"

#include "CommonLoadingView.h"
#include "CustomWebEnginePage.h"

#include <QContextMenuEvent>

namespace LS {
namespace {
constexpr int kLoadingHideDelayMs = 200;
}

CustomWebEngineView::CustomWebEngineView(QWidget *parent) : QWebEngineView(parent)
{
    setAcceptDrops(false);
    setPage(new CustomWebEnginePage(this));
    connect(this, &QWebEngineView::loadProgress, this, &CustomWebEngineView::onLoadProgressChanged);
    connect(this, &QWebEngineView::renderProcessTerminated, this,
            [this] { emit signal_webProcessTerminated(); });
}

void CustomWebEngineView::showLoadingView()
{
    if (!m_loadingView)
        m_loadingView = new CommonLoadingView(this);
    // Centred on each call, since the view may have been resized; 25 is half of the mark's 50.
    m_loadingView->move(width() / 2 - 25, height() / 2 - 25);
    m_loadingView->show();
    m_loadingView->raise();
}

void CustomWebEngineView::onLoadFinished()
{
    hideLoadingView();
}

void CustomWebEngineView::onLoadProgressChanged(int progress)
{
    if (progress > 0 && progress < 100)
        showLoadingView();
    else
        hideLoadingView();
}

void CustomWebEngineView::hideLoadingView()
{
    if (m_loadingView)
        m_loadingView->hide(kLoadingHideDelayMs);
}

void CustomWebEngineView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    emit signal_contexMenuEvent();
}

} // namespace LS
