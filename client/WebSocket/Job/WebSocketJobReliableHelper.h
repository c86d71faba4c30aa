#pragma once

#include <set>

namespace LS {

class WebSocketJob;

// Acknowledges reliable jobs and drops those already seen or older than the
// channel's start id.
class WebSocketJobReliableHelper
{
public:
    static WebSocketJobReliableHelper *getInstacne();

    void doJobReliable(WebSocketJob *job);
    void doAck(const WebSocketJob *job);
    void resetStartSeqId(unsigned int value);

private:
    WebSocketJobReliableHelper() = default;

    static const int kMaxRemembered = 1023;
    // Ordered, so the oldest (lowest) sequence id is the one forgotten first.
    std::set<unsigned int> m_seen[4];
};

} // namespace LS
