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
    connect(m_canvasView, &CanvasView::sideControlsChanged, this, &CanvasBGView::layoutCanvas);
}

// The canvas outlives this frame's own part of the destruction and reports its controls
// hiding meanwhile: it must not lay out a frame that is no longer one.
CanvasBGView::~CanvasBGView()
{
    disconnect(m_canvasView, nullptr, this, nullptr);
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
    layoutCanvas();
}

void CanvasBGView::layoutCanvas()
{
    // The bars' places follow the frame's height even where the canvas keeps its size.
    m_canvasView->UpdateToolbarStateByState();
    const int frameWidth = width();
    const int frameHeight = height();
    // The toolbar, the contest button and the bottom bar stand at the frame's right edge;
    // over the canvas they would cover the courseware's own controls.
    const int available = qMax(0, frameWidth - m_canvasView->sideControlsWidth());
    int width = available;
    int height = available * kStandardHeight / kStandardWidth;
    if (frameHeight < height) {
        height = frameHeight;
        width = frameHeight * kStandardWidth / kStandardHeight;
    }
    const QRect canvas(qMin((frameWidth - width) / 2, available - width),
                       (frameHeight - height) / 2, width, height);
    SetLocalViewSize(width, height);
    m_canvasView->setGeometry(canvas);
    emit signal_canvasPosChanged(canvas);
}

} // namespace LS
