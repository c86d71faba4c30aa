/*
 * Keeps bytes in a heap buffer, appended at the write position and consumed from the read
 * position, with integers stored high byte first. Writes go through append, which grows the buffer
 * by doubling; reads go through take, which consumes the whole request or nothing. Read bytes keep
 * their space until a rewind, reset, shrink or move reclaims it. The put and get helpers work on
 * plain memory instead and leave bounds to the caller.
 */
#include "bin_stream.h"

#include <stdlib.h>
#include <string.h>

namespace ReliableSdk {

namespace {

const uint64_t kInitialCapacity = 1024;
const uint64_t kShrinkAbove = 2048;
const int64_t kCheckWord = 116804352590990758LL;

bin_stream_t *asStream(void *stream)
{
    return static_cast<bin_stream_t *>(stream);
}

// Offsets are the truth and pointers are derived from them, so this must follow each realloc,
// which may move the block, and each direct change of rsize or used.
void placePositions(bin_stream_t *s)
{
    s->rpos = s->buffer + s->rsize;
    s->wpos = s->buffer + s->used;
}

// Empties the stream as well as shrinking it, so unread bytes are lost. If realloc fails, the old
// block and its contents stay in use.
void shrink(bin_stream_t *s)
{
    uchar *smaller = static_cast<uchar *>(realloc(s->buffer, kInitialCapacity));
    if (!smaller)
        return;
    s->buffer = smaller;
    s->capacity = kInitialCapacity;
    s->rsize = 0;
    s->used = 0;
    placePositions(s);
}

// Makes room for n more bytes after the written ones.
bool reserve(bin_stream_t *s, uint64_t n)
{
    // Without this test the sum could wrap to a small number and pass as already fitting.
    if (n > UINT64_MAX - s->used)
        return false;
    return wb_bin_stream_resize(s, s->used + n) == 0;
}

bool append(bin_stream_t *s, const void *data, size_t n)
{
    if (n == 0)
        return true;
    if (!reserve(s, n))
        return false;
    memcpy(s->wpos, data, n);
    s->used += n;
    s->wpos += n;
    return true;
}

// On a shortage nothing is consumed, so the same read can be repeated once more bytes are
// appended.
bool take(bin_stream_t *s, void *out, size_t n)
{
    if (wb_bin_stream_available_read(s) < n)
        return false;
    if (n)
        memcpy(out, s->rpos, n);
    s->rsize += n;
    s->rpos += n;
    return true;
}

// Fills the array from its last byte backwards: 0x1234 becomes 12 34. Negative values are
// sign-extended and then cut to size, so an int16_t of -2 becomes FF FE.
template<typename T> int writeBig(bin_stream_t *s, T value)
{
    uchar bytes[sizeof(T)];
    uint64_t v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[sizeof(T) - 1 - i] = static_cast<uchar>(v >> (8 * i));
    return append(s, bytes, sizeof(T)) ? 0 : -1;
}

template<typename T> int readBig(bin_stream_t *s, T *value)
{
    uchar bytes[sizeof(T)];
    if (!take(s, bytes, sizeof(T))) {
        *value = 0;
        return -1;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = (v << 8) | bytes[i];
    *value = static_cast<T>(v);
    return 0;
}

} // namespace

// Expects a stream that owns no buffer, since the memset overwrites the pointer without freeing
// it. The check word starts at zero, so wb_bin_stream_check fails until a reset with type 1.
int wb_bin_stream_init(void *stream)
{
    bin_stream_t *s = asStream(stream);
    memset(s, 0, sizeof(*s));
    s->buffer = static_cast<uchar *>(malloc(kInitialCapacity));
    if (!s->buffer)
        return -1;
    s->capacity = kInitialCapacity;
    placePositions(s);
    return 0;
}

// Leaves a null buffer with zero capacity, so a second destroy does nothing harmful and a later
// append allocates afresh.
void wb_bin_stream_destroy(void *stream)
{
    bin_stream_t *s = asStream(stream);
    free(s->buffer);
    s->buffer = nullptr;
    s->capacity = 0;
    s->rpos = nullptr;
    s->wpos = nullptr;
    s->rsize = 0;
    s->used = 0;
}

// With also_write other than 1 the written bytes stay and become readable again from the start.
void wb_bin_stream_rewind(bin_stream_t *stream, int also_write)
{
    stream->rsize = 0;
    if (also_write == 1)
        stream->used = 0;
    placePositions(stream);
}

void wb_bin_stream_reset(void *stream, int type)
{
    bin_stream_t *s = asStream(stream);
    s->check = type == 1 ? kCheckWord : 0;
    wb_bin_stream_rewind(s, 1);
    if (s->capacity > kShrinkAbove)
        shrink(s);
}

void wb_bin_stream_reduce(bin_stream_t *stream)
{
    if (stream->capacity > kShrinkAbove)
        shrink(stream);
}

int wb_bin_stream_check(void *stream)
{
    return asStream(stream)->check == kCheckWord ? 0 : -1;
}

uint64_t wb_bin_stream_available_read(bin_stream_t *stream)
{
    return stream->used - stream->rsize;
}

// n is the total capacity wanted, not an increment. With 1000 bytes used and 100 more needed, n is
// 1100 and 1024 doubles to 2048. On failure the old buffer and its contents remain valid.
int wb_bin_stream_resize(bin_stream_t *stream, size_t n)
{
    if (stream->capacity >= n)
        return 0;
    uint64_t capacity = stream->capacity ? stream->capacity : kInitialCapacity;
    while (capacity < n) {
        // Doubling past this point would wrap to zero and the loop would never end.
        if (capacity > UINT64_MAX / 2)
            return -1;
        capacity *= 2;
    }
    uchar *bigger = static_cast<uchar *>(realloc(stream->buffer, capacity));
    if (!bigger)
        return -1;
    stream->buffer = bigger;
    stream->capacity = capacity;
    placePositions(stream);
    return 0;
}

// Raising the size exposes whatever the buffer already holds there, so the bytes must be in place
// before they are read.
void wb_bin_stream_set_used_size(bin_stream_t *stream, size_t n)
{
    // Never past the allocation and never behind what was read.
    if (n > stream->capacity)
        n = stream->capacity;
    if (n < stream->rsize)
        n = stream->rsize;
    stream->used = n;
    placePositions(stream);
}

void wb_bin_stream_move(bin_stream_t *stream)
{
    if (stream->rsize > 0 && stream->rsize == stream->used) {
        wb_bin_stream_rewind(stream, 1);
        return;
    }
    // Copies only once more than a quarter of the capacity has been read: at capacity 1024 with
    // rsize 300 and used 500, 200 bytes move to the front, while rsize 256 moves nothing. The
    // ranges can overlap, hence memmove.
    if (stream->used > stream->rsize && stream->rsize > stream->capacity / 4) {
        const uint64_t unread = stream->used - stream->rsize;
        memmove(stream->buffer, stream->buffer + stream->rsize, unread);
        stream->rsize = 0;
        stream->used = unread;
        placePositions(stream);
    }
}

int wb_mach_uint8_write(bin_stream_t *s, uint8_t v)
{
    return writeBig(s, v);
}
int wb_mach_int8_write(bin_stream_t *s, int8_t v)
{
    return writeBig(s, v);
}
int wb_mach_uint16_write(bin_stream_t *s, uint16_t v)
{
    return writeBig(s, v);
}
int wb_mach_int16_write(bin_stream_t *s, int16_t v)
{
    return writeBig(s, v);
}
int wb_mach_uint32_write(bin_stream_t *s, uint32_t v)
{
    return writeBig(s, v);
}
int wb_mach_int32_write(bin_stream_t *s, int32_t v)
{
    return writeBig(s, v);
}
int wb_mach_uint64_write(bin_stream_t *s, uint64_t v)
{
    return writeBig(s, v);
}
int wb_mach_int64_write(bin_stream_t *s, int64_t v)
{
    return writeBig(s, v);
}

int wb_mach_uint8_read(bin_stream_t *s, uint8_t *v)
{
    return readBig(s, v);
}
int wb_mach_int8_read(bin_stream_t *s, int8_t *v)
{
    return readBig(s, v);
}
int wb_mach_uint16_read(bin_stream_t *s, uint16_t *v)
{
    return readBig(s, v);
}
int wb_mach_int16_read(bin_stream_t *s, int16_t *v)
{
    return readBig(s, v);
}
int wb_mach_uint32_read(bin_stream_t *s, uint32_t *v)
{
    return readBig(s, v);
}
int wb_mach_int32_read(bin_stream_t *s, int32_t *v)
{
    return readBig(s, v);
}
int wb_mach_uint64_read(bin_stream_t *s, uint64_t *v)
{
    return readBig(s, v);
}
int wb_mach_int64_read(bin_stream_t *s, int64_t *v)
{
    return readBig(s, v);
}

void wb_mach_put_2(uchar *at, uint16_t value)
{
    at[0] = static_cast<uchar>(value >> 8);
    at[1] = static_cast<uchar>(value);
}

void wb_mach_put_4(uchar *at, uint32_t value)
{
    wb_mach_put_2(at, static_cast<uint16_t>(value >> 16));
    wb_mach_put_2(at + 2, static_cast<uint16_t>(value));
}

void wb_mach_put_8(uchar *at, uint64_t value)
{
    wb_mach_put_4(at, static_cast<uint32_t>(value >> 32));
    wb_mach_put_4(at + 4, static_cast<uint32_t>(value));
}

uint16_t wb_mach_get_2(const uchar *at)
{
    return static_cast<uint16_t>((at[0] << 8) | at[1]);
}

uint32_t wb_mach_get_4(const uchar *at)
{
    // The cast comes before the shift because a uint16_t would promote to signed int, where a high
    // top bit overflows.
    return (static_cast<uint32_t>(wb_mach_get_2(at)) << 16) | wb_mach_get_2(at + 2);
}

uint64_t wb_mach_get_8(const uchar *at)
{
    return (static_cast<uint64_t>(wb_mach_get_4(at)) << 32) | wb_mach_get_4(at + 4);
}

int wb_mach_data_write(bin_stream_t *stream, const uchar *data, size_t n)
{
    if (n > 0xFFFF || (n && !data))
        return -1;
    // Room for length and bytes is secured together, so a failed allocation leaves no lone length
    // behind and the two writes below cannot fail.
    if (!reserve(stream, 2 + n))
        return -1;
    wb_mach_uint16_write(stream, static_cast<uint16_t>(n));
    append(stream, data, n);
    return 0;
}

// An empty item also returns 0, but with its two length bytes consumed.
uint16_t wb_mach_data_read(bin_stream_t *stream, uchar *out, size_t capacity)
{
    uint16_t n = 0;
    if (wb_mach_uint16_read(stream, &n) != 0)
        return 0;
    if (n > capacity || wb_bin_stream_available_read(stream) < n)
        return 0xFFFF;
    take(stream, out, n);
    return n;
}

int wb_mach_block_write(bin_stream_t *stream, const uchar *data, size_t n)
{
    if (n && !data)
        return -1;
    return append(stream, data, n) ? 0 : -1;
}

uint16_t wb_mach_block_read(bin_stream_t *stream, uchar *out, size_t n)
{
    // A length of 0xFFFF is refused because that value is the failure result.
    if (n >= 0xFFFF || wb_bin_stream_available_read(stream) < n)
        return 0xFFFF;
    take(stream, out, n);
    return static_cast<uint16_t>(n);
}

} // namespace ReliableSdk
