#pragma once

#include "Common/CustomLineEdit.h"

namespace LS {

// The line edit of the login pages: Return or Enter asks to log in.
class LoginEdit : public CustomLineEdit
{
    Q_OBJECT
public:
    explicit LoginEdit(QWidget *parent = nullptr);

signals:
    void enterKeyPress();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace LS
