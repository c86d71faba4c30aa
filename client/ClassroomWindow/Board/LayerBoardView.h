#pragma once

#include "ClassroomWindow/Board/BoardView.h"

namespace LS {

// A transparent board of equal pages the size of the view, laid over slide-deck and web
// courseware and turned one page at a time. While no tool is chosen, clicks pass through
// to the courseware below.
class LayerBoardView : public BoardView
{
    Q_OBJECT
public:
    explicit LayerBoardView(QWidget *parent);

    // Lays out n pages and reports the board ready; n <= 0 changes nothing.
    void setPages(int n);
    void setPage(int p);
    int page() const { return m_page; }
    int pages() const { return m_pages; }
    int getLayerHeight() const { return m_pages * m_pageHeight; }
    int getLayerPosition() const { return getVerticalScrollBarPosition(); }
    void setLayerPosition(int position) { setVerticalScrollBarPosition(position); }
    // A companion widget the owner keeps with the board; the board does not use it.
    void setProxyWidget(QWidget *widget) { m_proxyWidget = widget; }
    QWidget *getProxyWidget() const { return m_proxyWidget; }

    bool isReady() const override;
    QPointF convertOffsetToPosition(const BoardOffset &offset) const override;
    BoardOffset convertPositionToOffset(const QPointF &position, int page) const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_page = 0;
    int m_pages = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    QWidget *m_proxyWidget = nullptr;
};

} // namespace LS
