#pragma once

#include "Common/ShadowDlg.h"

namespace LS {

// The classroom's roster window.
class UserListView : public ShadowDlg
{
    Q_OBJECT

public:
    explicit UserListView(QWidget *parent = nullptr);
};

} // namespace LS
