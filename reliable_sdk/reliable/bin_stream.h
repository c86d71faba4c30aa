#pragma once

#include <stddef.h>
#include <stdint.h>

namespace ReliableSdk {

typedef unsigned char uchar;
typedef unsigned short ushort;
typedef unsigned int uint;

// Growable byte buffer with big-endian readers and writers.
// Invariant: rsize <= used <= capacity; rpos = buffer + rsize, wpos = buffer + used.
struct bin_stream_t
{
    uchar *buffer;
    uint64_t capacity;
    uchar *rpos;
    uint64_t rsize;
    uchar *wpos;
    uint64_t used;
    int64_t check;
};

int wb_bin_stream_init(void *stream);
void wb_bin_stream_destroy(void *stream);
void wb_bin_stream_rewind(bin_stream_t *stream, int also_write);
void wb_bin_stream_reset(void *stream, int type);
void wb_bin_stream_reduce(bin_stream_t *stream);
int wb_bin_stream_check(void *stream);
uint64_t wb_bin_stream_available_read(bin_stream_t *stream);
int wb_bin_stream_resize(bin_stream_t *stream, size_t n);
void wb_bin_stream_set_used_size(bin_stream_t *stream, size_t n);
void wb_bin_stream_move(bin_stream_t *stream);

int wb_mach_uint8_write(bin_stream_t *stream, uint8_t value);
int wb_mach_int8_write(bin_stream_t *stream, int8_t value);
int wb_mach_uint16_write(bin_stream_t *stream, uint16_t value);
int wb_mach_int16_write(bin_stream_t *stream, int16_t value);
int wb_mach_uint32_write(bin_stream_t *stream, uint32_t value);
int wb_mach_int32_write(bin_stream_t *stream, int32_t value);
int wb_mach_uint64_write(bin_stream_t *stream, uint64_t value);
int wb_mach_int64_write(bin_stream_t *stream, int64_t value);

int wb_mach_uint8_read(bin_stream_t *stream, uint8_t *value);
int wb_mach_int8_read(bin_stream_t *stream, int8_t *value);
int wb_mach_uint16_read(bin_stream_t *stream, uint16_t *value);
int wb_mach_int16_read(bin_stream_t *stream, int16_t *value);
int wb_mach_uint32_read(bin_stream_t *stream, uint32_t *value);
int wb_mach_int32_read(bin_stream_t *stream, int32_t *value);
int wb_mach_uint64_read(bin_stream_t *stream, uint64_t *value);
int wb_mach_int64_read(bin_stream_t *stream, int64_t *value);

void wb_mach_put_2(uchar *at, uint16_t value);
void wb_mach_put_4(uchar *at, uint32_t value);
void wb_mach_put_8(uchar *at, uint64_t value);
uint16_t wb_mach_get_2(const uchar *at);
uint32_t wb_mach_get_4(const uchar *at);
uint64_t wb_mach_get_8(const uchar *at);

// Data item: u16 length, then the bytes. Returns 0, or -1 when n does not fit a u16.
int wb_mach_data_write(bin_stream_t *stream, const uchar *data, size_t n);
// Returns the length read, 0 when not even the length is there, 0xFFFF when the
// length exceeds capacity or the bytes are missing (the length stays consumed).
uint16_t wb_mach_data_read(bin_stream_t *stream, uchar *out, size_t capacity);
int wb_mach_block_write(bin_stream_t *stream, const uchar *data, size_t n);
// Returns n, or 0xFFFF (reading nothing) when fewer than n bytes remain.
uint16_t wb_mach_block_read(bin_stream_t *stream, uchar *out, size_t n);

} // namespace ReliableSdk
