#include "BoardMultimediaLayer.h"

namespace LS {

BoardMultimediaLayer::BoardMultimediaLayer(BoardScene *scene) : BoardLayer(true, scene) {}

void BoardMultimediaLayer::activate() {}

} // namespace LS
