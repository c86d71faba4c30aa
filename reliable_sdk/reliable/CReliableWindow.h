#pragma once

#include "CCommonSocket.h"
#include "CMessageParser.h"

#include "su_platform.h"

#include <list>
#include <vector>

namespace ReliableSdk {

class IMessageRecver
{
public:
    virtual ~IMessageRecver() = default;
    virtual void on_message(ushort msgid, uchar *data, uint len) = 0;
};

enum WindowStatus {
    WindowConnectAccepted = 2,
    WindowReconnectSent = 3,
    WindowReconnectAnswered = 4,
    WindowLoginAnswered = 5,
};

class IReliableWindowStatusCallBack
{
public:
    virtual ~IReliableWindowStatusCallBack() = default;
    virtual void on_window_status(int status) = 0;
};

// Protocol state of one connection: the server-assigned uid, sequence numbers,
// acknowledgements, duplicate dropping and ordering of received frames. What was
// delivered stays delivered across the connection's reconnects, so a frame that
// the server sends again because its acknowledgement was lost is not delivered twice.
//
// The operations that send (connect, reconnect, heartbeat, get_seq) expect the
// caller to hold the connection's lock; on_recv_message takes it itself around
// parsing and acknowledging, and delivers without it.
class CReliableWindow
{
public:
    enum Result { Handled = 0, KickedOut = 1, ConnectRefused = 2, WindowFull = 3 };

    static const uint kBufferSize = 10240;
    static const uint kMaxBody = CCommonSocket::kMaxTotalLen - kHeaderAfterLength;
    static const uint kSeenWindow = 300;
    static const int kMaxConnectRequests = 6;
    // Ordered frames parked ahead of a gap; one more means the gap is not closing
    // on this connection, and a reconnect makes the server send it again.
    static const size_t kMaxParked = 256;

    CReliableWindow(ISocketHandler *socket,
                    CMessageParser *parser,
                    IMessageRecver *receiver,
                    IReliableWindowStatusCallBack *status_sink,
                    su_mutex_t lock = nullptr);
    virtual ~CReliableWindow() = default;

    CReliableWindow(const CReliableWindow &) = delete;
    CReliableWindow &operator=(const CReliableWindow &) = delete;

    int send_connect_req(uint first, uint second);
    int check_send_login(uint first, uint second);
    int send_reconnect_req(const uchar *token, uint len);
    int send_heartbeat(const uchar *token, uint token_len, const uchar *status, ushort status_len);
    // The last heartbeat sent on this connection has had no answer yet. The server answers
    // each one, so one still unanswered when the next is due means that nothing the server
    // sends gets through any more.
    bool heartbeat_unanswered() const { return m_heartbeatUnanswered; }
    // A Result; WindowFull leaves the frame unacknowledged.
    int on_recv_message(uchar *frame, uint len);
    // A frame the socket refused as over the limit (its 16-byte header): it is
    // acknowledged and takes its place in the order, but is never delivered.
    int on_refused_frame(const uchar *header, uint len);
    uint get_seq(ushort channel);
    // A login answer starts the stream afresh.
    void reset_startseq(uint start);
    // A reconnect answer resumes it: the expected sequence only moves forward.
    void resume_startseq(uint start);
    void update() {}

    void handle_noti(const MessageHeader &header, uchar *body, uint len);
    int send_common_ack(uint seq, ushort channel, uint uid);
    void clear_before_normal(uint seq);
    void clear_before_sequence(uint seq);
    uint get_uid() const { return m_uid; }

    uint expected_seq() const { return m_expectedSeq; }
    size_t pending_count() const { return m_pending.size(); }
    size_t seen_count() const { return m_seen.size(); }

private:
    struct Pending
    {
        MessageHeader header;
        std::vector<uchar> body; // with a NUL after the bytes
        uint len;
        bool refused;
    };

    void handle_reliable(const MessageHeader &header, uchar *body, uint len);
    int handle_sequence_reliable(const MessageHeader &header, uchar *body, uint len);
    int accept_sequence(const MessageHeader &header, uchar *body, uint len, bool refused);
    void check_sequence_callback();
    // Delivers the lowest parked frame (a refused one only takes its place) and expects
    // the one after it.
    void deliver_first_parked();
    void dump_sequence_seqs_list();
    void deliver(ushort msgid, uchar *body, uint len);
    void lock();
    void unlock();

    ISocketHandler *m_socket;
    IMessageRecver *m_receiver;
    IReliableWindowStatusCallBack *m_statusSink;
    uint m_expectedSeq = 1;
    uint m_uid = 0;
    uint m_sendSeq = 1;
    uint m_sequenceSendSeq = 1;
    int64_t m_lastConnectRequest = 0;
    bool m_heartbeatUnanswered = false;
    int m_connectRequests = 0;
    std::vector<uint> m_seen;
    std::list<Pending> m_pending;
    CMessageParser *m_parser;
    su_mutex_t m_lock;
    // Acknowledgements and control requests being built.
    uchar m_buffer[kBufferSize];
    // The body of the frame being handled, with room for a NUL after it.
    uchar m_body[kMaxBody + 1];
};

} // namespace ReliableSdk
