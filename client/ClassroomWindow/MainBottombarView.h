#pragma once

#include <QFrame>
#include <QHash>
#include <QPoint>
#include <QTimer>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace LS {

// The buttons in the canvas's bottom-right corner: raise hand, chat and user list.
// The bar only reports clicks; its owner opens and closes the panels.
class MainBottombarView : public QFrame
{
    Q_OBJECT

public:
    enum BottomButtonId {
        HandUpButton = 1,
        ChatRoomButton = 2,
        UserListButton = 3,
    };

    explicit MainBottombarView(QWidget *parent = nullptr);

    // Only students (role 6) can raise a hand.
    void setIdentity(int role);
    void setButtonPressed(int id, bool pressed);
    void increaseChatCount();
    void clearChatCount();
    // Top-left corner of a button in `widget` (the button's window when null);
    // (0, 0) for an id without a button.
    QPoint mapButtonPosition(int id, QWidget *widget = nullptr) const;

signals:
    void buttonClicked(int id);

private slots:
    void onButtonClicked(int id);

private:
    QTimer m_handUpTimer;
    int m_unreadCount = 0;
    QLabel *m_badge = nullptr;
    QPushButton *m_handUpButton = nullptr;
    QPushButton *m_chatButton = nullptr;
    QPushButton *m_userListButton = nullptr;
    QHash<int, QPushButton *> m_buttons;
};

} // namespace LS
