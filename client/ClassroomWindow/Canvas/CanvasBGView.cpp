#include "CanvasBGView.h"

#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"

#include <QResizeEvent>

namespace LS {

namespace {

const QColor kBackground(0xEF, 0xF0, 0xF4);
constexpr int kStandardWidth = 19200;
constexpr int kStandardHeight = 10800;

} // namespace

CanvasBGView::CanvasBGView(ClassMode mode, QWidget *parent)
    : QFrame(parent), m_canvasView(new CanvasView(mode, this))
{
    setObjectName(QStringLiteral("CavasBGView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    setBackground();
}

void CanvasBGView::OnEnterFullScreen()
{
    setBackground();
}

void CanvasBGView::OnLeaveFullScreen()
{
    setBackground();
}

void CanvasBGView::setBackground()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Window, kBackground);
    setPalette(palette);
}

void CanvasBGView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int frameWidth = event->size().width();
    const int frameHeight = event->size().height();
    int width = frameWidth;
    int height = frameWidth * kStandardHeight / kStandardWidth;
    if (frameHeight < height) {
        height = frameHeight;
        width = frameHeight * kStandardWidth / kStandardHeight;
    }
    SetLocalViewSize(width, height);
    m_canvasView->resize(width, height);
    m_canvasView->move((frameWidth - width) / 2, (frameHeight - height) / 2);
    emit signal_canvasPosChanged(m_canvasView->geometry());
}

} // namespace LS
