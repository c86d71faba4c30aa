#include "GraphSnapshot.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace LS {
namespace {

// The table may run this far over the bound before it is shared out again, so that sharing
// out, a pass over everything kept, happens once in so many events.
const int kShareOutSlack = GraphSnapshot::kMaxEvents / 8;

static_assert(qint64(GraphSnapshot::kMaxEvents + kShareOutSlack) * GraphSnapshot::kMaxEventBytes <
                  qint64(1) << 31,
              "every offset fits the table");

} // namespace

void GraphSnapshot::append(qint32 uid, const char *data, int length)
{
    if (m_finished)
        return;
    Writer &writer = m_writers[uid];
    if (writer.full) {
        ++m_dropped;
        return;
    }
    if (!data || length < 0)
        length = 0;
    if (length > kMaxEventBytes) {
        length = kMaxEventBytes;
        ++m_shortened;
    }
    ++writer.events;
    m_events.append(Event{uid, m_bytes.size(), length});
    m_bytes.append(data, length);
    if (m_events.size() >= kMaxEvents + kShareOutSlack)
        shareOut();
}

void GraphSnapshot::shareOut()
{
    if (m_events.size() <= kMaxEvents)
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
        writer.events = 0;
    }
    // Each writer keeps its oldest events, in the record's order.
    int kept = 0;
    int bytes = 0;
    char *buffer = m_bytes.data();
    for (int i = 0; i < m_events.size(); ++i) {
        Event event = m_events.at(i);
        Writer &writer = m_writers[event.uid];
        if (writer.full && writer.events >= share) {
            ++m_dropped;
            continue;
        }
        ++writer.events;
        std::memmove(buffer + bytes, buffer + event.offset, size_t(event.length));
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
