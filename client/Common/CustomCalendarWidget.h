#pragma once

#include <QCalendarWidget>

namespace LS {

// A pop-up calendar that starts at today and reports double clicks and focus.
class CustomCalendarWidget : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit CustomCalendarWidget(QWidget *parent = nullptr);

signals:
    void signal_mouseDoubleClickEvent();
    void signal_focusInEvent();
    void signal_focusOutEvent();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace LS
