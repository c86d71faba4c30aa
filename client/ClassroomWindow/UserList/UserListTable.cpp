/*
 * This table joins the model, the delegate and the pointer. A mouse move sets the cursor here and
 * then goes through the base class to the delegate, whose mouseLeaveIndex signal comes back to
 * repaint cells. A click is passed to the model only if operations are enabled and the cell is
 * clickable. SetModel has to run before cells can act, and SetOperationEnabled has to switch the
 * mouse handling on.
 */
#include "UserListTable.h"

#include "UserListItemDelegate.h"
#include "UserListItemModel.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace LS {

namespace {

constexpr int kHeaderHeight = 35;
constexpr int kRowHeight = 42;
constexpr int kNameColumnWidth = 130;

} // namespace

UserListTable::UserListTable(QWidget *parent)
    : QTableView(parent), m_delegate(new UserListItemDelegate(this))
{
    setObjectName(QStringLiteral("UserListViewTable"));
    QHeaderView *header = horizontalHeader();
    header->setObjectName(QStringLiteral("UserListTableHeader"));
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setFixedHeight(kHeaderHeight);
    header->setHighlightSections(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setShowGrid(false);
    // Turning selection off does not stop the clicked signal, which is what the cells act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(m_delegate);

    connect(this, &QTableView::clicked, this, &UserListTable::OnItemClicked);
    connect(m_delegate, &UserListItemDelegate::mouseLeaveIndex, this,
            &UserListTable::onMouseLeaveIndex);
}

void UserListTable::SetModel(UserListItemModel *model)
{
    m_model = model;
    // The model goes in before the column settings below, because the header has no sections to
    // address until a model supplies them.
    setModel(model);
    m_delegate->SetTableModel(model);
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // The name column leaves the stretching and the others share what remains: in a viewport 630
    // pixels wide, five columns get (630 - 130) / 5 = 100 each.
    header->setSectionResizeMode(UserListItemModel::NameColumn, QHeaderView::Fixed);
    setColumnWidth(UserListItemModel::NameColumn, kNameColumnWidth);
}

void UserListTable::SetOperationEnabled(bool enabled)
{
    m_operationEnabled = enabled;
    // Without tracking, Qt reports moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(enabled);
}

void UserListTable::OnItemClicked(QModelIndex index)
{
    if (m_operationEnabled && m_model && m_model->IsItemClickable(index))
        m_model->OnItemClicked(index);
}

// A changed row arrives as one range; the base class would repaint the whole viewport for
// it, so each cell goes on its own and only the row is painted again.
void UserListTable::dataChanged(const QModelIndex &topLeft,
                                const QModelIndex &bottomRight,
                                const QVector<int> &roles)
{
    if (!topLeft.isValid() || topLeft.row() != bottomRight.row() ||
        topLeft.parent() != bottomRight.parent()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // A change of row 4 over columns 0 to 5 becomes six calls, each with the same cell as both
    // corners.
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        const QModelIndex cell = topLeft.sibling(topLeft.row(), column);
        QTableView::dataChanged(cell, cell, roles);
    }
}

void UserListTable::SetViewportCursor(Qt::CursorShape shape)
{
    // The viewport lies over the table and receives the pointer, so the cursor is set there, and
    // only when the shape differs, as this runs on each move.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void UserListTable::ClearHover()
{
    // The old cell is read before the delegate forgets it; otherwise nothing would tell which cell
    // to repaint.
    const QModelIndex old = m_delegate->hoverIndex();
    m_delegate->setInvaildHoverIndex();
    if (old.isValid())
        update(old);
}

void UserListTable::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_operationEnabled)
        return;
    const QModelIndex index = indexAt(event->localPos().toPoint());
    // The base class does not call the delegate for a point outside the cells, so the hover has to
    // be cleared here.
    if (!index.isValid()) {
        SetViewportCursor(Qt::ArrowCursor);
        ClearHover();
    } else if (m_model && m_model->IsItemClickable(index)) {
        SetViewportCursor(Qt::PointingHandCursor);
    } else {
        SetViewportCursor(Qt::ArrowCursor);
    }
    // The base handler passes the move to the delegate's editorEvent; without this call the
    // delegate would not see it.
    QTableView::mouseMoveEvent(event);
}

void UserListTable::leaveEvent(QEvent *event)
{
    ClearHover();
    QTableView::leaveEvent(event);
}

void UserListTable::onMouseLeaveIndex(QModelIndex index, QModelIndex old)
{
    if (index.isValid())
        update(index);
    if (old.isValid())
        update(old);
}

} // namespace LS
