#include "CanvasView.h"

namespace LS {

CanvasView::CanvasView(QWidget *parent) : QFrame(parent) {}

CanvasView::~CanvasView() = default;

} // namespace LS
