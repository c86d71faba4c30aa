#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QPushButton;
QT_END_NAMESPACE

namespace LS {

class ChatCountView;

// A free-standing chat icon with the unread badge; a click clears the badge.
class ChatIcon : public QWidget
{
    Q_OBJECT
public:
    explicit ChatIcon(QWidget *parent = nullptr);

    void increaseCount();
    void clearCount();
    QPushButton *getIcon() const { return m_icon; }
    ChatCountView *countView() const { return m_countView; }

signals:
    void clicked();

public slots:
    void onIconClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPushButton *m_icon = nullptr;
    ChatCountView *m_countView = nullptr;
};

} // namespace LS
