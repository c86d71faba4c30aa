#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"

namespace LS {

// The layer of the board's audio and video objects; it plays their media.
class BoardMultimediaLayer : public BoardLayer
{
    Q_OBJECT
public:
    explicit BoardMultimediaLayer(BoardScene *scene);

    // Re-applies the play state once the board is the active one.
    void activate();
};

} // namespace LS
