#include "ChatDisplayView.h"

namespace LS {

ChatDisplayView::ChatDisplayView(QWidget *parent)
    : QmlWidget(QStringLiteral("ChatView/ChatDisplayView/ChatDisplayView.qml"), parent)
{
}

} // namespace LS
