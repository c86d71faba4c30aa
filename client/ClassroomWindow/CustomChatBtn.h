#pragma once

#include <QFrame>

QT_BEGIN_NAMESPACE
class QPushButton;
QT_END_NAMESPACE

namespace LS {

class ChatCountView;

// The chat button of the screen-share window, with the unread badge in its top-right
// corner. Every click clears the badge.
class CustomChatBtn : public QFrame
{
    Q_OBJECT
public:
    explicit CustomChatBtn(QWidget *parent = nullptr);

    void increaseCount();
    ChatCountView *countView() const { return m_countView; }
    QPushButton *button() const { return m_button; }

signals:
    void signal_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFrame *m_backView = nullptr;
    QPushButton *m_button = nullptr;
    ChatCountView *m_countView = nullptr;
};

} // namespace LS
