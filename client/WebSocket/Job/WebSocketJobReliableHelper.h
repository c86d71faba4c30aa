#pragma once

#include <QSet>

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
    QSet<unsigned int> m_seen[4];
};

} // namespace LS
