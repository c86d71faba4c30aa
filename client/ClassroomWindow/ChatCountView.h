#pragma once

#include <QWidget>

namespace LS {

// A red badge with the number of chat lines that arrived while the chat was out of
// sight; nothing while the count is 0, "99" for 99 and more.
class ChatCountView : public QWidget
{
    Q_OBJECT
public:
    explicit ChatCountView(QWidget *parent = nullptr);

    int count() const { return m_count; }
    void clearCount();
    void increaseCount();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};

} // namespace LS
