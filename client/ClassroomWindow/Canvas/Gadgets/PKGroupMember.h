#pragma once

#include <QHash>

namespace LS {

// The group contest's team of every contestant, for the whole process. Seats read it
// when they are shown, so a seat made after the teams were formed shows its team too.
// Used on the GUI thread only.
class PKGroupMember
{
public:
    static PKGroupMember *get();

    // Records the team of uid and shows it on the user's seat.
    void addMember(uint uid, int team);
    // Forgets every team and takes the team marks off every seat.
    void clear();
    // The team of uid, -1 when it has none.
    int groupToMemberUid(uint uid) const;

private:
    PKGroupMember() = default;

    QHash<uint, int> m_teams;
};

} // namespace LS
