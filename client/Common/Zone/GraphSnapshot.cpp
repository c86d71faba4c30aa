#include "GraphSnapshot.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace LS {
namespace {

// The table may run this far over the bound before it is shared out again, so that sharing
// out, a pass over everything kept, happens once in so many events.
const int kShareOutSlack = GraphSnapshot::kMaxEvents / 8;

// Erasures kept beyond the writers' shares are as many again at most.
static_assert(qint64(2 * GraphSnapshot::kMaxEvents + kShareOutSlack) *
                      GraphSnapshot::kMaxEventBytes <
                  qint64(1) << 31,
              "every offset fits the table");

// The parts of a graph event the record reads: its type, a write's stroke number and an
// erasure's stroke (its number in the high half, its writer in the low).
constexpr quint8 kWriteEvent = 11;
constexpr quint8 kEraseEvent = 12;
constexpr int kWriteUnitAt = 8;
constexpr int kEraseStrokeAt = 4;

quint8 typeOf(const char *data, int length)
{
    return length > 0 ? quint8(data[0]) : 0;
}

} // namespace

bool GraphSnapshot::keptBeyondShare(const Writer &writer, const char *data, int length) const
{
    if (typeOf(data, length) != kEraseEvent || length < kEraseStrokeAt + 8 ||
        writer.erasures >= m_share)
        return false;
    quint64 stroke = 0;
    std::memcpy(&stroke, data + kEraseStrokeAt, sizeof(stroke));
    const auto inked = m_writers.constFind(qint32(quint32(stroke)));
    return inked != m_writers.constEnd() && inked->inked &&
           quint32(stroke >> 32) <= inked->lastInkedUnit;
}

void GraphSnapshot::countKept(Writer &writer, const char *data, int length)
{
    ++writer.events;
    ++m_counted;
    if (typeOf(data, length) != kWriteEvent || length < kWriteUnitAt + 4)
        return;
    quint32 unit = 0;
    std::memcpy(&unit, data + kWriteUnitAt, sizeof(unit));
    writer.lastInkedUnit = writer.inked ? std::max(writer.lastInkedUnit, unit) : unit;
    writer.inked = true;
}

void GraphSnapshot::append(qint32 uid, const char *data, int length)
{
    if (m_finished)
        return;
    if (!data || length < 0)
        length = 0;
    Writer &writer = m_writers[uid];
    if (writer.full) {
        if (!keptBeyondShare(writer, data, length)) {
            ++m_dropped;
            return;
        }
        ++writer.erasures;
    } else {
        countKept(writer, data, length);
    }
    if (length > kMaxEventBytes) {
        length = kMaxEventBytes;
        ++m_shortened;
    }
    m_events.append(Event{uid, m_bytes.size(), length});
    m_bytes.append(data, length);
    if (m_counted >= kMaxEvents + kShareOutSlack)
        shareOut();
}

void GraphSnapshot::shareOut()
{
    if (m_counted <= kMaxEvents)
        return;
    // The largest share that fits: writers with fewer events keep them all, and what they
    // leave is shared equally among the others.
    QVector<int> counts;
    counts.reserve(m_writers.size());
    for (const Writer &writer : qAsConst(m_writers))
        counts.append(writer.events);
    std::sort(counts.begin(), counts.end());
    qint64 left = kMaxEvents;
    int share = 0;
    for (int i = 0; i < counts.size(); ++i) {
        const qint64 sharers = counts.size() - i;
        if (counts.at(i) * sharers > left) {
            share = int(left / sharers);
            break;
        }
        left -= counts.at(i);
    }
    m_share = share;
    for (Writer &writer : m_writers) {
        writer.full = writer.full || writer.events > share;
        writer = Writer{0, 0, writer.full, false, 0};
    }
    m_counted = 0;
    // Each writer keeps its oldest events, in the record's order, and its erasures of strokes
    // whose ink was kept before them.
    int kept = 0;
    int bytes = 0;
    char *buffer = m_bytes.data();
    for (int i = 0; i < m_events.size(); ++i) {
        Event event = m_events.at(i);
        Writer &writer = m_writers[event.uid];
        const char *data = buffer + event.offset;
        if (!writer.full || writer.events < share) {
            countKept(writer, data, event.length);
        } else if (keptBeyondShare(writer, data, event.length)) {
            ++writer.erasures;
        } else {
            ++m_dropped;
            continue;
        }
        std::memmove(buffer + bytes, data, size_t(event.length));
        event.offset = bytes;
        bytes += event.length;
        m_events[kept++] = event;
    }
    m_events.resize(kept);
    m_bytes.resize(bytes);
}

void GraphSnapshot::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    shareOut();
    m_writers = QHash<qint32, Writer>();
    if (m_dropped > 0)
        qWarning() << m_dropped << "recorded graph events beyond" << kMaxEvents
                   << "dropped: each writer keeps its oldest" << m_share << "at most";
    if (m_shortened > 0)
        qWarning() << m_shortened << "recorded graph events longer than" << kMaxEventBytes
                   << "bytes cut";
}

void GraphSnapshot::clear()
{
    *this = GraphSnapshot();
}

QMultiMap<qint32, QByteArray> GraphSnapshot::toMap() const
{
    QMultiMap<qint32, QByteArray> map;
    // insert() puts each value before those of its key already there.
    for (int i = 0; i < size(); ++i)
        map.insert(uid(i), QByteArray(data(i), length(i)));
    return map;
}

GraphSnapshot GraphSnapshot::fromMap(const QMultiMap<qint32, QByteArray> &map)
{
    GraphSnapshot snapshot;
    const QList<qint32> uids = map.uniqueKeys();
    for (auto uid = uids.crbegin(); uid != uids.crend(); ++uid) {
        const auto range = map.equal_range(*uid);
        // Each uid's values run newest first.
        for (auto it = range.second; it != range.first;) {
            --it;
            snapshot.append(it.key(), it.value().constData(), it.value().size());
        }
    }
    snapshot.finish();
    return snapshot;
}

} // namespace LS
