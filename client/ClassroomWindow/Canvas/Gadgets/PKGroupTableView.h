#pragma once

#include "PKUserInfo.h"

#include <QTableView>
#include <QVector>

namespace LS {

class PKGroupTableModel;
class PKGroupTableSortFilter;

// The drop-down list of one contest team's members with their praise counts.
class PKGroupTableView : public QTableView
{
    Q_OBJECT
public:
    explicit PKGroupTableView(QWidget *parent = nullptr);
    ~PKGroupTableView() override;

    void appendRows(const QVector<PKUserInfo> &infos);
    void updateRow(const PKUserInfo &info);
    PKGroupTableModel *groupModel() const { return m_model; }

private slots:
    void onModelReset();
    void onDataChanged();

private:
    PKGroupTableModel *m_model;
    PKGroupTableSortFilter *m_proxy;
};

} // namespace LS
