#pragma once

#include <QModelIndex>
#include <QTableView>

namespace LS {

class UserListItemDelegate;
class UserListItemModel;

// The user list's table. While operations are enabled it follows the pointer, shows a
// pointing hand over the cells that act, and passes their clicks to the model.
class UserListTable : public QTableView
{
    Q_OBJECT

public:
    explicit UserListTable(QWidget *parent = nullptr);

    void SetModel(UserListItemModel *model);
    void SetOperationEnabled(bool enabled);

protected:
    void dataChanged(const QModelIndex &topLeft,
                     const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void OnItemClicked(QModelIndex index);
    void onMouseLeaveIndex(QModelIndex index, QModelIndex old);

private:
    void SetViewportCursor(Qt::CursorShape shape);
    void ClearHover();

    bool m_operationEnabled = false;
    UserListItemModel *m_model = nullptr;
    UserListItemDelegate *m_delegate = nullptr;
};

} // namespace LS
