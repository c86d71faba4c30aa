#pragma once

#include <QMap>

namespace LS {

class WebSocketJob;

// Puts channel-3 jobs back in sequence: later ones wait until the gap closes.
class WebSocketJobSequenceHelper
{
public:
    static WebSocketJobSequenceHelper *getInstance();
    ~WebSocketJobSequenceHelper();

    // True when the job was parked (the helper then owns it).
    bool doSequence(WebSocketJob *job);
    // Dispatches parked jobs while the next one is the expected id.
    void releaseParked();
    void resetStartSeqId(unsigned int value);
    unsigned int expectId() const { return m_expectId; }

private:
    WebSocketJobSequenceHelper() = default;

    unsigned int m_expectId = 1;
    QMap<unsigned int, WebSocketJob *> m_parked;
};

} // namespace LS
