/*
 * Stores events back to back in chunks that are never reallocated. append() writes through
 * reserve(), and copy() shares the chunks and notes how far each was filled, so later appends stay
 * outside the copy.
 */
#include "GraphRecord.h"

#include <algorithm>

namespace Zontra {
namespace Internal {

namespace {

// A room with a short record takes little; a long one grows by chunks of this size at most.
constexpr size_t kFirstChunkBytes = 4096;
constexpr size_t kLargestChunkBytes = size_t(1) << 20;

} // namespace

char *GraphRecord::reserve(size_t bytes)
{
    if (!m_chunks.empty()) {
        Chunk &last = *m_chunks.back();
        if (last.capacity - last.used >= bytes) {
            char *at = last.bytes.get() + last.used;
            last.used += bytes;
            return at;
        }
    }
    // Chunks double from 4096 to 8192 and so on up to 1 MiB; a larger event gets a chunk of its
    // exact size.
    const size_t grown = m_chunks.empty()
                             ? kFirstChunkBytes
                             : std::min(m_chunks.back()->capacity * 2, kLargestChunkBytes);
    auto chunk = std::make_shared<Chunk>();
    chunk->capacity = std::max(grown, bytes);
    chunk->bytes.reset(new char[chunk->capacity]);
    chunk->used = bytes;
    m_chunks.push_back(chunk);
    return chunk->bytes.get();
}

bool GraphRecord::append(uint32_t sender, const char *data, size_t length, uint64_t count)
{
    if (length > kMaxEventBytes)
        return false;
    if (count == 0)
        return true;
    const bool run = count > 1;
    const uint32_t word = uint32_t(length) | (run ? kRunFlag : 0);
    // A run of 3 events of 5 bytes takes 4 + 4 + 8 + 5 = 21 bytes. Fields are written with memcpy
    // because they may be unaligned.
    char *at = reserve(sizeof sender + sizeof word + (run ? sizeof count : 0) + length);
    std::memcpy(at, &sender, sizeof sender);
    at += sizeof sender;
    std::memcpy(at, &word, sizeof word);
    at += sizeof word;
    if (run) {
        std::memcpy(at, &count, sizeof count);
        at += sizeof count;
    }
    if (length)
        std::memcpy(at, data, length);
    // Counts a run as the events it stands for, not as one entry.
    m_events += count;
    return true;
}

GraphRecord::Copy GraphRecord::copy() const
{
    Copy copy;
    copy.m_chunks.reserve(m_chunks.size());
    for (const auto &chunk : m_chunks)
        copy.m_chunks.emplace_back(chunk, chunk->used);
    copy.m_events = m_events;
    return copy;
}

size_t GraphRecord::capacity() const
{
    size_t total = 0;
    for (const auto &chunk : m_chunks)
        total += chunk->capacity;
    return total;
}

} // namespace Internal
} // namespace Zontra
