#pragma once

#include <QFrame>

namespace LS {

// The classroom canvas: the shared work area of a class, on which the courseware windows,
// seats and floating classroom widgets are placed.
class CanvasView : public QFrame
{
    Q_OBJECT
public:
    explicit CanvasView(QWidget *parent = nullptr);
    ~CanvasView() override;

    // A picture that a board made locally (a video's snapshot) and that is to be uploaded
    // for the other participants.
    void uploadSnapshot(int pictureId, int boardId, const QString &localPath);
};

} // namespace LS
