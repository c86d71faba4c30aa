#pragma once

#include "Common/MovableFramelessDlg.h"

namespace LS {

// A frameless dialog clipped to a rectangle with rounded corners.
class RoundCornerDlg : public MovableFramelessDlg
{
public:
    explicit RoundCornerDlg(QWidget *parent = nullptr);

    void SetRadius(int radius);
    void RoundCorner();
    void setFixedSize(int w, int h);
    void setFixedSize(const QSize &size);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_radius = 4;
};

} // namespace LS
