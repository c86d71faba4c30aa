#include "DraggableWidget.h"

#include "CustomAroundShadowEffect.h"

#include <QApplication>
#include <QDesktopWidget>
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
    m_closeBtn->move(width() - 25, 10);
    m_closeBtn->show();
    MoveableWidget::showEvent(event);
    CenterToParent();
}

// Centres on the parent's top-level window, kept on that window's screen; the same
// placement as the frameless dialogs.
void DraggableWidget::CenterToParent()
{
    QWidget *parent = parentWidget();
    QWidget *top = parent ? parent->window() : nullptr;
    if (!top)
        return;

    int x = top->x() + (top->width() - width()) / 2;
    int y = top->y() + (top->height() - height()) / 2;
    const QRect avail = QApplication::desktop()->availableGeometry(top);
    x = qMax(x, avail.left());
    if (x + width() > avail.right())
        x = avail.right() - width();
    y = qMax(y, avail.top());
    if (y + height() > avail.bottom())
        y = avail.bottom() - height();
    move(x, y);
}

} // namespace LS
