#include "GraphEvent.h"

#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Sync/BoardSyncEvent.h"

#include <QDebug>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace LS {
namespace {

qint32 truncateToInt32(double value)
{
    // Out of range or not a number would be undefined; such a point is off every page.
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (truncated >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(truncated);
}

// A pointer event whose position stays within what drawing it can take; the codes for
// showing and hiding the pointer lie inside the bound.
QByteArray boundedPointerEvent(const QByteArray &data)
{
    GraphPointerEvent event;
    std::memcpy(&event, data.constData(), sizeof(event));
    event.x = boundedStandardCoordinate(event.x);
    event.y = boundedStandardCoordinate(event.y);
    QByteArray bounded = data;
    std::memcpy(bounded.data(), &event, sizeof(event));
    return bounded;
}

// A member's malformed events are logged once: a client that sends them sends many. Members
// past the bound are logged again, once each.
void warnMalformed(quint32 uid, int type, int length)
{
    constexpr int kMembersLogged = 4096;
    static std::mutex mutex;
    static std::unordered_set<quint32> logged;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (logged.size() >= size_t(kMembersLogged))
            logged.clear();
        if (!logged.insert(uid).second)
            return;
    }
    qWarning().nospace() << "graph event of type " << type << " from member " << uid << " with "
                         << length << " bytes dropped; its further malformed events are not logged";
}

} // namespace

int graphEventLength(quint8 type)
{
    switch (type) {
    case GraphEventPointer:
        return kGraphPointerEventSize;
    case GraphEventWrite:
        return kGraphWriteEventMemorySize;
    case GraphEventErase:
        return kGraphEraseEventSize;
    default:
        return int(sizeof(GraphEvent));
    }
}

bool readWriteEvent(quint32 uid, const char *data, int length, GraphWritingWriteEvent &out)
{
    if (!data || length < 2)
        return false;
    const auto version = static_cast<qint8>(data[1]);
    int copied = 0;
    if (version == 1)
        copied = kGraphWriteEventSizeV1;
    else if (version >= 2)
        copied = kGraphWriteEventSize;
    if (length < copied)
        return false;
    out = {};
    out.type = GraphEventWrite;
    out.version = kGraphWriteEventVersion;
    std::memcpy(&out, data, size_t(copied));
    out.userId = uid;
    // The numbers are another client's: a colour of no code is black, and the points stay
    // within what drawing them can take.
    out.color = quint8(knownColorCode(out.color));
    out.x1 = boundedStandardCoordinate(out.x1);
    out.y1 = boundedStandardCoordinate(out.y1);
    out.x2 = boundedStandardCoordinate(out.x2);
    out.y2 = boundedStandardCoordinate(out.y2);
    return true;
}

bool widenWriteEvent(quint32 uid, const char *data, int length, GraphWritingWriteEvent &out)
{
    if (readWriteEvent(uid, data, length, out))
        return true;
    warnMalformed(uid, GraphEventWrite, length);
    return false;
}

QByteArray widenWriteEvent(quint32 uid, const char *data, int length)
{
    GraphWritingWriteEvent event;
    if (!widenWriteEvent(uid, data, length, event))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(&event), int(sizeof(event)));
}

QByteArray toBoardGraphEvent(quint32 uid, const QByteArray &data)
{
    if (data.isEmpty()) {
        warnMalformed(uid, -1, 0);
        return QByteArray();
    }
    const auto type = static_cast<quint8>(data.at(0));
    if (type == GraphEventWrite)
        return widenWriteEvent(uid, data.constData(), data.size());
    if (data.size() < graphEventLength(type)) {
        warnMalformed(uid, type, data.size());
        return QByteArray();
    }
    if (type == GraphEventPointer)
        return boundedPointerEvent(data);
    if (type == GraphEventErase) {
        // The sender's own bytes end with the erased stroke's id: nothing after it passes
        // for the sender.
        QByteArray erasure = data.left(kGraphEraseEventSize);
        erasure.append(reinterpret_cast<const char *>(&uid), int(sizeof(uid)));
        return erasure;
    }
    return data;
}

void encodeStandardPoint(const QPointF &offset, qint32 &x, qint32 &y)
{
    if (offset.x() < 0 && offset.y() < 0) {
        x = truncateToInt32(offset.x());
        y = truncateToInt32(offset.y());
        return;
    }
    x = truncateToInt32(TransformXToStandardReal(offset.x()));
    y = truncateToInt32(TransformYToStandardReal(offset.y()));
}

QPointF decodeStandardPoint(qint32 x, qint32 y)
{
    if (x < 0 && y < 0)
        return QPointF(x, y);
    return QPointF(TransformXFromStandardReal(x), TransformYFromStandardReal(y));
}

} // namespace LS
