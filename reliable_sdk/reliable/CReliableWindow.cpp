/*
 * Keeps the protocol state of one connection and sends its control requests. A received frame is
 * parsed into m_body and switched first on msgid, for protocol answers, then on channel: 1 is
 * delivered at once, 2 is acknowledged and checked against m_seen for duplicates, 3 is
 * acknowledged and parked in m_pending until m_expectedSeq reaches it. Login and reconnect answers
 * set where that ordered stream goes on. Outgoing control frames are built in the one m_buffer, so
 * building and sending must stay together under the connection's lock.
 */
#include "CReliableWindow.h"

#include "CCommonSocket.h"
#include "reliable_clock.h"
#include "reliable_log.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

namespace ReliableSdk {

namespace {

enum ProtocolMsgId : ushort {
    MsgAck = 10,
    MsgReconnectReq = 11,
    MsgReconnectResp = 12,
    MsgHeartbeat = 13,
    MsgHeartbeatResp = 14,
    MsgKickOut = 15,
    MsgConnectReq = 16,
    MsgConnectResp = 17,
    MsgLoginResp = 101,
};

} // namespace

// The pointers are borrowed: the window deletes none of them, so they must outlive it. A null lock
// turns lock() and unlock() into no-ops, and a null receiver or status sink is skipped.
CReliableWindow::CReliableWindow(ISocketHandler *socket,
                                 CMessageParser *parser,
                                 IMessageRecver *receiver,
                                 IReliableWindowStatusCallBack *status_sink,
                                 su_mutex_t lock)
    : m_socket(socket)
    , m_receiver(receiver)
    , m_statusSink(status_sink)
    , m_parser(parser)
    , m_lock(lock)
{
    memset(m_buffer, 0, sizeof(m_buffer));
    memset(m_body, 0, sizeof(m_body));
}

void CReliableWindow::lock()
{
    if (m_lock)
        su_mutex_lock(m_lock);
}

void CReliableWindow::unlock()
{
    if (m_lock)
        su_mutex_unlock(m_lock);
}

int CReliableWindow::send_connect_req(uint first, uint second)
{
    // A new connection: what went unanswered on an earlier one says nothing about it.
    m_heartbeatUnanswered = false;
    uint len = 0;
    m_parser->pack_connect_req(1, MsgConnectReq, 0, m_uid, first, second, m_buffer, len);
    const int rc = m_socket->send_message(m_buffer, len);
    // Time and count are updated even when the send failed, so a failing socket uses up the
    // attempts too.
    m_lastConnectRequest = clock_seconds();
    ++m_connectRequests;
    return rc;
}

// Sends again once more than two seconds have passed: a request at second 10 is repeated at 13.
// The call that brings the count to kMaxConnectRequests returns -2, which ends the worker's loop.
// A login answer sets the count back to 0.
int CReliableWindow::check_send_login(uint first, uint second)
{
    if (clock_seconds() - m_lastConnectRequest > 2)
        send_connect_req(first, second);
    return m_connectRequests < kMaxConnectRequests ? 0 : -2;
}

int CReliableWindow::send_reconnect_req(const uchar *token, uint len)
{
    // A heartbeat lost with the old connection must not count against the new one, or the next
    // do_heartbeat would tear it down at once.
    m_heartbeatUnanswered = false;
    // Reported before the send, so that a status change raised during the send is not overwritten
    // by this one.
    if (m_statusSink)
        m_statusSink->on_window_status(WindowReconnectSent);
    uint out = 0;
    m_parser->pack_reconnect_req(1, MsgReconnectReq, 0, m_uid, token, len, m_buffer, out);
    return m_socket->send_message(m_buffer, out);
}

int CReliableWindow::send_heartbeat(const uchar *token,
                                    uint token_len,
                                    const uchar *status,
                                    ushort status_len)
{
    uint out = 0;
    m_parser->pack_heartbeat_req(1, MsgHeartbeat, 0, m_uid, token, token_len, status, status_len,
                                 m_buffer, out);
    const int rc = m_socket->send_message(m_buffer, out);
    // An answer can be expected only for a heartbeat that was handed over, so a failed send leaves
    // the flag false.
    m_heartbeatUnanswered = rc == 0;
    if (rc != 0)
        do_log(SdkLogInfo,
               "send_heartbeat send_message faild:socket_status:%d,reconnect_count:%d,"
               "socket_out_buf_len:%d",
               m_socket->socket_status(), m_socket->reconnect_count(), m_socket->out_buf_len());
    return rc;
}

int CReliableWindow::send_common_ack(uint seq, ushort channel, uint uid)
{
    // The receive path arrives here without the lock, and m_buffer and the parser's control stream
    // are shared with the other requests. The lock is kept until the send has taken the bytes.
    lock();
    uint out = 0;
    m_parser->pack_common_ack(channel, MsgAck, seq, uid, m_buffer, out);
    const int rc = m_socket->send_message(m_buffer, out);
    unlock();
    return rc;
}

// Channel 3 counts separately from the others; both counters start at 1 and the value returned is
// the one before the increment.
uint CReliableWindow::get_seq(ushort channel)
{
    return channel == 3 ? m_sequenceSendSeq++ : m_sendSeq++;
}

int CReliableWindow::on_recv_message(uchar *frame, uint len)
{
    // Checked before parsing, because parse_message copies into m_body without knowing its size.
    if (!frame || len > uint(CCommonSocket::kMaxFrameLen)) {
        do_log(SdkLogError, "on recv message rejected buf_len:%u", len);
        return Handled;
    }
    MessageHeader header = {};
    uint bodyLen = 0;
    uchar *body = m_body;
    // Parsing uses the parser's control stream, which the request builders write to as well. Once
    // the body is in m_body the lock can go.
    lock();
    const uint parsed = m_parser->parse_message(frame, len, &header, body, bodyLen);
    unlock();
    do_log(SdkLogDebug,
           "on recv message msgid:%d total_len:%d uid:%d channel:%d seq:%d buf_len:%d "
           "body_len:%d parse res:%d",
           header.msgid, header.total_len, header.uid, header.channel, header.seq, len, bodyLen,
           parsed);
    if (parsed == 0xFFFF)
        return Handled;

    switch (header.msgid) {
    case MsgReconnectResp: {
        m_uid = header.uid;
        uint start = 0;
        // A body too short for the word leaves start at 0, and resuming at 0 does not move the
        // expected sequence. Parked frames that can go out are delivered before the sink hears of
        // the reconnect.
        m_parser->parse_reconnect_resp(body, bodyLen, start);
        resume_startseq(start);
        if (m_statusSink)
            m_statusSink->on_window_status(WindowReconnectAnswered);
        return Handled;
    }
    case MsgHeartbeatResp:
        m_heartbeatUnanswered = false;
        return Handled;
    case MsgKickOut:
        return KickedOut;
    case MsgConnectResp: {
        uint result = 0;
        m_parser->parse_connect_resp(body, bodyLen, result);
        if (result == 1)
            return ConnectRefused;
        if (m_statusSink)
            m_statusSink->on_window_status(WindowConnectAccepted);
        return Handled;
    }
    case MsgLoginResp: {
        m_uid = header.uid;
        uint start = 0;
        // The start sequence trails the application text; a body too short to
        // carry it counts as a fresh start.
        if (bodyLen >= 4) {
            // With a 10-byte body the word sits at offset 6 and bodyLen becomes 6, so the
            // application sees the text alone.
            m_parser->parse_optinal_data(body + bodyLen - 4, 4, start);
            bodyLen -= 4;
        }
        // Must come before the switch on channel below: this case breaks instead of returning, so
        // the login answer itself is then handled as a message and judged against the new state.
        reset_startseq(start);
        if (m_statusSink)
            m_statusSink->on_window_status(WindowLoginAnswered);
        m_connectRequests = 0;
        break;
    }
    default:
        break;
    }

    switch (header.channel) {
    case 1:
        handle_noti(header, body, bodyLen);
        return Handled;
    case 2:
        handle_reliable(header, body, bodyLen);
        return Handled;
    case 3:
        return handle_sequence_reliable(header, body, bodyLen);
    default:
        return Handled;
    }
}

int CReliableWindow::on_refused_frame(const uchar *frame, uint len)
{
    if (!frame || len < kFrameHeaderSize)
        return Handled;
    MessageHeader header = {};
    header.total_len = wb_mach_get_4(frame);
    header.msgid = wb_mach_get_2(frame + 4);
    header.channel = wb_mach_get_2(frame + 6);
    header.uid = wb_mach_get_4(frame + 8);
    header.seq = wb_mach_get_4(frame + 12);
    do_log(SdkLogError, "refused frame msgid:%d total_len:%u channel:%d seq:%u", header.msgid,
           header.total_len, header.channel, header.seq);
    switch (header.channel) {
    case 2:
        // Sending it again would not make it fit: acknowledge it, deliver nothing.
        send_common_ack(header.seq, header.channel, header.uid);
        return Handled;
    case 3:
        // The body is gone, but the number must still be used up, or every later ordered frame
        // would wait behind the gap.
        return accept_sequence(header, nullptr, 0, true);
    default:
        return Handled;
    }
}

// The receiver may use body during the call only: it points into m_body, which the next frame
// overwrites, or into a parked entry that is destroyed afterwards.
void CReliableWindow::deliver(ushort msgid, uchar *body, uint len)
{
    if (m_receiver)
        m_receiver->on_message(msgid, body, len);
}

void CReliableWindow::handle_noti(const MessageHeader &header, uchar *body, uint len)
{
    body[len] = '\0';
    do_log(SdkLogDebug, "handle noti msgid:%d buf_len:%d data:%s", header.msgid, len,
           reinterpret_cast<const char *>(body));
    deliver(header.msgid, body, len);
}

void CReliableWindow::handle_reliable(const MessageHeader &header, uchar *body, uint len)
{
    do_log(SdkLogDebug, "handle reliable msgid:%d seq:%d", header.msgid, header.seq);
    body[len] = '\0';
    // Acknowledged before the duplicate check, since a repeated frame suggests that the earlier
    // acknowledgement was lost.
    send_common_ack(header.seq, header.channel, header.uid);
    if (std::find(m_seen.begin(), m_seen.end(), header.seq) != m_seen.end())
        return;
    deliver(header.msgid, body, len);
    m_seen.push_back(header.seq);
    // The test keeps the unsigned subtraction from wrapping. For seq 500 the oldest number kept is
    // 200, so 200 to 500 can stay, 301 numbers, which is the limit applied below.
    if (header.seq > kSeenWindow) {
        const uint oldest = header.seq - kSeenWindow;
        m_seen.erase(std::remove_if(m_seen.begin(), m_seen.end(),
                                    [oldest](uint seq) { return seq < oldest; }),
                     m_seen.end());
    }
    // Frames arriving in falling order are never that far behind the current one; the window
    // still holds only the latest of them, so memory and the look-up above stay bounded.
    if (m_seen.size() > kSeenWindow + 1)
        m_seen.erase(m_seen.begin());
}

int CReliableWindow::handle_sequence_reliable(const MessageHeader &header, uchar *body, uint len)
{
    do_log(SdkLogDebug, "handle reliable sequence msgid:%d seq:%d", header.msgid, header.seq);
    return accept_sequence(header, body, len, false);
}

int CReliableWindow::accept_sequence(const MessageHeader &header,
                                     uchar *body,
                                     uint len,
                                     bool refused)
{
    if (header.seq < m_expectedSeq) {
        do_log(SdkLogDebug,
               "handle reliable sequence recvd delay msgid:%d seq:%d just ack & ignore",
               header.msgid, header.seq);
        send_common_ack(header.seq, header.channel, header.uid);
        return Handled;
    }
    auto at = m_pending.begin();
    // m_pending stays sorted by seq without duplicates. With 7 and 9 parked, frame 8 stops at 9
    // and is inserted before it; a second 7 is just acknowledged again.
    for (; at != m_pending.end(); ++at) {
        if (at->header.seq == header.seq) {
            send_common_ack(header.seq, header.channel, header.uid);
            return Handled;
        }
        if (at->header.seq > header.seq)
            break;
    }
    // The expected frame is let in even when the list is full, because it closes the gap and lets
    // parked frames out. Any other one is turned away without an acknowledgement, and read_frames
    // then starts a reconnect.
    if (header.seq != m_expectedSeq && m_pending.size() >= kMaxParked) {
        do_log(SdkLogError, "handle reliable sequence window full expected:%u seq:%u parked:%u",
               m_expectedSeq, header.seq, uint(m_pending.size()));
        return WindowFull;
    }
    Pending entry{header, std::vector<uchar>(), len, refused};
    if (body)
        entry.body.assign(body, body + len);
    entry.body.push_back('\0');
    m_pending.insert(at, std::move(entry));
    send_common_ack(header.seq, header.channel, header.uid);
    check_sequence_callback();
    return Handled;
}

// Looking at the front is enough in a sorted list. Expecting 5 with 5, 6 and 8 parked, it delivers
// 5 and 6, then stops with 7 expected.
void CReliableWindow::check_sequence_callback()
{
    while (!m_pending.empty() && m_pending.front().header.seq == m_expectedSeq)
        deliver_first_parked();
    dump_sequence_seqs_list();
}

void CReliableWindow::deliver_first_parked()
{
    // Taken off the list first so that the delivery sees a consistent window.
    Pending entry = std::move(m_pending.front());
    m_pending.pop_front();
    m_expectedSeq = entry.header.seq + 1;
    if (!entry.refused)
        deliver(entry.header.msgid, entry.body.data(), entry.len);
}

void CReliableWindow::dump_sequence_seqs_list()
{
    if (!debug_log_enabled())
        return;
    char line[1024];
    int used = snprintf(line, sizeof(line), "sequnece expected: %u, seq list :", m_expectedSeq);
    bool first = true;
    for (const Pending &entry : m_pending) {
        // One more entry takes at most 12 bytes: a comma, ten digits and the NUL. Stopping here
        // cuts a long list short instead of overrunning line.
        if (used < 0 || used >= int(sizeof(line)) - 12)
            break;
        used += snprintf(line + used, sizeof(line) - size_t(used), first ? "%u" : ",%u",
                         entry.header.seq);
        first = false;
    }
    do_log(SdkLogDebug, "%s", line);
}

// Unlike resume_startseq, this can also move the expected sequence down. A start of 0 or 1 empties
// both lists; with a higher one, such as 20, entry 15 is dropped and 25 stays.
void CReliableWindow::reset_startseq(uint start)
{
    if (start > 1) {
        clear_before_normal(start);
        clear_before_sequence(start);
    } else {
        m_seen.clear();
        m_pending.clear();
    }
    m_expectedSeq = start;
    do_log(SdkLogInfo, "reset start seq:%d", start);
}

// Expecting 5 with 7, 9 and 10 parked, a start of 9 delivers 7, raises the expected sequence from
// 8 to 9, and the final check delivers 9 and 10, leaving 11 expected.
void CReliableWindow::resume_startseq(uint start)
{
    // The server may move past frames it gave up on, but never back: frames
    // below the expected sequence were delivered already. Parked frames were
    // acknowledged, so it will not send them again: those below the new start go
    // out now, in order, and only the frames it gave up on are missing.
    while (!m_pending.empty() && m_pending.front().header.seq < start)
        deliver_first_parked();
    if (start > m_expectedSeq)
        m_expectedSeq = start;
    do_log(SdkLogInfo, "resume start seq:%d expected:%d", start, m_expectedSeq);
    check_sequence_callback();
}

// The bound is inclusive: 5 removes 5 as well and keeps 6. Zero means everything, here and in
// clear_before_sequence.
void CReliableWindow::clear_before_normal(uint seq)
{
    if (seq == 0) {
        m_seen.clear();
        return;
    }
    m_seen.erase(std::remove_if(m_seen.begin(), m_seen.end(), [seq](uint s) { return s <= seq; }),
                 m_seen.end());
}

void CReliableWindow::clear_before_sequence(uint seq)
{
    if (seq == 0) {
        m_pending.clear();
        return;
    }
    m_pending.remove_if([seq](const Pending &entry) { return entry.header.seq <= seq; });
}

} // namespace ReliableSdk
