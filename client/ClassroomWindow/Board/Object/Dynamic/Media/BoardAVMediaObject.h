#pragma once

#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaObject.h"

namespace LS {

// An audio card or a video icon: as large as its widget, moved but never resized.
class BoardAVMediaObject : public BoardMediaObject
{
    Q_OBJECT
public:
    BoardAVMediaObject(bool squeezable, BoardMediaWidget *widget, BoardMultimediaLayer *layer);

    unsigned short getMediaId() const override;
    QRectF rect() const override;
    void draw(QPainter *painter) override;
    BoardBoundingBox *createBoundingBox() override;
};

} // namespace LS
