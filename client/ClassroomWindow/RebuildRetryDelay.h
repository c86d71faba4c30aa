#pragma once

#include <QtGlobal>

namespace LS {

// The pause before the rebuild asks the room service again: it doubles from one second
// to half a minute, so a service that is down is not asked in a tight loop.
class RebuildRetryDelay
{
public:
    static constexpr int kFirstMs = 1000;
    static constexpr int kLongestMs = 30000;

    int next()
    {
        const int delay = m_next;
        m_next = qMin(m_next * 2, kLongestMs);
        return delay;
    }
    void reset() { m_next = kFirstMs; }

private:
    int m_next = kFirstMs;
};

} // namespace LS
