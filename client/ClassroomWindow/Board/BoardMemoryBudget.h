#pragma once

#include <QtGlobal>

#include <list>

namespace LS {

// A memory budget shared by the entries of one kind (a board's tiles, its strokes' pictures),
// which give their pixels up least recently painted first. A paint marks the entries it uses;
// making room for another spares them.
template<typename Entry> class BoardMemoryBudget
{
public:
    // An entry's place in the budget, kept in the entry.
    struct Place
    {
        // The paint that used the entry last.
        quint64 paint = 0;
        bool listed = false;
        typename std::list<Entry *>::iterator recent;
    };
    // Gives an entry's pixels up; it must leave the list (unlist()).
    using Drop = void (*)(Entry *);

    BoardMemoryBudget(Place Entry::*place, Drop drop, qint64 budget, quint64 firstPaint)
        : m_place(place), m_drop(drop), m_budget(budget), m_paint(firstPaint)
    {
    }
    BoardMemoryBudget(const BoardMemoryBudget &) = delete;
    BoardMemoryBudget &operator=(const BoardMemoryBudget &) = delete;

    qint64 budget() const { return m_budget; }
    // Entries are dropped until what they use fits.
    void setBudget(qint64 bytes)
    {
        m_budget = qMax<qint64>(0, bytes);
        while (m_used > m_budget && !m_recent.empty())
            m_drop(m_recent.back());
    }
    qint64 usedBytes() const { return m_used; }
    // `bytes` more are in use (fewer when negative).
    void count(qint64 bytes) { m_used += bytes; }

    void beginPaint() { ++m_paint; }
    // Marks `entry` as used by the current paint, first in the list when it is listed.
    void touch(Entry *entry)
    {
        Place &place = entry->*m_place;
        place.paint = m_paint;
        if (place.listed)
            m_recent.splice(m_recent.begin(), m_recent, place.recent);
    }
    // Marks `entry` as used by the current paint and lists it first.
    void enlist(Entry *entry)
    {
        touch(entry);
        Place &place = entry->*m_place;
        if (place.listed)
            return;
        place.recent = m_recent.insert(m_recent.begin(), entry);
        place.listed = true;
    }
    // Takes `entry` off the list; false when it was not on it.
    bool unlist(Entry *entry)
    {
        Place &place = entry->*m_place;
        if (!place.listed)
            return false;
        m_recent.erase(place.recent);
        place.listed = false;
        return true;
    }
    // Drops entries that the current paint does not use, least recently painted first,
    // until `bytes` more fit; false when they do not.
    bool makeRoom(qint64 bytes)
    {
        while (m_used + bytes > m_budget && !m_recent.empty() &&
               (m_recent.back()->*m_place).paint != m_paint)
            m_drop(m_recent.back());
        return m_used + bytes <= m_budget;
    }
    void dropAll()
    {
        while (!m_recent.empty())
            m_drop(m_recent.back());
    }
    // The budget less what the entries of the current paint use, `bytesOf` each.
    template<typename BytesOf> qint64 roomBesideCurrentPaint(BytesOf bytesOf) const
    {
        qint64 room = m_budget;
        for (const Entry *entry : m_recent) {
            // They lead the list.
            if ((entry->*m_place).paint != m_paint)
                break;
            room -= bytesOf(entry);
        }
        return room;
    }

private:
    Place Entry::*const m_place;
    const Drop m_drop;
    qint64 m_budget;
    qint64 m_used = 0;
    // Most recently painted first.
    std::list<Entry *> m_recent;
    quint64 m_paint;
};

} // namespace LS
