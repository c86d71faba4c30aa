/*
 * Makes an audio object from a squeezable media object, a new audio card and a soft shadow.
 */
#include "BoardAudioMediaObject.h"

#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAudioMediaWidget.h"

namespace LS {

BoardAudioMediaObject::BoardAudioMediaObject(BoardMultimediaLayer *layer)
    : BoardAVMediaObject(true, new BoardAudioMediaWidget(nullptr), layer)
{
    setupDropShadow(0, 3, 16, QColor(0x00, 0x00, 0x00, 0x2B));
}

} // namespace LS
