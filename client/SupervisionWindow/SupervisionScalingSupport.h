#pragma once

#include <QPoint>
#include <QSize>

namespace LS {

// The supervision grid's geometry, derived from the primary screen: columns, rows, the
// page size and the window size. Process-wide; each new window computes it again.
class SupervisionScalingSupport
{
public:
    static int caculatePageSize();
    // The same rules for a given available screen area.
    static int caculatePageSize(const QSize &available);
    static int pageSize();
    static void limitPageSizeToMax();
    static QSize windowSize() { return m_windowSize; }
    static int pageColumns() { return m_pageCol; }
    static int pageRows() { return m_pageRow; }
    static int listViewPaddingLeft() { return m_paddingLeft; }
    static int listViewPaddingTop() { return m_paddingTop; }
    static int listViewWidth();
    static int listViewHeight();
    static QPoint centerToScreen();
    static QPoint centerToScreen(const QSize &available);

private:
    static int m_paddingLeft;
    static int m_paddingTop;
    static int m_maxPageSize;
    static int m_pageCol;
    static int m_pageRow;
    static QSize m_windowSize;
};

} // namespace LS
