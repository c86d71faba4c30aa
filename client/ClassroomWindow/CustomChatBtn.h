#pragma once

#include <QFrame>

namespace LS {

// The chat button of the screen-share window, with an unread badge.
class CustomChatBtn : public QFrame
{
    Q_OBJECT
public:
    explicit CustomChatBtn(QWidget *parent = nullptr);

    void increaseCount();

signals:
    void signal_clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace LS
