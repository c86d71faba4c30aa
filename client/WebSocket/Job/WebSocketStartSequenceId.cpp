/*
 * Keeps the lowest acceptable sequence id of each channel in one static table. The login response
 * moves these ids and the reliable helper compares incoming jobs with them; no lock guards the
 * table.
 */
#include "WebSocketStartSequenceId.h"

namespace LS {

unsigned int WebSocketStartSequenceId::channelStartIds[4] = {1, 1, 1, 1};

namespace {

// Callers cast plain ints to the enum, so the value is checked before it becomes an index.
bool validChannel(WebSocketChannel channel)
{
    return channel >= WS_Channel_None && channel <= WS_Channel_Sequence;
}

} // namespace

void WebSocketStartSequenceId::setStartId(WebSocketChannel channel, unsigned int id)
{
    if (validChannel(channel))
        channelStartIds[channel] = id;
}

unsigned int WebSocketStartSequenceId::startId(WebSocketChannel channel)
{
    return validChannel(channel) ? channelStartIds[channel] : 1;
}

void WebSocketStartSequenceId::resetAll()
{
    for (unsigned int &id : channelStartIds)
        id = 1;
}

} // namespace LS
