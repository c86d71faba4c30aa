#pragma once

#include <QtGlobal>

namespace LS {

// Keys of the room's key-value store are 32-bit; the top byte names the space. Every value
// is the JSON text of one sync command, except the packed member packages of a group contest.
namespace SyncKeySpace {

constexpr quint32 CoursewareState = 0x00000000;      // + courseware id: type 5, cw_cmd_type 2 to 6
constexpr quint32 CoursewareDesc = 0x01000000;       // + courseware id: type 4
constexpr quint32 CoursewareTotalState = 0x02000000; // type 6
constexpr quint32 CameraSeats = 0x05000000;          // type 9
constexpr quint32 RotateStage = 0x06000000;          // type 10
constexpr quint32 PraiseRanking = 0x07000000;        // type 11
constexpr quint32 AnswerSheetUser = 0x08000000;      // + the student's sheet page: type 40
constexpr quint32 AnswerSheetBoard = 0x080003E8;     // type 41
constexpr quint32 AnswerSheetAction = 0x080003E9;    // type 42
constexpr quint32 PKMeta = 0x09000000;               // type 44
constexpr quint32 PKMemberPackage = 0x0A000000;      // + package number: packed, not JSON
constexpr quint32 BoardObject = 0x64000000;          // + 16-bit object id: type 5, cw_cmd_type 1
constexpr quint32 PPTH5Trigger = 0x65000000;         // type 31

constexpr quint32 SpaceMask = 0xFF000000;

constexpr quint32 SpaceOf(quint32 key)
{
    return key & SpaceMask;
}

constexpr quint32 CoursewareStateKey(qint32 cwId)
{
    return CoursewareState + quint32(cwId);
}

constexpr quint32 CoursewareDescKey(qint32 cwId)
{
    return CoursewareDesc + quint32(cwId);
}

// Keyed by the sheet page given to the student, not by the student's uid.
constexpr quint32 AnswerSheetUserKey(qint32 page)
{
    return AnswerSheetUser + quint32(page);
}

constexpr quint32 PKMemberPackageKey(qint32 packageNumber)
{
    return PKMemberPackage + quint32(packageNumber);
}

// Object ids are 16-bit; a negative id must not borrow from the space byte.
constexpr quint32 BoardObjectKey(qint16 objectId)
{
    return BoardObject | quint16(objectId);
}

} // namespace SyncKeySpace
} // namespace LS
