#pragma once

#include "bin_stream.h"

namespace ReliableSdk {

enum SocketStatus {
    SocketNeverConnected = 0,
    SocketDisconnected = 1,
    SocketConnected = 2,
    SocketReconnected = 3,
    SocketClosed = 4,
};

class ISocketHandler
{
public:
    virtual ~ISocketHandler() = default;
    // 0 sent or buffered, -1 refused.
    virtual int send_message(uchar *data, uint len) = 0;
    virtual uint socket_status() = 0;
    virtual uint reconnect_count() = 0;
    virtual int out_buf_len() = 0;
};

class ISocketStatusCallBack
{
public:
    virtual ~ISocketStatusCallBack() = default;
    virtual void on_socket_status(int status) = 0;
};

// One non-blocking TCP connection: a fixed send buffer and a receive ring that
// cuts the incoming bytes into whole frames. It does not lock; its owner
// serialises every call.
class CCommonSocket : public ISocketHandler
{
public:
    static const int kSendBufferSize = 8192;
    static const int kRingSize = 65536;
    // Largest total_len accepted on receipt, and so the largest frame a caller receives.
    static const uint kMaxTotalLen = 16384;
    static const int kMaxFrameLen = kMaxTotalLen + 4;
    // An over-limit frame up to this total_len is passed over. A larger length is no
    // plausible frame but a stream that has lost its frame boundaries: believing it would
    // silence the channel while megabytes are skipped, so the connection starts over.
    static const uint kMaxSkippedTotalLen = 8 * kMaxTotalLen;

    explicit CCommonSocket(ISocketStatusCallBack *sink);
    ~CCommonSocket() override = default;

    CCommonSocket(const CCommonSocket &) = delete;
    CCommonSocket &operator=(const CCommonSocket &) = delete;

    bool Create(const char *host, int port, int timeout, bool keepalive);
    bool CreateSuccess(bool reconnected);
    bool Reconnect();

    int send_message(uchar *data, uint len) override;
    bool SendMsg(void *data, int len);
    bool Flush();
    // On entry len is the capacity of out; on success the frame's length. A frame
    // over the protocol's limit is refused: its 16-byte header comes out alone
    // (last_refused() is then true, so the owner can acknowledge it) and the rest
    // of it is passed over as it arrives.
    bool ReceiveMsg(void *out, int &len);
    bool last_refused() const { return m_lastRefused; }
    void Destroy(bool reconnect, int reason);

    uint socket_status() override { return m_status; }
    uint reconnect_count() override { return m_reconnectCount; }
    int out_buf_len() override { return m_sendLen; }

    bool Check();
    void closeSocket();
    static bool hasError();

    int descriptor() const { return m_fd; }
    int ring_count() const { return m_ringCount; }
    // Bytes of a refused frame still to be passed over.
    int64_t skip_remaining() const { return m_skipRemaining; }

private:
    bool connectTo(const char *host, int port, int timeout, bool keepalive);
    bool failCreate();
    bool recvFromSock();
    int readIntoRing(int at, int room, int closedReason, int failedReason);
    bool canTransfer() const;
    void setStatus(uint status);
    void clearBuffers();
    void drainBeforeClose();
    uint32_t peekLength() const;
    void copyOut(void *out, int n) const;
    void consume(int n);
    bool discardRefused();

    int m_fd = -1;
    uchar m_sendBuffer[kSendBufferSize];
    int m_sendLen = 0;
    uchar m_ring[kRingSize];
    int m_ringCount = 0;
    int m_ringStart = 0;
    int64_t m_skipRemaining = 0;
    bool m_lastRefused = false;
    char m_host[256];
    uint m_port = 0;
    bool m_reconnect = false;
    uint m_reconnectCount = 0;
    int64_t m_lastAttempt = 0;
    uint m_status = SocketNeverConnected;
    ISocketStatusCallBack *m_sink = nullptr;
};

} // namespace ReliableSdk
