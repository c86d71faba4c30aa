#pragma once

#include "bin_stream.h"

namespace ReliableSdk {

// Size of the fixed frame header on the wire.
const uint kFrameHeaderSize = 16;
// total_len counts the bytes after the length field itself.
const uint kHeaderAfterLength = 12;

struct MessageHeader
{
    uint32_t total_len;
    uint16_t msgid;
    uint16_t channel;
    uint32_t uid;
    uint32_t seq;
};

struct CommonAck
{
    uint32_t seq;
    uint16_t channel;
};

// Builds every frame the client sends and parses every frame it reads. Each
// builder writes the whole frame into `out`, which must hold it.
class CMessageParser
{
public:
    CMessageParser();
    virtual ~CMessageParser();

    CMessageParser(const CMessageParser &) = delete;
    CMessageParser &operator=(const CMessageParser &) = delete;

    int pack_message(
        uint channel, ushort msgid, uint seq, const uchar *body, uint n, uchar *out, uint &out_len);
    int pack_common_ack(uint channel, ushort msgid, uint seq, uint uid, uchar *out, uint &out_len);
    int pack_connect_req(uint channel,
                         ushort msgid,
                         uint seq,
                         uint uid,
                         uint first,
                         uint second,
                         uchar *out,
                         uint &out_len);
    int pack_reconnect_req(uint channel,
                           ushort msgid,
                           uint seq,
                           uint uid,
                           const uchar *token,
                           uint n,
                           uchar *out,
                           uint &out_len);
    int pack_heartbeat_req(uint channel,
                           ushort msgid,
                           uint seq,
                           uint uid,
                           const uchar *token,
                           uint n,
                           const uchar *status,
                           ushort m,
                           uchar *out,
                           uint &out_len);

    int pack_header(bin_stream_t *stream, MessageHeader *header);
    int pack_ack(bin_stream_t *stream, CommonAck *ack);

    // Copies total_len - 12 body bytes into `body`, which must hold len - 16
    // bytes. Returns the body length, or 0xFFFF for a frame that is shorter
    // than it announces or too short to hold a header (body untouched).
    uint
    parse_message(const uchar *frame, uint len, MessageHeader *header, uchar *body, uint &body_len);
    int parse_connect_resp(const uchar *body, uint len, uint &result);
    int parse_reconnect_resp(const uchar *body, uint len, uint &start_seq);
    int parse_optinal_data(const uchar *data, uint len, uint &value);

    void set_uid(uint uid) { m_uid = uid; }

private:
    void
    begin(bin_stream_t *stream, uint total_len, ushort msgid, uint channel, uint uid, uint seq);
    int finish(bin_stream_t *stream, uchar *out, uint &out_len);
    int load(const uchar *data, uint len);

    uint m_uid = 0;
    bin_stream_t m_control;
    bin_stream_t m_message;
};

} // namespace ReliableSdk
