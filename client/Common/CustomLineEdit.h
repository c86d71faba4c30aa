#pragma once

#include <QLineEdit>

namespace LS {

// A line edit that reports focus changes and clicks, draws no focus ring, and
// can keep input methods off (for fields that take only plain characters).
class CustomLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomLineEdit(QWidget *parent = nullptr);
    CustomLineEdit(bool imeDisabled, QWidget *parent = nullptr);

    void Init();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void signal_focusInEvent();
    void signal_focusOutEvent();
    void signal_mouseReleaseEvent();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_imeDisabled = false;
};

} // namespace LS
