#include "PKGroupTableSortFilter.h"

#include "PKGroupTableModel.h"

namespace LS {
namespace {

// A rank (smaller first), then a weight (larger first); rows that answer neither keep the
// order they were added in.
constexpr int RankRole = Qt::UserRole + 2;
constexpr int WeightRole = Qt::UserRole + 1;

} // namespace

PKGroupTableSortFilter::PKGroupTableSortFilter(QObject *parent) : QSortFilterProxyModel(parent) {}

PKGroupTableSortFilter::~PKGroupTableSortFilter() = default;

bool PKGroupTableSortFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *model = sourceModel();
    if (!model)
        return true;
    return model->index(sourceRow, 0, sourceParent).data(PKGroupTableModel::InRoomRole).toBool();
}

bool PKGroupTableSortFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const qlonglong leftRank = left.data(RankRole).toLongLong();
    const qlonglong rightRank = right.data(RankRole).toLongLong();
    if (leftRank != rightRank)
        return leftRank < rightRank;
    return left.data(WeightRole).toLongLong() > right.data(WeightRole).toLongLong();
}

} // namespace LS
