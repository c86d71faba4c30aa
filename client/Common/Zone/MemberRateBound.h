#pragma once

#include <QtGlobal>

#include <cstdint>
#include <unordered_map>

namespace LS {

// How fast each member's records of one kind are taken, decided as they arrive: a member over
// the rate has its excess refused, with one log line, and nobody else's records are touched.
// Only the records' arrival counts, never how busy the client is, so the same records are
// refused whether it applies them at once or later. Not thread-safe: its owner locks.
class MemberRateBound
{
public:
    // `what` names the records in the log; a member may send `perSecond` of them for as long
    // as it likes and `burst` at once.
    MemberRateBound(const char *what, int perSecond, int burst);

    // Whether a record of `uid` that arrives at `nowMs` (a steady clock) is taken.
    bool admits(uint32_t uid, qint64 nowMs);
    void clear() { m_members.clear(); }
    int perSecond() const { return m_perSecond; }
    int burst() const { return m_burst; }

private:
    struct Member
    {
        double allowance = 0;
        qint64 at = 0;
        bool refusing = false;
    };

    const char *m_what;
    const int m_perSecond;
    const int m_burst;
    std::unordered_map<uint32_t, Member> m_members;
};

} // namespace LS
