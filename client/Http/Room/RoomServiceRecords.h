#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

namespace LS {

// The course's mode, handed back with the room service's answer.
enum CourseMode {
    CourseModeNormal = 0,
    CourseModeInvitation = 2,   // the classroom title shows the invitation code
    CourseModeThirtyMinutes = 3 // may be entered thirty minutes early
};

struct ConnectRoomRequest
{
    int room_id = 0;
    int uid = 0;
    QString token; // never sent
    QString course_id;
    CourseMode course_mode = CourseModeNormal;
};

// The envelope of every room-service answer.
struct RoomCommonResponse
{
    int code = -1; // 0 accepted
    int success = 0;
    QString msg;
    QString detail; // the user text for the code
};

struct ConnectRoomResponse : RoomCommonResponse
{
    QString data; // handed to the real-time library as it is
};

struct CreateRoomRequest
{
    int tid = 0;
    int uid = 0;
    QString orderid;
};

struct CreateRoomResponse : RoomCommonResponse
{
    int roomid = 0;
};

struct DestroyRoomRequest
{
    int roomid = 0;
};

struct DestroyRoomResponse : RoomCommonResponse
{
};

struct RoomStatusRequest
{
    int roomid = 0;
};

struct RoomStatusResponse : RoomCommonResponse
{
    int status = 0;
    QVector<unsigned int> uids;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::CourseMode)
