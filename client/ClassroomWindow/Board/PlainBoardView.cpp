/*
 * Keeps the vertical scroll position and the page number on the bar in step. A page picked on the
 * bar becomes a scroll target, and a move of the scroll bar is sent out as boardPositionChanged,
 * which this view also receives and turns back into a page number. The resize handler lays out the
 * pages, and the offset conversions depend on the page height it leaves behind.
 */
#include "PlainBoardView.h"

#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include <QLabel>
#include <QScrollBar>

namespace LS {
namespace {

const int kToolbarBottomMargin = 11;

} // namespace

PlainBoardView::PlainBoardView(QWidget *parent)
    : BoardView(false, QColor(QStringLiteral("#F6F7F8")), parent)
{
    m_pageToolbar = new PageToolbarView(this);
    setPageDetail(kPages, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageToolbar->setTotalPage(kPages);
    m_pageToolbar->setCurrentPage(1);
    if (!ZoneFrameWrapper::GetInstance()->IsSelfTeacher()) {
        m_boardIcon = new QLabel(this);
        m_boardIcon->move(6, 6);
        m_boardIcon->setFixedSize(60, 26);
        m_boardIcon->setObjectName(QStringLiteral("BoardIcon"));
    }
    connect(this, &PlainBoardView::boardPositionChanged, this,
            &PlainBoardView::onBoardPositionChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PlainBoardView::boardPositionChanged);
    connect(m_pageToolbar, &PageToolbarView::currentPageChanged, this,
            &PlainBoardView::onCurrentPageChanged);
}

void PlainBoardView::setAllOperable(bool operable)
{
    BoardView::setAllOperable(operable);
    // The badge is created only when the local user is not the teacher, so the pointer can be null
    // here.
    if (m_boardIcon)
        m_boardIcon->setVisible(!operable);
    m_pageToolbar->setVisible(operable);
}

QPointF PlainBoardView::convertOffsetToPosition(const BoardOffset &offset) const
{
    return pagedOffsetToPosition(offset, m_pageHeight);
}

BoardOffset PlainBoardView::convertPositionToOffset(const QPointF &position, int page) const
{
    return pagedPositionToOffset(position, page, m_pageHeight);
}

void PlainBoardView::resizeEvent(QResizeEvent *event)
{
    // Taken before resizePages changes the page height, so that ready() goes out only on the step
    // from unready to ready and not on later resizes.
    const bool wasReady = isReady();
    resizePages(event, kPages, m_pageWidth, m_pageHeight);
    m_pageToolbar->move((width() - m_pageToolbar->width()) / 2,
                        height() - m_pageToolbar->height() - kToolbarBottomMargin);
    if (!wasReady && isReady())
        emit ready();
}

void PlainBoardView::onCurrentPageChanged(int page)
{
    // Pages count from 1: with a page height of 600, page 3 starts at 1200.
    const int target = m_pageHeight * (page - 1);
    if (target != getVerticalScrollBarPosition())
        setVerticalScrollBarPosition(target);
}

void PlainBoardView::onBoardPositionChanged(int position)
{
    // Before the first layout the pages have no height and no page is known.
    if (m_pageHeight <= 0)
        return;
    // Whole-number division names the page at the top edge: with a height of 600, position 1199
    // gives page 2 and 1200 gives page 3.
    m_pageToolbar->setCurrentPage(position / m_pageHeight + 1);
}

} // namespace LS
