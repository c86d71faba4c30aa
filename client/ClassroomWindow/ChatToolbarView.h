#pragma once

#include <QHash>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QPushButton;
QT_END_NAMESPACE

namespace LS {

// The chat's tool row: the emotion button and, for staff, the room-wide ban at the right
// end. It only reports clicks.
class ChatToolbarView : public QWidget
{
    Q_OBJECT
public:
    enum ChatToolButtonId {
        EmotionButton = 1,
    };

    explicit ChatToolbarView(QWidget *parent = nullptr);

    // Staff get the ban button; it stays once made.
    void setIdentity(bool staff);
    // Disables or enables the tool buttons; the ban button is left alone.
    void setProhibit(bool prohibit);
    // The room-wide ban as the ban button shows it.
    void setGlobalProhibit(bool prohibit);
    // Drops the emotion button's hover look when the picker takes the mouse.
    void reset();

    QPushButton *toolButton(int id) const { return m_buttons.value(id); }
    QPushButton *prohibitButton() const { return m_prohibitButton; }

signals:
    void toolButtonClicked(int id);
    // True when chat is to be banned for the whole room.
    void prohibitButtonClicked(bool prohibit);

private:
    QHBoxLayout *m_layout = nullptr;
    QHash<int, QPushButton *> m_buttons;
    QPushButton *m_prohibitButton = nullptr;
};

} // namespace LS
