#include "CanvasView.h"

namespace LS {

CanvasView::CanvasView(QWidget *parent) : QFrame(parent) {}

CanvasView::~CanvasView() = default;

void CanvasView::uploadSnapshot(int pictureId, int boardId, const QString &localPath)
{
    // The upload table of the canvas comes with the canvas's courseware handling.
    Q_UNUSED(pictureId)
    Q_UNUSED(boardId)
    Q_UNUSED(localPath)
}

} // namespace LS
