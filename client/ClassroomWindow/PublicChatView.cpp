#include "PublicChatView.h"

namespace LS {

PublicChatView::PublicChatView(QWidget *parent) : QFrame(parent) {}

} // namespace LS
