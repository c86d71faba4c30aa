/*
 * Builds a panel with its own shadow and close button, lets the base class drag it by the title
 * strip, and centres it each time it is shown. The drag flag m_dragging belongs to the base class;
 * it is cleared here on release and when the pointer leaves.
 */
#include "DraggableWidget.h"

#include "CustomAroundShadowEffect.h"
#include "WindowPlacement.h"

#include <QPushButton>

namespace LS {

DraggableWidget::DraggableWidget(QWidget *parent)
    : MoveableWidget(parent), m_closeBtn(new QPushButton(this))
{
    m_closeBtn->setObjectName(QStringLiteral("CommonWndCloseBtn"));
    m_closeBtn->setCursor(Qt::PointingHandCursor);
    m_closeBtn->setFocusPolicy(Qt::NoFocus);
    m_closeBtn->setFixedSize(12, 12);
    connect(m_closeBtn, &QPushButton::clicked, this, &QWidget::close);
    setObjectName(QStringLiteral("DraggableWidget"));

    auto shadow = new CustomAroundShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setDistance(0.5);
    shadow->setColor(QColor(72, 72, 72, 255));
    setGraphicsEffect(shadow);
}

bool DraggableWidget::isMoveable(const QPoint &localPos)
{
    // A strip height of 0 turns dragging off. With the default 36, y = 36 still belongs to the
    // strip and y = 37 does not.
    return m_titleDragHeight > 0 && localPos.y() <= m_titleDragHeight;
}

// The panel only moves: it reports no end of drag.
void DraggableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void DraggableWidget::leaveEvent(QEvent *event)
{
    m_dragging = false;
    QWidget::leaveEvent(event);
}

void DraggableWidget::showEvent(QShowEvent *event)
{
    m_closeBtn->raise();
    // On a panel 300 wide the 12 pixel button starts at x = 275, which leaves 13 pixels to its
    // right.
    m_closeBtn->move(width() - 25, 10);
    m_closeBtn->show();
    MoveableWidget::showEvent(event);
    CenterToParent();
}

// The same placement as the frameless dialogs.
void DraggableWidget::CenterToParent()
{
    centerOnParentWindow(this);
}

} // namespace LS
