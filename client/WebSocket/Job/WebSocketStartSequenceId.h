#pragma once

#include "WebSocket/WebSocketDefine.h"

namespace LS {

// First sequence id still expected per channel (0 to 3); all 1 at start.
class WebSocketStartSequenceId
{
public:
    static void setStartId(WebSocketChannel channel, unsigned int id);
    static unsigned int startId(WebSocketChannel channel);
    static void resetAll();

private:
    static unsigned int channelStartIds[4];
};

} // namespace LS
