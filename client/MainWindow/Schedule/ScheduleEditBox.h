#pragma once

#include "Common/CustomEditBox.h"

class QLineEdit;
class QPushButton;

namespace LS {

// The schedule page's code box: plain key strokes only, and a confirm button in
// place of the clear button, usable while the box holds text.
class ScheduleEditBox : public CustomEditBox
{
    Q_OBJECT
public:
    explicit ScheduleEditBox(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *confirmButton() const { return m_confirmBtn; }

signals:
    void ok();

public slots:
    void slotTextChanged(QString txt);

private:
    QLineEdit *m_lineEdit = nullptr;
    QPushButton *m_confirmBtn = nullptr;
};

} // namespace LS
