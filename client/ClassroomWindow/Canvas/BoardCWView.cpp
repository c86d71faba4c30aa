#include "BoardCWView.h"

#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Sync/CWStateSyncCmd.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScopedValueRollback>

namespace LS {
namespace {

// Delivers the resize that Qt keeps for a hidden widget until it is shown.
void sendPendingResize(QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resize(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &resize);
}

} // namespace

BoardCWView::BoardCWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
    auto *board = new PlainBoardView(this);
    m_boardView = board;
    board->setId(static_cast<short>(GetId()));
    SetContentWidget(board);
    board->setAllOperable(m_info.operable);
    board->setPenOperable(m_info.pen_operable);
    connect(board, &PlainBoardView::boardPositionChanged, this,
            &BoardCWView::onMainBoardPositionChanged);
    connect(board, &BoardView::laidOut, this, &BoardCWView::showPlace);
    connect(board, &BoardView::ready, this, &CoursewareBaseWidget::processPendingBoardCommands);
}

PlainBoardView *BoardCWView::GetPlainBoard() const
{
    return qobject_cast<PlainBoardView *>(m_boardView);
}

void BoardCWView::adjust(QSize size)
{
    CoursewareBaseWidget::adjust(size);
    if (isVisible() || !parentWidget() || !parentWidget()->isVisible() || !m_boardView)
        return;
    m_boardView->setGeometry(QRect(QPoint(0, 0), size));
    // The view lays its viewport out at its own resize, and itself out at the viewport's.
    sendPendingResize(m_boardView);
    sendPendingResize(m_boardView->viewport());
}

void BoardCWView::Sync()
{
    MainViewSyncCommand cmd;
    cmd.cw_id = GetId();
    cmd.cw_zorder = GetZOrder();
    // Not read back from the board: one resized while hidden shows the place at its old size
    // until it is shown again.
    cmd.pos = m_place;
    WriteState(cmd);
}

void BoardCWView::HandleSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    if (const auto *position = dynamic_cast<const MainViewSyncCommand *>(cmd.get())) {
        m_place = position->pos;
        showPlace();
    }
    CoursewareBaseWidget::HandleSyncCmd(cmd);
}

void BoardCWView::HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    HandleSyncCmd(cmd);
    CoursewareBaseWidget::HandleInitSyncCmd(cmd);
}

void BoardCWView::showPlace()
{
    PlainBoardView *board = GetPlainBoard();
    if (!board)
        return;
    const QScopedValueRollback<bool> applying(m_applying, true);
    board->setBoardPosition(TransformYFromStandard(m_place));
}

void BoardCWView::onMainBoardPositionChanged(int position)
{
    // A new size moves the slider to keep the same place in view; every client does that
    // for itself, and the place stays the room's.
    if (m_applying || m_boardView->isResizing())
        return;
    m_place = TransformYToStandard(position);
    if (m_info.operable)
        Sync();
}

} // namespace LS
