#pragma once

#include <QPushButton>

namespace LS {

// A checkable button whose owner may take over the check state.
class CustomCheckableBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit CustomCheckableBtn(QWidget *parent = nullptr);

    void SetAutoCheck(bool autoCheck) { m_autoCheck = autoCheck; }

protected:
    void nextCheckState() override;

private:
    bool m_autoCheck = true;
};

} // namespace LS
