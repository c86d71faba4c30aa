/*
 * Turns protocol fields into wire frames and back. A builder for a whole frame calls begin to
 * rewind a stream and write the header, appends its payload, and lets finish copy the bytes to the
 * caller's buffer. For the other direction, load copies a frame into m_control, parse_message
 * splits it into header and body, and the parse_ helpers pick single words from that body. The
 * control builders and parse_message share m_control, so calls to them must not overlap.
 */
#include "CMessageParser.h"

#include <string.h>

namespace ReliableSdk {

CMessageParser::CMessageParser()
{
    wb_bin_stream_init(&m_control);
    wb_bin_stream_init(&m_message);
}

CMessageParser::~CMessageParser()
{
    wb_bin_stream_destroy(&m_control);
    wb_bin_stream_destroy(&m_message);
}

// The field order is the one parse_message reads back, 4 + 2 + 2 + 4 + 4 = 16 bytes. total_len is
// written before the payload exists, so a builder must announce exactly what it appends
// afterwards.
void CMessageParser::begin(
    bin_stream_t *stream, uint total_len, ushort msgid, uint channel, uint uid, uint seq)
{
    wb_bin_stream_rewind(stream, 1);
    wb_mach_uint32_write(stream, total_len);
    wb_mach_uint16_write(stream, msgid);
    wb_mach_uint16_write(stream, static_cast<uint16_t>(channel));
    wb_mach_uint32_write(stream, uid);
    wb_mach_uint32_write(stream, seq);
}

// out_len is the size of the whole frame, four more than total_len, because the length field does
// not count itself.
int CMessageParser::finish(bin_stream_t *stream, uchar *out, uint &out_len)
{
    memcpy(out, stream->buffer, stream->used);
    out_len = static_cast<uint>(stream->used);
    return 0;
}

// Bodies go through m_message, which leaves m_control alone. With n = 5, total_len is 17 and the
// frame takes 21 bytes.
int CMessageParser::pack_message(
    uint channel, ushort msgid, uint seq, const uchar *body, uint n, uchar *out, uint &out_len)
{
    begin(&m_message, kHeaderAfterLength + n, msgid, channel, m_uid, seq);
    wb_mach_block_write(&m_message, body, n);
    return finish(&m_message, out, out_len);
}

int CMessageParser::pack_common_ack(
    uint channel, ushort msgid, uint seq, uint uid, uchar *out, uint &out_len)
{
    begin(&m_control, kHeaderAfterLength + 6, msgid, channel, uid, seq);
    wb_mach_uint32_write(&m_control, seq);
    wb_mach_uint16_write(&m_control, static_cast<uint16_t>(channel));
    return finish(&m_control, out, out_len);
}

int CMessageParser::pack_connect_req(uint channel,
                                     ushort msgid,
                                     uint seq,
                                     uint uid,
                                     uint first,
                                     uint second,
                                     uchar *out,
                                     uint &out_len)
{
    begin(&m_control, kHeaderAfterLength + 8, msgid, channel, uid, seq);
    wb_mach_uint32_write(&m_control, first);
    wb_mach_uint32_write(&m_control, second);
    return finish(&m_control, out, out_len);
}

int CMessageParser::pack_reconnect_req(uint channel,
                                       ushort msgid,
                                       uint seq,
                                       uint uid,
                                       const uchar *token,
                                       uint n,
                                       uchar *out,
                                       uint &out_len)
{
    // Four of the 6 bytes are the uid; the other two are what the total allows for
    // wb_mach_data_write beyond the n token bytes. A 10-byte token gives a total_len of 28.
    begin(&m_control, kHeaderAfterLength + 6 + n, msgid, channel, uid, seq);
    wb_mach_uint32_write(&m_control, uid);
    wb_mach_data_write(&m_control, token, n);
    return finish(&m_control, out, out_len);
}

int CMessageParser::pack_heartbeat_req(uint channel,
                                       ushort msgid,
                                       uint seq,
                                       uint uid,
                                       const uchar *token,
                                       uint n,
                                       const uchar *status,
                                       ushort m,
                                       uchar *out,
                                       uint &out_len)
{
    // Two data blocks here, so the fixed part is 4 + 2 + 2 = 8, even when token or status is
    // empty.
    begin(&m_control, kHeaderAfterLength + 8 + n + m, msgid, channel, uid, seq);
    wb_mach_uint32_write(&m_control, uid);
    wb_mach_data_write(&m_control, token, n);
    wb_mach_data_write(&m_control, status, m);
    return finish(&m_control, out, out_len);
}

// Appends at the stream's current position without a rewind, so the caller prepares the stream and
// fills in total_len.
int CMessageParser::pack_header(bin_stream_t *stream, MessageHeader *header)
{
    wb_mach_uint32_write(stream, header->total_len);
    wb_mach_uint16_write(stream, header->msgid);
    wb_mach_uint16_write(stream, header->channel);
    wb_mach_uint32_write(stream, header->uid);
    return wb_mach_uint32_write(stream, header->seq);
}

int CMessageParser::pack_ack(bin_stream_t *stream, CommonAck *ack)
{
    wb_mach_uint32_write(stream, ack->seq);
    return wb_mach_uint16_write(stream, ack->channel);
}

int CMessageParser::load(const uchar *data, uint len)
{
    wb_bin_stream_rewind(&m_control, 1);
    return wb_mach_block_write(&m_control, data, len);
}

uint CMessageParser::parse_message(
    const uchar *frame, uint len, MessageHeader *header, uchar *body, uint &body_len)
{
    body_len = 0;
    if (!frame || len < kFrameHeaderSize || load(frame, len) != 0)
        return 0xFFFF;
    wb_mach_uint32_read(&m_control, &header->total_len);
    wb_mach_uint16_read(&m_control, &header->msgid);
    wb_mach_uint16_read(&m_control, &header->channel);
    wb_mach_uint32_read(&m_control, &header->uid);
    wb_mach_uint32_read(&m_control, &header->seq);
    // The first test must come before the subtraction, which is unsigned: a total_len of 4 would
    // wrap to a huge body length. The second compares the announced body with what is left after
    // the header. A 20-byte frame may announce 16 at most; if it announces 14, the body is 2 bytes
    // and the last two are ignored.
    if (header->total_len < kHeaderAfterLength ||
        header->total_len - kHeaderAfterLength > wb_bin_stream_available_read(&m_control))
        return 0xFFFF;
    body_len = header->total_len - kHeaderAfterLength;
    if (body_len)
        memcpy(body, m_control.rpos, body_len);
    return body_len;
}

namespace {

// The n-th big-endian u32 of a body, or false when the body is too short.
bool readWord(const uchar *body, uint len, uint index, uint &value)
{
    // Index 1 needs 8 bytes and reads offsets 4 to 7. On failure value keeps what the caller
    // preset.
    if (!body || len < (index + 1) * 4)
        return false;
    value = wb_mach_get_4(body + index * 4);
    return true;
}

} // namespace

int CMessageParser::parse_connect_resp(const uchar *body, uint len, uint &result)
{
    return readWord(body, len, 0, result) ? 0 : -1;
}

// The start sequence is the second word, so a body under 8 bytes gives -1.
int CMessageParser::parse_reconnect_resp(const uchar *body, uint len, uint &start_seq)
{
    return readWord(body, len, 1, start_seq) ? 0 : -1;
}

int CMessageParser::parse_optinal_data(const uchar *data, uint len, uint &value)
{
    return readWord(data, len, 0, value) ? 0 : -1;
}

} // namespace ReliableSdk
