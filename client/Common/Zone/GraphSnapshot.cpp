#include "GraphSnapshot.h"

#include <QHash>

#include <algorithm>

namespace LS {

void GraphSnapshot::append(qint32 uid, const char *data, int length)
{
    if (m_ordered)
        return;
    if (!data || length < 0)
        length = 0;
    if (m_bytes.size() + qint64(length) > kMaxBytes) {
        ++m_dropped;
        return;
    }
    m_events.append(Event{uid, m_bytes.size(), length});
    m_bytes.append(data, length);
}

void GraphSnapshot::order()
{
    if (m_ordered)
        return;
    m_ordered = true;
    // Writers are few and their events many: each writer gets a block of its own, blocks in
    // ascending order of uid. Each block fills from its end in the order the room delivers
    // a writer's events, oldest first, so that it lists them newest first.
    QHash<qint32, int> ends;
    for (const Event &event : qAsConst(m_events))
        ++ends[event.uid];
    QVector<qint32> uids = ends.keys().toVector();
    std::sort(uids.begin(), uids.end());
    int end = 0;
    for (const qint32 uid : qAsConst(uids)) {
        end += ends.value(uid);
        ends[uid] = end;
    }
    QVector<Event> ordered(m_events.size());
    qint32 lastUid = 0;
    int *next = nullptr;
    for (const Event &event : qAsConst(m_events)) {
        // Writers draw in runs: the block is looked up once a run.
        if (!next || event.uid != lastUid) {
            lastUid = event.uid;
            next = &ends[lastUid];
        }
        ordered[--*next] = event;
    }
    m_events = ordered;
}

void GraphSnapshot::clear()
{
    *this = GraphSnapshot();
}

QMultiMap<qint32, QByteArray> GraphSnapshot::toMap() const
{
    QMultiMap<qint32, QByteArray> map;
    // insert() puts each value before those of its key already there.
    for (int i = size() - 1; i >= 0; --i)
        map.insert(uid(i), QByteArray(data(i), length(i)));
    return map;
}

GraphSnapshot GraphSnapshot::fromMap(const QMultiMap<qint32, QByteArray> &map)
{
    GraphSnapshot snapshot;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        snapshot.append(it.key(), it.value().constData(), it.value().size());
    snapshot.m_ordered = true;
    return snapshot;
}

} // namespace LS
