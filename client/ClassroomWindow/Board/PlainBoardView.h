#pragma once

#include "ClassroomWindow/Board/BoardView.h"

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace LS {

class PageToolbarView;

// The whiteboard's board: a tall sheet of 50 pages, each as tall as the view, with its
// own page bar. Students who may not write see a board badge instead of the bar.
class PlainBoardView : public BoardView
{
    Q_OBJECT
public:
    explicit PlainBoardView(QWidget *parent);

    int getPageWidth() const { return m_pageWidth; }
    int getPageHeight() const { return m_pageHeight; }
    int getBoardHeight() const { return kPages * m_pageHeight; }
    // The vertical scroll position, which the whiteboard keeps alike for everybody.
    int getBoardPosition() const { return getVerticalScrollBarPosition(); }
    void setBoardPosition(int position) { setVerticalScrollBarPosition(position); }
    PageToolbarView *getPageToolbar() const { return m_pageToolbar; }

    void setAllOperable(bool operable) override;
    // Once laid out: before, its pages have no height and its layers no scale, so nothing
    // placed on it would keep its place.
    bool isReady() const override { return m_pageHeight > 0; }
    QPointF convertOffsetToPosition(const BoardOffset &offset) const override;
    BoardOffset convertPositionToOffset(const QPointF &position, int page) const override;

    static const int kPages = 50;

signals:
    void boardPositionChanged(int position);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onCurrentPageChanged(int page);
    void onBoardPositionChanged(int position);

private:
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    QLabel *m_boardIcon = nullptr;
    PageToolbarView *m_pageToolbar = nullptr;
};

} // namespace LS
