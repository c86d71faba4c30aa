#include "MemberRateBound.h"

#include <QtDebug>

#include <algorithm>

namespace LS {

namespace {

// Members whose allowance is whole again are forgotten once the table is this large.
constexpr size_t kForgetAbove = 1024;

} // namespace

MemberRateBound::MemberRateBound(const char *what, int perSecond, int burst)
    : m_what(what), m_perSecond(perSecond), m_burst(burst)
{
}

bool MemberRateBound::admits(uint32_t uid, qint64 nowMs)
{
    if (m_members.size() > kForgetAbove) {
        for (auto it = m_members.begin(); it != m_members.end();) {
            const double regained = double(nowMs - it->second.at) * m_perSecond / 1000.0;
            if (it->second.allowance + regained >= m_burst)
                it = m_members.erase(it);
            else
                ++it;
        }
    }
    const auto placed = m_members.emplace(uid, Member{double(m_burst), nowMs, false});
    Member &member = placed.first->second;
    member.allowance = std::min(double(m_burst), member.allowance + double(nowMs - member.at) *
                                                                        m_perSecond / 1000.0);
    member.at = nowMs;
    // A member that was quiet long enough to have its whole allowance again starts anew.
    if (member.allowance >= m_burst)
        member.refusing = false;
    if (member.allowance >= 1) {
        member.allowance -= 1;
        return true;
    }
    if (!member.refusing) {
        member.refusing = true;
        qWarning().nospace() << m_what << " of member " << uid << " beyond " << m_perSecond
                             << " a second refused";
    }
    return false;
}

} // namespace LS
