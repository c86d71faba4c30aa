/*
 * Combines a button with an unread badge and merges clicks on the button and beside it into one
 * clicked() signal, which also clears the badge.
 */
#include "ChatIcon.h"

#include "ChatCountView.h"

#include "Base/Locale.h"

#include <QPushButton>

namespace LS {

ChatIcon::ChatIcon(QWidget *parent) : QWidget(parent)
{
    setFixedSize(50, 50);
    setCursor(Qt::PointingHandCursor);
    setToolTip(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CHAT")));
    m_icon = new QPushButton(this);
    m_icon->setObjectName(QStringLiteral("ChatIcon"));
    m_icon->setGeometry(0, 10, 40, 40);
    m_countView = new ChatCountView(this);
    // The 26-pixel badge reaches 5 pixels past the button at the top and on the right.
    m_countView->move(19, 5);

    connect(m_icon, &QPushButton::clicked, this, &ChatIcon::clicked);
    // Connected in the constructor, so the count is already 0 when slots connected later by an
    // owner run.
    connect(this, &ChatIcon::clicked, this, &ChatIcon::onIconClicked);
}

void ChatIcon::increaseCount()
{
    m_countView->increaseCount();
}

void ChatIcon::clearCount()
{
    m_countView->clearCount();
}

void ChatIcon::onIconClicked()
{
    clearCount();
}

// Takes releases outside the button, for example on the overhanging part of the badge, which lets
// the mouse through.
void ChatIcon::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit clicked();
}

} // namespace LS
