#pragma once

#include "ClassroomWindow/Board/BoardLayerObject.h"

#include <QPixmap>

namespace LS {

// The pointer picture that follows a remote participant's pointer tool.
class BoardMouseIndicator : public BoardLayerObject
{
    Q_OBJECT
public:
    explicit BoardMouseIndicator(BoardLayer *layer);

    QRectF rect() const override;
    void draw(QPainter *painter) override;

private:
    QPixmap m_pixmap;
};

} // namespace LS
