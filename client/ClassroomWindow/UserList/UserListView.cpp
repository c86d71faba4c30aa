#include "UserListView.h"

namespace LS {

UserListView::UserListView(QWidget *parent) : ShadowDlg(parent) {}

} // namespace LS
