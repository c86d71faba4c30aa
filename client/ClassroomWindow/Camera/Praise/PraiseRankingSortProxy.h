#pragma once

#include <QSortFilterProxyModel>

namespace LS {

// Orders the ranking by praise count; rows with equal counts by uid, so that sorted in
// descending order they run by ascending uid.
class PraiseRankingSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PraiseRankingSortProxy(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace LS
