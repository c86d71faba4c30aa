/*
 * Builds a row of checkable buttons from a table and reports their clicks by id through
 * buttonClicked. The bar listens to its own signal as well: a chat click clears the unread badge,
 * and a hand-up click locks that button until a timer releases it. Pressed states and the unread
 * count are otherwise set from outside.
 */
#include "ClassroomWindow/MainBottombarView.h"

#include "Base/Locale.h"
#include "Common/Zone/RoomUser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVector>

namespace LS {

namespace {

struct ButtonRow
{
    int id;
    QString objectName;
    QString tooltip;
};

// Built on the first bar, with the texts of the locale loaded by then.
const QVector<ButtonRow> &buttonRows()
{
    // Built once and then shared, so a locale loaded later does not change the tooltips.
    static const QVector<ButtonRow> rows = [] {
        const Locale *locale = Locale::GetInstance();
        return QVector<ButtonRow>{
            {MainBottombarView::HandUpButton, QStringLiteral("BottomHandUpButton"),
             locale->GetStringFromID(QStringLiteral("IDS_HANDUP"))},
            {MainBottombarView::ChatRoomButton, QStringLiteral("BottomChatRoomButton"),
             locale->GetStringFromID(QStringLiteral("IDS_CHAT"))},
            {MainBottombarView::UserListButton, QStringLiteral("BottomUserListButton"),
             locale->GetStringFromID(QStringLiteral("IDS_USER_LIST"))},
        };
    }();
    return rows;
}

const int kHandUpLockMs = 5000;
const int kBadgeHeight = 20;

} // namespace

MainBottombarView::MainBottombarView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("MainBottombarView"));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(13);
    layout->setContentsMargins(16, 4, 16, 4);

    for (const ButtonRow &row : buttonRows()) {
        auto *button = new QPushButton(this);
        button->setCheckable(true);
        button->setToolTip(row.tooltip);
        button->setObjectName(row.objectName);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(44, 44);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        const int id = row.id;
        connect(button, &QPushButton::clicked, this, [this, id] { emit buttonClicked(id); });
        layout->addWidget(button);
        // The later lookups by id go through this hash, which yields null for an unknown id.
        m_buttons.insert(id, button);
    }
    m_handUpButton = m_buttons.value(HandUpButton);
    m_chatButton = m_buttons.value(ChatRoomButton);
    m_userListButton = m_buttons.value(UserListButton);

    // As a child of the chat button, the badge moves and disappears with it, and its position is
    // relative to that button.
    m_badge = new QLabel(m_chatButton);
    m_badge->setObjectName(QStringLiteral("ChatCountLabel"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->hide();

    m_handUpTimer.setInterval(kHandUpLockMs);
    m_handUpTimer.setSingleShot(true);
    // Ends the lock by both releasing and enabling the button, undoing what onButtonClicked() set.
    connect(&m_handUpTimer, &QTimer::timeout, this, [this] {
        m_handUpButton->setChecked(false);
        m_handUpButton->setEnabled(true);
    });

    // Made before the owner connects, so the bar has locked the hand-up button and
    // emptied the badge by the time the owner acts.
    connect(this, &MainBottombarView::buttonClicked, this, &MainBottombarView::onButtonClicked);
}

void MainBottombarView::setIdentity(int role)
{
    m_handUpButton->setVisible(IsStudent(role));
}

// setChecked() does not emit clicked, so the owner can mirror a panel's state here without getting
// buttonClicked back. Unknown ids are ignored.
void MainBottombarView::setButtonPressed(int id, bool pressed)
{
    if (QPushButton *button = m_buttons.value(id))
        button->setChecked(pressed);
}

void MainBottombarView::increaseChatCount()
{
    ++m_unreadCount;
    // One digit fits a 20 px badge; from 10 on it is 28 px wide.
    const int width = m_unreadCount <= 9 ? 20 : 28;
    m_badge->setFixedSize(width, kBadgeHeight);
    // Keeps the badge at the right edge as it widens: on the 44 px button x is 24 for one digit
    // and 16 for more.
    m_badge->move(m_chatButton->width() - width, 0);
    m_badge->setText(QString::number(m_unreadCount));
    m_badge->show();
}

void MainBottombarView::clearChatCount()
{
    m_unreadCount = 0;
    m_badge->hide();
    m_badge->setText(QStringLiteral("0"));
}

QPoint MainBottombarView::mapButtonPosition(int id, QWidget *widget) const
{
    QPushButton *button = m_buttons.value(id);
    if (!button)
        return QPoint(0, 0);
    QWidget *target = widget ? widget : button->window();
    // mapTo() is valid only for an ancestor of the button. Any other widget, such as one in
    // another window, is reached through global coordinates.
    if (target->isAncestorOf(button))
        return button->mapTo(target, QPoint(0, 0));
    return target->mapFromGlobal(button->mapToGlobal(QPoint(0, 0)));
}

void MainBottombarView::onButtonClicked(int id)
{
    switch (id) {
    case ChatRoomButton:
        clearChatCount();
        break;
    case HandUpButton:
        // A lock already running is not extended, so it ends five seconds after the click that
        // began it.
        if (m_handUpTimer.isActive())
            break;
        m_handUpTimer.start();
        // A click toggles a checkable button, so one that was already checked would now be off;
        // this keeps it pressed for the whole lock.
        m_handUpButton->setChecked(true);
        m_handUpButton->setEnabled(false);
        break;
    // The user list needs nothing from the bar itself; its owner gets the same signal.
    default:
        break;
    }
}

} // namespace LS
