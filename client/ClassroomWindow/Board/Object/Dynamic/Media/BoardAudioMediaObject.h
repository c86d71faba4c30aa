#pragma once

#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAVMediaObject.h"

namespace LS {

// A board audio: a player card.
class BoardAudioMediaObject : public BoardAVMediaObject
{
    Q_OBJECT
public:
    explicit BoardAudioMediaObject(BoardMultimediaLayer *layer);
};

} // namespace LS
