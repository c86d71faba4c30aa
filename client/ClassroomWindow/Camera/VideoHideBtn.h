#pragma once

#include <QFrame>

class QPushButton;

namespace LS {

// The small button of the screen-share window that hides and shows the lent camera strip.
class VideoHideBtn : public QFrame
{
    Q_OBJECT

public:
    explicit VideoHideBtn(QWidget *parent = nullptr);

signals:
    void signal_hideClicked(bool is_hide);

private:
    QPushButton *m_hideButton;
    QPushButton *m_showButton;
};

} // namespace LS
