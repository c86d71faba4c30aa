#pragma once

#include "Common/MovableFramelessDlg.h"

class QFrame;
class QPainter;

namespace LS {

// A frameless dialog with a white content frame. With a parent it is a tool
// window over that parent, and over a full-screen classroom it stays on top.
class ShadowDlg : public MovableFramelessDlg
{
public:
    explicit ShadowDlg(QWidget *parent = nullptr);

    int shadowWidth() const { return m_shadowWidth; }
    void adjustClassroomWindowParent(QWidget *parent);
    void DrawShadow(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;

    // Subclasses build their content inside this frame.
    QFrame *m_contentFrame = nullptr;

private:
    void SetStaysOnTop(bool onTop);

    int m_shadowWidth = 0;
};

} // namespace LS
