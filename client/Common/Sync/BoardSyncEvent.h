#pragma once

#include "Common/Sync/CWStateSyncCmd.h"

#include <QList>

namespace LS {

// Standard coordinates from others are held within this distance of a page's origin: a few
// pages beyond anything this client writes, and small enough that every position and size
// worked out from them, in pixels and with the page's offset, stays well inside an int.
constexpr qint32 kStandardCoordinateLimit = 1 << 17;

constexpr qint32 boundedStandardCoordinate(qint32 value)
{
    return value < -kStandardCoordinateLimit  ? -kStandardCoordinateLimit
           : value > kStandardCoordinateLimit ? kStandardCoordinateLimit
                                              : value;
}

// Colour codes of strokes and objects run from 0 (black, also what any other code draws) to 5.
constexpr qint32 kBoardColorCodes = 6;

constexpr qint32 knownColorCode(qint32 code)
{
    return code >= 0 && code < kBoardColorCodes ? code : 0;
}

struct BoardShapePoint
{
    qint32 p = 0; // board page of the point
    qint32 x = 0; // standard coordinates, 19200 by 10800
    qint32 y = 0;
};

// One object on a courseware window's board (type 5, cw_cmd_type 1); `cw_id` is the id
// of the board's courseware window and subclasses fix `object_type`.
class BoardSyncEvent : public CWStateSyncCmd
{
public:
    static constexpr qint32 kCWCmdType = 1;

    qint8 object_type = 0;
    qint32 z = 0; // stacking value granted by the real-time library
    qint16 page = 0;
    qint16 object_id = 0;
    qint32 creator_id = 0;
    // Set on records that arrive while the class runs, clear on those of the room's
    // snapshot; media objects apply play state and position by it. Never serialised.
    bool live_change = false;

protected:
    explicit BoardSyncEvent(qint8 objectType)
        : CWStateSyncCmd(kType, kCWCmdType), object_type(objectType)
    {
    }
};

// A block of object ids granted to a user: first id and limit.
class BoardTagSyncEvent : public BoardSyncEvent
{
public:
    static constexpr qint8 kObjectType = 0;
    BoardTagSyncEvent() : BoardSyncEvent(kObjectType) {}
    qint32 base = 0;
    qint32 limit = 0;
};

class BoardTextSyncEvent : public BoardSyncEvent
{
public:
    static constexpr qint8 kObjectType = 1;
    BoardTextSyncEvent() : BoardSyncEvent(kObjectType) {}
    qint32 pos_x = 0;
    qint32 pos_y = 0;
    qint16 width = 0;
    qint16 height = 0;
    qint8 color = 0;
    QString value;
    qint8 font_size = 0;
};

class BoardPictureSyncEvent : public BoardSyncEvent
{
public:
    static constexpr qint8 kObjectType = 2;
    BoardPictureSyncEvent() : BoardSyncEvent(kObjectType) {}
    qint32 pos_x = 0;
    qint32 pos_y = 0;
    qint16 width = 0;
    qint16 height = 0;
    QString path;
    qint32 angle = 0;
};

// Object type 3 is a shape given by two points (line, arrow, circle, rectangle, triangle,
// diamond); object type 4 is a polyline given by all its points.
class BoardShapeSyncEvent : public BoardSyncEvent
{
public:
    static constexpr qint8 kObjectType = 3;
    static constexpr qint8 kPolylineObjectType = 4;
    BoardShapeSyncEvent() : BoardSyncEvent(kObjectType) {}
    qint32 type = 0;  // shape kind (hides the command type)
    qint32 width = 0; // standard width code
    qint32 style = 0; // border style
    qint32 color = 0; // colour code
    QList<BoardShapePoint> points;
};

class BoardMultimediaSyncEvent : public BoardSyncEvent
{
public:
    qint32 key = 0;
    qint32 pos = 0;
    qint32 time = 0;
    bool loop = false;
    bool play = false;
    QString name;
    QString url;
    qint32 pos_x = 0;
    qint32 pos_y = 0;

protected:
    using BoardSyncEvent::BoardSyncEvent;
};

class BoardAudioSyncEvent : public BoardMultimediaSyncEvent
{
public:
    static constexpr qint8 kObjectType = 5;
    BoardAudioSyncEvent() : BoardMultimediaSyncEvent(kObjectType) {}
};

class BoardVideoSyncEvent : public BoardMultimediaSyncEvent
{
public:
    static constexpr qint8 kObjectType = 6;
    BoardVideoSyncEvent() : BoardMultimediaSyncEvent(kObjectType) {}
    QString icon;
};

class BoardPlayerSyncEvent : public BoardMultimediaSyncEvent
{
public:
    static constexpr qint8 kObjectType = 7;
    BoardPlayerSyncEvent() : BoardMultimediaSyncEvent(kObjectType) {}
    qint32 mid = 0;
    bool max = false;
    qint16 width = 0;
    qint16 height = 0;
};

class BoardStickerSyncEvent : public BoardSyncEvent
{
public:
    static constexpr qint8 kObjectType = 8;
    BoardStickerSyncEvent() : BoardSyncEvent(kObjectType) {}
    qint32 type = 0; // sticker kind (hides the command type)
    qint8 color = 0;
    qint16 width = 0;
    qint16 height = 0;
    qint32 pos_x = 0;
    qint32 pos_y = 0;
};

} // namespace LS
