/*
 * Compares ranking rows through the model's count and uid roles, not their displayed text.
 */
#include "PraiseRankingSortProxy.h"

#include "PraiseRankingTableModel.h"

namespace LS {

PraiseRankingSortProxy::PraiseRankingSortProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

bool PraiseRankingSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!sourceModel())
        return true;
    const int leftCount = left.data(PraiseRankingTableModel::CountRole).toInt();
    const int rightCount = right.data(PraiseRankingTableModel::CountRole).toInt();
    if (leftCount != rightCount)
        return leftCount < rightCount;
    // At equal counts uid 9 is "less" than uid 7, because 9 > 7, so a descending sort puts 7
    // first.
    return left.data(PraiseRankingTableModel::UidRole).toUInt() >
           right.data(PraiseRankingTableModel::UidRole).toUInt();
}

} // namespace LS
