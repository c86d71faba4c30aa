#pragma once

#include "Common/ShadowDlg.h"

namespace LS {

class PraiseRankingTableView;

// The praise ranking window. Only the teacher can close it; it is hidden and shown
// again rather than made anew.
class PraiseRankingWidget : public ShadowDlg
{
    Q_OBJECT

public:
    explicit PraiseRankingWidget(QWidget *parent = nullptr);

    PraiseRankingTableView *tableView() const { return m_tableView; }

private:
    PraiseRankingTableView *m_tableView;
};

} // namespace LS
