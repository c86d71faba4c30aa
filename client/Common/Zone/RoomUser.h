#pragma once

#include <QFlags>
#include <QtGlobal>

namespace LS {

// A participant's role in the room, as the real-time library reports it. A role not named
// here is valid too: it is "any other role", which most views treat like a student.
enum class RoomRole : qint32 {
    Observer = 3,
    Student = 6,
    Teacher = 9,
    Staff = 12, // the assistant
};

constexpr qint32 RoleValue(RoomRole role)
{
    return static_cast<qint32>(role);
}

constexpr bool IsObserver(qint32 role)
{
    return role == RoleValue(RoomRole::Observer);
}

constexpr bool IsStudent(qint32 role)
{
    return role == RoleValue(RoomRole::Student);
}

constexpr bool IsTeacher(qint32 role)
{
    return role == RoleValue(RoomRole::Teacher);
}

constexpr bool IsStaff(qint32 role)
{
    return role == RoleValue(RoomRole::Staff);
}

// The bits of a participant's state word.
enum class UserStateBit : quint32 {
    Mic = 0x01,    // microphone open
    Stage = 0x02,  // on stage
    Chat = 0x04,   // may send chat messages
    Kicked = 0x08, // kicked out of the room
    Board = 0x10,  // may write on the board
    Head = 0x20,   // seat shown on the canvas
    Pen = 0x40,    // may use the pen
};
Q_DECLARE_FLAGS(UserStateBits, UserStateBit)

// Whether the state word has the bit, or any one of several bits.
constexpr bool HasStateBit(quint32 state, UserStateBits bits)
{
    return (state & quint32(bits)) != 0;
}

} // namespace LS

Q_DECLARE_OPERATORS_FOR_FLAGS(LS::UserStateBits)
