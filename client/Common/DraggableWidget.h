#pragma once

#include "MoveableWidget.h"

class QPushButton;

namespace LS {

// A shadowed panel with a close button that is dragged by its title strip.
class DraggableWidget : public MoveableWidget
{
public:
    explicit DraggableWidget(QWidget *parent = nullptr);

    void setTitleDraggableHeight(int height) { m_titleDragHeight = height; }
    void CenterToParent();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool isMoveable(const QPoint &localPos) override;

private:
    int m_titleDragHeight = 36;
    QPushButton *m_closeBtn;
};

} // namespace LS
