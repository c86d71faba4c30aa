#include "BoardCWView.h"

#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Sync/CWStateSyncCmd.h"

namespace LS {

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
}

PlainBoardView *BoardCWView::GetPlainBoard() const
{
    return qobject_cast<PlainBoardView *>(m_boardView);
}

void BoardCWView::Sync()
{
    MainViewSyncCommand cmd;
    cmd.cw_id = GetId();
    cmd.cw_zorder = GetZOrder();
    if (PlainBoardView *board = GetPlainBoard())
        cmd.pos = TransformYToStandard(board->getBoardPosition());
    WriteState(cmd);
}

void BoardCWView::HandleSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    m_applying = true;
    const auto *position = dynamic_cast<const MainViewSyncCommand *>(cmd.get());
    PlainBoardView *board = GetPlainBoard();
    if (position && board)
        board->setBoardPosition(TransformYFromStandard(position->pos));
    m_applying = false;
    CoursewareBaseWidget::HandleSyncCmd(cmd);
}

void BoardCWView::HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    HandleSyncCmd(cmd);
    CoursewareBaseWidget::HandleInitSyncCmd(cmd);
}

void BoardCWView::onMainBoardPositionChanged(int)
{
    // A new size moves the slider to keep the same place in view; every client does that
    // for itself.
    if (!m_applying && m_info.operable && !m_boardView->isResizing())
        Sync();
}

} // namespace LS
