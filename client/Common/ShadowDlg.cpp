/*
 * Puts a white panel inside a frameless dialog and raises the dialog above other windows while the
 * classroom window it belongs to is full screen. The constructor lays out the content frame, then
 * subscribes to the classroom's full-screen signals. Layout margins and the painted rectangle both
 * use m_shadowWidth, so content and background stay aligned.
 */
#include "ShadowDlg.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/ShadowView.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace LS {

ShadowDlg::ShadowDlg(QWidget *parent) : MovableFramelessDlg(parent)
{
    if (parent)
        setWindowFlags(windowFlags() | Qt::Tool);
    m_topPadding += m_shadowWidth;
    m_contentFrame = new QFrame(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_shadowWidth, m_shadowWidth, m_shadowWidth, m_shadowWidth);
    layout->addWidget(m_contentFrame);
    adjustClassroomWindowParent(parent);
}

void ShadowDlg::adjustClassroomWindowParent(QWidget *parent)
{
    if (!parent)
        return;
    // The parent may be nested at any depth, so its top-level window is tested; for another kind
    // of window nothing is connected.
    auto *classroom = qobject_cast<ClassroomWindow *>(parent->window());
    if (!classroom)
        return;
    connect(classroom, &ClassroomWindow::signal_enterFullScreen, this,
            [this] { SetStaysOnTop(true); });
    connect(classroom, &ClassroomWindow::signal_restoreNormalWindow, this,
            [this] { SetStaysOnTop(false); });
}

void ShadowDlg::SetStaysOnTop(bool onTop)
{
    // Changing a window flag hides the window, so a visible dialog is shown again.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show();
}

void ShadowDlg::DrawShadow(QPainter &painter)
{
    ShadowView::DrawShadowImages(painter, size(), m_shadowWidth, true);
}

void ShadowDlg::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class paints, since a widget takes
        // only one active painter at a time.
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 255));
        painter.drawRect(QRect(QPoint(m_shadowWidth, m_shadowWidth),
                               QPoint(width() - 1 - m_shadowWidth, height() - 1 - m_shadowWidth)));
    }
    MovableFramelessDlg::paintEvent(event);
}

} // namespace LS
