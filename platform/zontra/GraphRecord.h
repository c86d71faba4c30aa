#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace Zontra {
namespace Internal {

// The room's record of graph events in the order the room took them: an append-only log of
// chunks, each one buffer holding many events (a run of one event repeated is held once, with
// its count). What a chunk has handed out never moves or changes, so a copy of the record is the
// list of its chunks and where each ended: a joiner is handed the record without the room
// copying a single event, and reads it on its own thread while the room goes on appending.
class GraphRecord
{
public:
    struct Chunk
    {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
        size_t used = 0;
    };

    // What the record held when it was copied.
    class Copy
    {
    public:
        // Where a reading of the copy stands, for a reader that takes it a part at a time (a
        // joiner that a socket takes it to as fast as the socket goes).
        struct Position
        {
            size_t chunk = 0;
            size_t offset = 0;    // within the chunk, at the next event's start
            uint64_t repeats = 0; // of a run at `offset`, visited already
        };

        uint64_t events() const { return m_events; }
        // visit(sender, data, length) for every event in order, a run as often as it stands for.
        template<typename Visit> void forEach(Visit visit) const;
        // The same for at most `limit` events from `at` on, moving `at` past them; false once
        // every event has been visited.
        template<typename Visit> bool forEachFrom(Position &at, uint64_t limit, Visit visit) const;

    private:
        friend class GraphRecord;
        std::vector<std::pair<std::shared_ptr<const Chunk>, size_t>> m_chunks;
        uint64_t m_events = 0;
    };

    // An event over this many bytes is not recorded.
    static constexpr size_t kMaxEventBytes = 0x7FFFFFFF;

    // False when the event is too long to be recorded.
    bool append(uint32_t sender, const char *data, size_t length, uint64_t count = 1);
    Copy copy() const;
    uint64_t events() const { return m_events; }
    // The memory the chunks take.
    size_t capacity() const;

private:
    // Each event: its sender and length, a run's count when the length's top bit says so, and its
    // bytes.
    static constexpr uint32_t kRunFlag = 0x80000000u;

    char *reserve(size_t bytes);

    std::vector<std::shared_ptr<Chunk>> m_chunks;
    uint64_t m_events = 0;
};

template<typename Visit> void GraphRecord::Copy::forEach(Visit visit) const
{
    Position at;
    forEachFrom(at, UINT64_MAX, visit);
}

template<typename Visit>
bool GraphRecord::Copy::forEachFrom(Position &at, uint64_t limit, Visit visit) const
{
    // Where the reading stands, kept in locals while it goes and handed back when it stops.
    size_t chunkIndex = at.chunk;
    size_t offset = at.offset;
    uint64_t repeats = at.repeats;
    for (; chunkIndex < m_chunks.size(); ++chunkIndex, offset = 0) {
        const auto &chunk = m_chunks[chunkIndex];
        const char *const start = chunk.first->bytes.get();
        while (offset < chunk.second) {
            const char *event = start + offset;
            uint32_t sender = 0;
            uint32_t length = 0;
            uint64_t count = 1;
            std::memcpy(&sender, event, sizeof sender);
            std::memcpy(&length, event + sizeof sender, sizeof length);
            event += sizeof sender + sizeof length;
            if (length & kRunFlag) {
                length &= ~kRunFlag;
                std::memcpy(&count, event, sizeof count);
                event += sizeof count;
            }
            for (; repeats < count; ++repeats) {
                if (limit-- == 0) {
                    at = Position{chunkIndex, offset, repeats};
                    return true;
                }
                visit(sender, event, int(length));
            }
            repeats = 0;
            offset = size_t(event + length - start);
        }
    }
    at = Position{chunkIndex, 0, 0};
    return false;
}

} // namespace Internal
} // namespace Zontra
