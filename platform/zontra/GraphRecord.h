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
        uint64_t events() const { return m_events; }
        // visit(sender, data, length) for every event in order, a run as often as it stands for.
        template<typename Visit> void forEach(Visit visit) const;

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
    for (const auto &chunk : m_chunks) {
        const char *at = chunk.first->bytes.get();
        const char *const end = at + chunk.second;
        while (at < end) {
            uint32_t sender = 0;
            uint32_t length = 0;
            uint64_t count = 1;
            std::memcpy(&sender, at, sizeof sender);
            std::memcpy(&length, at + sizeof sender, sizeof length);
            at += sizeof sender + sizeof length;
            if (length & kRunFlag) {
                length &= ~kRunFlag;
                std::memcpy(&count, at, sizeof count);
                at += sizeof count;
            }
            for (uint64_t i = 0; i < count; ++i)
                visit(sender, at, int(length));
            at += length;
        }
    }
}

} // namespace Internal
} // namespace Zontra
