/*
 * Works out how many tiles fit the screen and how large the window must be to hold them.
 * caculatePageSize() writes the columns, rows and window size into static fields, and the other
 * functions read them back, so it has to run before the window is sized or centred; pageSize()
 * runs it itself when the grid is still empty.
 */
#include "SupervisionScalingSupport.h"

#include "SupervisionListView.h"
#include "SupervisionPageManager.h"
#include "SupervisionWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace LS {
namespace {

QSize availableScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

int tileWidth()
{
    return SupervisionListView::itemSize().width() + SupervisionListView::itemSpacing();
}

int tileHeight()
{
    return SupervisionListView::itemSize().height() + SupervisionListView::itemSpacing();
}

// Title bar, the space below it, the list's top padding and the trailing spacing.
int chromeHeight()
{
    return SupervisionWindow::windowTitleBarHeight() + SupervisionWindow::windowTopSpacing() +
           SupervisionScalingSupport::listViewPaddingTop() + SupervisionListView::itemSpacing();
}

} // namespace

int SupervisionScalingSupport::m_paddingLeft = 16;
int SupervisionScalingSupport::m_paddingTop = 8;
int SupervisionScalingSupport::m_maxPageSize = 99;
// Zero columns or rows mean that the grid has not been computed, or that no tile fits.
int SupervisionScalingSupport::m_pageCol = 0;
int SupervisionScalingSupport::m_pageRow = 0;
QSize SupervisionScalingSupport::m_windowSize(0, 0);

int SupervisionScalingSupport::caculatePageSize()
{
    return caculatePageSize(availableScreenSize());
}

int SupervisionScalingSupport::caculatePageSize(const QSize &available)
{
    const int spacing = SupervisionListView::itemSpacing();
    // Each column takes 164 pixels, tile and gap, besides one extra gap: 1920 wide gives (1920 -
    // 4) / 164 = 11.
    m_pageCol = std::max(0, (available.width() - spacing) / tileWidth());
    m_pageRow = std::max(0, (available.height() - chromeHeight()) / tileHeight());
    // For 11 columns this is 11 * 164 + 4 + 32 + 1 = 1841.
    const int width = m_pageCol * tileWidth() + spacing + 2 * m_paddingLeft + 1;
    const int height =
        std::min(available.height(), chromeHeight() + m_pageRow * tileHeight() + 2 * m_paddingTop);
    m_windowSize = QSize(width, height);
    // For example, 15 columns by 8 rows would be 120 tiles and is replaced by the fixed grid.
    if (m_pageCol * m_pageRow > m_maxPageSize) {
        limitPageSizeToMax();
        return m_maxPageSize;
    }
    return m_pageCol * m_pageRow;
}

int SupervisionScalingSupport::pageSize()
{
    int size = m_pageCol * m_pageRow;
    if (size <= 0)
        size = caculatePageSize();
    // A 5 by 4 grid has 20 tiles, yet a page still holds 24.
    return std::max(size, SupervisionPageManager::miniSize());
}

void SupervisionScalingSupport::limitPageSizeToMax()
{
    // 11 * 9 is m_maxPageSize, so these numbers and the window size have to change together.
    m_pageCol = 11;
    m_pageRow = 9;
    m_windowSize = QSize(1841, 1224);
}

int SupervisionScalingSupport::listViewWidth()
{
    return m_pageCol * tileWidth() + SupervisionListView::itemSpacing();
}

int SupervisionScalingSupport::listViewHeight()
{
    return m_pageRow * tileHeight() + SupervisionListView::itemSpacing();
}

QPoint SupervisionScalingSupport::centerToScreen()
{
    return centerToScreen(availableScreenSize());
}

QPoint SupervisionScalingSupport::centerToScreen(const QSize &available)
{
    const int x = std::max(0, available.width() / 2 - m_windowSize.width() / 2);
    int y = std::max(0, available.height() / 2 - m_windowSize.height() / 2);
    // A window as tall as the screen sits its shadow above the top edge.
    if (y == 0)
        y = -5;
    return QPoint(x, y);
}

} // namespace LS
