#pragma once

#include <QByteArray>
#include <QPointF>
#include <QtGlobal>

// Strokes, erasures and the pointer travel between the clients of a room as packed
// little-endian records. The structures below are those records byte for byte.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "graph events are read in place");

namespace LS {

enum GraphEventType : quint8 {
    GraphEventPointer = 1,
    GraphEventWrite = 11,
    GraphEventErase = 12,
};

#pragma pack(push, 1)

struct GraphEvent
{
    quint8 type;
    quint8 version;
    qint16 boardId;
};

// Page 0 with (-1, -1) shows the pointer, with (-2, -2) hides it.
struct GraphPointerEvent : GraphEvent
{
    quint16 page;
    qint32 x;
    qint32 y;
};

// One straight segment of a stroke. 30 bytes travel (28 in version 1, without the width);
// a received one is kept with the writer's uid appended.
struct GraphWritingWriteEvent : GraphEvent
{
    quint8 flags;
    quint16 page;
    quint8 color;
    quint32 unitId;
    qint32 x1;
    qint32 y1;
    qint32 x2;
    qint32 y2;
    qint8 width;
    quint8 reserved;
    quint32 userId;

    // The stroke's name across the room: unit id in the high half, writer in the low.
    quint64 uniqueId() const { return quint64(unitId) << 32 | userId; }
};

struct GraphWritingEraseEvent : GraphEvent
{
    qint64 uniqueId;
};

#pragma pack(pop)

const int kGraphPointerEventSize = 14;
const int kGraphWriteEventSizeV1 = 28;
const int kGraphWriteEventSize = 30;
const int kGraphWriteEventMemorySize = 34;
const int kGraphEraseEventSize = 12;
// A received erase event is kept with its sender's uid appended.
const int kGraphEraseEventMemorySize = 16;
const quint8 kGraphWriteEventVersion = 2;

static_assert(sizeof(GraphEvent) == 4, "packed header");
static_assert(sizeof(GraphPointerEvent) == kGraphPointerEventSize, "packed pointer event");
static_assert(sizeof(GraphWritingWriteEvent) == kGraphWriteEventMemorySize, "packed write event");
static_assert(sizeof(GraphWritingEraseEvent) == kGraphEraseEventSize, "packed erase event");

// The least length of an event as the board reads it (a write event with the writer's
// uid appended); the header alone for a kind the board does not know.
int graphEventLength(quint8 type);

// A received write event in the form the board reads: the 30-byte record (a version-1
// event widened with width 0, keeping its version byte) followed by the writer's uid. An
// event whose version is 0 or negative becomes the empty record. Its colour code and points
// are held to what the board draws (boundedStandardCoordinate, knownColorCode). Null when the
// bytes are shorter than their version needs, with a warning the first time for the writer.
QByteArray widenWriteEvent(quint32 uid, const char *data, int length);
// The same into `out`, with the same warning: false when the bytes are too short.
bool widenWriteEvent(quint32 uid, const char *data, int length, GraphWritingWriteEvent &out);
// The same into `out`, without a warning: false when the bytes are too short.
bool readWriteEvent(quint32 uid, const char *data, int length, GraphWritingWriteEvent &out);
// What the classroom hands the board for a live event: write and erase events widened with
// the sender's uid, a pointer's position bounded, the others as they came. Null when too
// short, with a warning the first time for the sender.
QByteArray toBoardGraphEvent(quint32 uid, const QByteArray &data);

// A position within a page in standard units, truncated toward zero; a point with both
// coordinates negative travels unconverted.
void encodeStandardPoint(const QPointF &offset, qint32 &x, qint32 &y);
QPointF decodeStandardPoint(qint32 x, qint32 y);

} // namespace LS
