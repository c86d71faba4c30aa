/*
 * Gives audio cards and video icons their geometry: the object is as large as its control widget,
 * paints nothing itself and gets a static bounding box.
 */
#include "BoardAVMediaObject.h"

#include "ClassroomWindow/Board/BoardStaticBoundingBox.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaWidget.h"

namespace LS {

BoardAVMediaObject::BoardAVMediaObject(bool squeezable,
                                       BoardMediaWidget *widget,
                                       BoardMultimediaLayer *layer)
    : BoardMediaObject(squeezable, widget, layer)
{
    // Once the object is complete and placed.
    QMetaObject::invokeMethod(this, "buildBoundingBox", Qt::QueuedConnection);
}

unsigned short BoardAVMediaObject::getMediaId() const
{
    return getObjectId();
}

QRectF BoardAVMediaObject::rect() const
{
    // An object without a widget has an empty rectangle.
    return getWidget() ? getWidget()->boundingRect() : QRectF();
}

void BoardAVMediaObject::draw(QPainter *) {}

BoardBoundingBox *BoardAVMediaObject::createBoundingBox()
{
    // An existing box is handed back, so a repeated call makes no second one.
    if (BoardBoundingBox *box = getBoundingBox())
        return box;
    return new BoardStaticBoundingBox(this);
}

} // namespace LS
