#pragma once

#include "ClassroomWindow/ClassMode.h"

#include <QFrame>

namespace LS {

class CanvasView;

// The frame that hosts the classroom canvas: it keeps the canvas at the 16:9 shape of
// the standard coordinate space, centred where the column of bars at its right leaves
// room, and tells the coordinate helpers its size.
class CanvasBGView : public QFrame
{
    Q_OBJECT
public:
    CanvasBGView(ClassMode mode, QWidget *parent);
    ~CanvasBGView() override;

    CanvasView *GetCanvasView() const { return m_canvasView; }
    void OnEnterFullScreen();
    void OnLeaveFullScreen();

signals:
    void signal_canvasPosChanged(QRect rect);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setBackground();
    void layoutCanvas();

    CanvasView *m_canvasView = nullptr;
};

} // namespace LS
