#pragma once

#include <QSortFilterProxyModel>

namespace LS {

// Shows the members of a team who are in the room.
class PKGroupTableSortFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit PKGroupTableSortFilter(QObject *parent = nullptr);
    ~PKGroupTableSortFilter() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace LS
