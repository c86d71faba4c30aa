/*
 * Runs one TCP client connection and cuts the bytes that arrive into length-prefixed frames.
 * Create opens the connection, but nothing is sent or received until CreateSuccess sets the
 * connected status; Reconnect does both steps itself. Outgoing bytes pass through a fixed buffer
 * that Flush empties as far as the kernel accepts them, and incoming bytes collect in a ring from
 * which ReceiveMsg takes one frame per call. Fatal transfer errors end in Destroy, which closes
 * the descriptor, tells the sink and empties both buffers, so that the next connection starts on a
 * fresh stream.
 */
#include "CCommonSocket.h"

#include "CMessageParser.h"
#include "host_check.h"
#include "reliable_clock.h"
#include "reliable_log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ReliableSdk {

namespace {

// Sentinel passed to Destroy when a frame length is outside the valid range.
const int kReasonInvalidLength = 9;

// These codes mean "not now" on a non-blocking socket; EINPROGRESS is what connect reports while
// the handshake is still running.
bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

// A dotted address is taken as it is, without a lookup. A name lookup blocks the caller, and the
// connect timeout does not cover it.
bool resolve(const char *host, int port, in_addr *address)
{
    if (inet_aton(host, address))
        return true;
    if (!is_valid_host_name(host)) {
        do_log(SdkLogInfo, " common socket invalid host:%s:%d", host, port);
        return false;
    }
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    // Asking for IPv4 only is what makes the cast of the result to sockaddr_in valid. The first
    // address found is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        do_log(SdkLogInfo, " common socket get host by name failed host:%s:%d", host, port);
        return false;
    }
    *address = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

// The sink may be null and is not owned. The destructor does not close the descriptor; Destroy or
// closeSocket does.
CCommonSocket::CCommonSocket(ISocketStatusCallBack *sink) : m_sink(sink)
{
    memset(m_sendBuffer, 0, sizeof(m_sendBuffer));
    memset(m_ring, 0, sizeof(m_ring));
    memset(m_host, 0, sizeof(m_host));
}

// The status is stored before the sink runs, so a sink that asks for socket_status sees the new
// value. The sink is called on each call, even when the status stays the same, and inside the
// caller's operation.
void CCommonSocket::setStatus(uint status)
{
    m_status = status;
    if (m_sink)
        m_sink->on_socket_status(static_cast<int>(status));
}

// An open descriptor is not enough: between Create and CreateSuccess the status still refuses
// transfers.
bool CCommonSocket::canTransfer() const
{
    return m_fd != -1 && (m_status == SocketConnected || m_status == SocketReconnected);
}

// The skip count belongs to the old stream too: left standing, it would swallow the first bytes of
// the next one.
void CCommonSocket::clearBuffers()
{
    m_sendLen = 0;
    m_ringCount = 0;
    m_ringStart = 0;
    m_skipRemaining = 0;
}

bool CCommonSocket::failCreate()
{
    ::close(m_fd);
    m_fd = -1;
    setStatus(SocketClosed);
    return false;
}

// Leaves the status unchanged on success; the caller goes on to CreateSuccess.
bool CCommonSocket::Create(const char *host, int port, int timeout, bool keepalive)
{
    if (!host) {
        do_log(SdkLogInfo, " common socket create server ip zero");
        return false;
    }
    if (!connectTo(host, port, timeout, keepalive))
        return false;
    do_log(SdkLogInfo, " common socket connect server success %s:%d", host, port);
    // Port 0 marks that no address is remembered yet. The first server reached is kept for
    // Reconnect, and a later Create to another one does not replace it.
    if (m_port == 0) {
        strncpy(m_host, host, sizeof(m_host) - 1);
        m_host[sizeof(m_host) - 1] = '\0';
        m_port = static_cast<uint>(port);
    }
    return true;
}

// Opens the descriptor and waits up to timeout seconds for the handshake. A descriptor from an
// earlier connection is closed first.
bool CCommonSocket::connectTo(const char *host, int port, int timeout, bool keepalive)
{
    if (m_fd != -1)
        ::close(m_fd);
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd == -1) {
        do_log(SdkLogInfo, " common socket new socket failed %s:%d", host, port);
        return false;
    }
    const int on = 1;
    if (keepalive && setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) != 0) {
        do_log(SdkLogInfo, " common socket keep alive failed %s:%d", host, port);
        return failCreate();
    }
    // Set before connect, so that connect returns at once and the select below can enforce the
    // timeout.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL, 0) | O_NONBLOCK);

    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (!resolve(host, port, &address.sin_addr))
        return failCreate();

    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
        do_log(SdkLogInfo, " common socket connect ok %s:%d ", host, port);
        return true;
    }
    if (!wouldBlock(errno)) {
        do_log(SdkLogInfo, " common socket connect server failed 1 %s:%d", host, port);
        return failCreate();
    }

    // select overwrites the sets it is given, so each condition gets its own copy.
    fd_set readSet, writeSet, errorSet;
    FD_ZERO(&readSet);
    FD_SET(m_fd, &readSet);
    writeSet = readSet;
    errorSet = readSet;
    timeval wait = {timeout, 0};
    const int ready = ::select(m_fd + 1, &readSet, &writeSet, &errorSet, &wait);
    if (ready == 0) {
        do_log(SdkLogInfo, " common socket connect server failed with timeout ret:%d %s:%d", ready,
               host, port);
        return failCreate();
    }
    if (ready < 0) {
        do_log(SdkLogInfo, " common socket connect server failed 2 ret:%d errno:%d %s:%d", ready,
               errno, host, port);
        return failCreate();
    }
    if (!FD_ISSET(m_fd, &writeSet)) {
        do_log(SdkLogInfo, "common socket connect success without fd ready%s:%d", host, port);
        return failCreate();
    }
    // A refused connect also reports itself writable, so the pending error decides.
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        do_log(SdkLogInfo, " common socket set socket opt error:%d %s:%d", errno, host, port);
        return failCreate();
    }
    if (error != 0) {
        do_log(SdkLogInfo, " common socket connect failed with errno:%d %s:%d", error, host, port);
        return failCreate();
    }
    if (FD_ISSET(m_fd, &readSet))
        do_log(SdkLogInfo, " common socket connect success with read&write ready to %s:%d", host,
               port);
    else
        do_log(SdkLogInfo, "common socket connect success with write ready but read no-ready %s:%d",
               host, port);
    return true;
}

// A first connection drops leftovers in the buffers; with reconnected true they stay as they are.
bool CCommonSocket::CreateSuccess(bool reconnected)
{
    if (!reconnected)
        clearBuffers();
    m_reconnect = false;
    m_reconnectCount = 0;
    setStatus(reconnected ? SocketReconnected : SocketConnected);
    return true;
}

// Makes one attempt and blocks for its duration. The count grows with each attempt and goes back
// to 0 on success or in Destroy.
bool CCommonSocket::Reconnect()
{
    const int64_t now = wall_seconds();
    // Attempts start at least two seconds apart: after one at second 100, a call at 101 is refused
    // and one at 102 goes ahead. A refused call changes no state.
    if (now - m_lastAttempt < 2)
        return false;
    do_log(SdkLogInfo, " common socket do reconnect");
    m_lastAttempt = now;
    ++m_reconnectCount;
    // Nothing of the old stream may be glued to the new one.
    clearBuffers();
    if (!Create(m_host, static_cast<int>(m_port), 1, false)) {
        m_fd = -1;
        // Create may have reported SocketClosed already; the sink hears SocketDisconnected last.
        setStatus(SocketDisconnected);
        return false;
    }
    do_log(SdkLogInfo, " common socket do reconnect success");
    m_reconnect = false;
    m_reconnectCount = 0;
    do_log(SdkLogInfo, " common socket CreateSuccess status:%d", SocketReconnected);
    setStatus(SocketReconnected);
    return true;
}

int CCommonSocket::send_message(uchar *data, uint len)
{
    // A length such as 4294967295 would turn into -1 in the cast. Clamped to 8193 it stays
    // positive and still exceeds the buffer, so SendMsg takes its overflow path.
    if (len > static_cast<uint>(kSendBufferSize))
        len = kSendBufferSize + 1; // still too large, without overflowing the int below
    return SendMsg(data, static_cast<int>(len)) ? 0 : -1;
}

// Queues the whole message or none of it, since a partly queued frame would shift the frame
// boundaries at the peer. True means accepted into the buffer, not delivered.
bool CCommonSocket::SendMsg(void *data, int len)
{
    if (!data || len <= 0 || !canTransfer())
        return false;
    // With 8000 bytes waiting, 500 more exceed 8192, so a flush comes first. If it sends 7000, the
    // 1000 left and the 500 fit; if it sends nothing, the connection is given up.
    if (m_sendLen + len > kSendBufferSize) {
        Flush();
        if (m_sendLen + len > kSendBufferSize) {
            Destroy(true, 1);
            return false;
        }
    }
    memcpy(m_sendBuffer + m_sendLen, data, static_cast<size_t>(len));
    m_sendLen += len;
    Flush();
    return true;
}

// Makes a single send call. True means that no error occurred; bytes may remain, and they wait for
// the next Flush or SendMsg.
bool CCommonSocket::Flush()
{
    if (!canTransfer())
        return false;
    if (m_sendLen == 0)
        return true;
    // MSG_NOSIGNAL turns a write to a closed connection into an error code instead of a SIGPIPE
    // that could end the process.
    const ssize_t sent = ::send(m_fd, m_sendBuffer, static_cast<size_t>(m_sendLen), MSG_NOSIGNAL);
    if (sent <= 0) {
        if (sent < 0 && wouldBlock(errno))
            return true;
        do_log(SdkLogInfo, " common socket flush has error do destroy");
        Destroy(true, 6);
        return false;
    }
    // After 200 of 300 bytes are sent, the other 100 move to the front, which keeps the order and
    // lets new data be appended at m_sendLen.
    m_sendLen -= static_cast<int>(sent);
    if (m_sendLen > 0)
        memmove(m_sendBuffer, m_sendBuffer + sent, static_cast<size_t>(m_sendLen));
    return true;
}

// Fills the free part of the ring with up to two reads. True also covers "nothing there for now",
// so callers check m_ringCount again afterwards.
bool CCommonSocket::recvFromSock()
{
    if (m_ringCount >= kRingSize || m_fd == -1)
        return false;
    // With start 65000 and count 100, writing begins at 65100 with 436 bytes up to the ring's end.
    // With count 1000 the data already wraps, so writing begins at 464 and the 64536 free bytes
    // end just before the start.
    const int end = m_ringStart + m_ringCount;
    const bool wrapped = end >= kRingSize;
    const int writeAt = wrapped ? end - kRingSize : end;
    const int space = wrapped ? kRingSize - m_ringCount : kRingSize - end;
    const int got = readIntoRing(writeAt, space, 4, 5);
    if (got <= 0)
        return got == 0;
    // The free space wraps to the front of the ring: read on into it.
    if (!wrapped && got == space && m_ringCount < kRingSize &&
        readIntoRing(0, kRingSize - m_ringCount, 2, 3) < 0) {
        return false;
    }
    return m_ringCount <= kRingSize;
}

// Reads at most `room` bytes into the ring at `at`. Returns the count read, 0 when the
// socket has nothing for now, or -1 once the socket is destroyed with `closedReason`
// (the peer closed) or `failedReason` (a read error).
int CCommonSocket::readIntoRing(int at, int room, int closedReason, int failedReason)
{
    const ssize_t got = ::recv(m_fd, m_ring + at, static_cast<size_t>(room), 0);
    if (got == 0) {
        Destroy(true, closedReason);
        return -1;
    }
    if (got < 0) {
        if (wouldBlock(errno))
            return 0;
        Destroy(true, failedReason);
        return -1;
    }
    m_ringCount += static_cast<int>(got);
    return static_cast<int>(got);
}

// Needs at least four bytes in the ring. The length is big-endian, so 00 00 01 00 gives 256, and
// it is read byte by byte because it may wrap.
uint32_t CCommonSocket::peekLength() const
{
    uint32_t totalLen = 0;
    for (int i = 0; i < 4; ++i)
        totalLen = (totalLen << 8) | m_ring[(m_ringStart + i) % kRingSize];
    return totalLen;
}

// Copies the first n unread bytes, in two pieces when they wrap.
void CCommonSocket::copyOut(void *out, int n) const
{
    // The caller makes sure that n bytes are there. From start 65530, a 16-byte copy takes 6 bytes
    // at the end and 10 at the front.
    const int firstPart = n <= kRingSize - m_ringStart ? n : kRingSize - m_ringStart;
    memcpy(out, m_ring + m_ringStart, static_cast<size_t>(firstPart));
    memcpy(static_cast<uchar *>(out) + firstPart, m_ring, static_cast<size_t>(n - firstPart));
}

// The count must cover n; start 65530 moved on by 16 becomes 10.
void CCommonSocket::consume(int n)
{
    m_ringStart = (m_ringStart + n) % kRingSize;
    m_ringCount -= n;
}

// Passes over what is left of a refused frame; true once it is all gone.
bool CCommonSocket::discardRefused()
{
    while (m_skipRemaining > 0) {
        // Refilling inside the loop lets a refused frame be longer than the ring itself.
        if (m_ringCount == 0 && (!recvFromSock() || m_ringCount == 0))
            return false;
        // The smaller of the two keeps the bytes of the following frame in the ring.
        const int drop = static_cast<int>(std::min<int64_t>(m_ringCount, m_skipRemaining));
        consume(drop);
        m_skipRemaining -= drop;
    }
    return true;
}

// False covers both "no whole frame yet" and a lost connection, and leaves len unchanged. Partial
// frames stay in the ring for the next call.
bool CCommonSocket::ReceiveMsg(void *out, int &len)
{
    const int capacity = len;
    m_lastRefused = false;
    if (!out || capacity <= 0) {
        do_log(SdkLogInfo, " common socket recv msg failed 1 nsize:%d", capacity);
        return false;
    }
    if (!canTransfer()) {
        do_log(SdkLogInfo, " common socket recv msg failed 2");
        return false;
    }
    // Frames that cannot be handed out are passed over; keep going, so that no
    // whole frame is left waiting in the ring behind them.
    for (;;) {
        if (!discardRefused())
            return false;
        // The smallest valid frame is 16 bytes, so a shorter rest calls for a read first.
        if (m_ringCount <= 15 && (!recvFromSock() || m_ringCount < 12))
            return false;

        const uint32_t totalLen = peekLength();
        if (totalLen < 12 || totalLen > kMaxSkippedTotalLen) {
            do_log(SdkLogError,
                   " common socket recv msg packsize invalid too small or large packsize:%ld",
                   static_cast<long>(totalLen));
            // The stream has lost its frame boundaries: start over on a new connection.
            Destroy(true, kReasonInvalidLength);
            return false;
        }
        // The length leaves out its own four bytes. A total of 20000 means 20004 bytes on the
        // wire: 16 are taken as the header and 19988 remain to be skipped.
        if (totalLen > kMaxTotalLen) {
            const int headerLen = int(kFrameHeaderSize);
            if (m_ringCount < headerLen && (!recvFromSock() || m_ringCount < headerLen))
                return false;
            uchar header[kFrameHeaderSize];
            copyOut(header, headerLen);
            do_log(SdkLogError,
                   " common socket recv msg over limit, refused packsize:%u msgid:%u channel:%u "
                   "seq:%u",
                   totalLen, wb_mach_get_2(header + 4), wb_mach_get_2(header + 6),
                   wb_mach_get_4(header + 12));
            consume(headerLen);
            m_skipRemaining = int64_t(totalLen) + 4 - headerLen;
            // The result does not matter here: whatever has not arrived is skipped at the start of
            // a later call, and the header is already in a local copy.
            discardRefused();
            if (capacity < headerLen)
                continue;
            memcpy(out, header, kFrameHeaderSize);
            len = headerLen;
            m_lastRefused = true;
            return true;
        }
        const int frameLen = static_cast<int>(totalLen) + 4;
        // The largest accepted frame, 16388 bytes, fits into the ring, so waiting for the whole of
        // it cannot fill the ring up.
        if (m_ringCount < frameLen && (!recvFromSock() || m_ringCount < frameLen)) {
            // The read may have destroyed the connection, in which case there is nothing to wait
            // for.
            if (canTransfer())
                do_log(SdkLogNotice,
                       " common socket recv msg waiting the full package packsieze:%d", frameLen);
            return false;
        }
        if (frameLen > capacity) {
            do_log(SdkLogError,
                   " common socket recv msg larger than buffer, skipped packsize:%d cap:%d",
                   frameLen, capacity);
            // The frame is complete in the ring, so it can be dropped in one step and the next one
            // tried.
            consume(frameLen);
            continue;
        }
        copyOut(out, frameLen);
        consume(frameLen);
        len = frameLen;
        return true;
    }
}

// Ends the connection and reports SocketClosed, then SocketDisconnected. The reason goes only into
// the log. Without a reconnect, the last sent bytes get a chance to reach the peer before the
// close.
void CCommonSocket::Destroy(bool reconnect, int reason)
{
    do_log(SdkLogInfo,
           " common socket do destroy reconnect:%d counter:%d socket_status:%d reason:%d",
           reconnect, m_reconnectCount, m_status, reason);
    if (m_fd != -1 && !reconnect)
        drainBeforeClose();
    if (m_fd != -1)
        ::close(m_fd);
    setStatus(SocketClosed);
    do_log(SdkLogInfo, " common socket do destroy 2 reconnect:%d socket_status:%d", reconnect,
           m_status);
    m_fd = -1;
    m_reconnect = reconnect;
    setStatus(SocketDisconnected);
    do_log(SdkLogInfo, " common socket do destroy 3 reconnect:%d socket_status:%d", reconnect,
           m_status);
    m_reconnectCount = 0;
    // Bytes of a dead connection never go out on, or mix with, the next one.
    clearBuffers();
}

void CCommonSocket::drainBeforeClose()
{
    // Closing with unread input makes the kernel reset the connection, and a
    // reset can discard what was just sent (the logout message) at the peer.
    ::shutdown(m_fd, SHUT_WR);
    uchar scratch[4096];
    // MSG_DONTWAIT and the limit of 64 reads, at most 256 KiB, keep a peer that goes on sending
    // from holding up the close.
    for (int i = 0; i < 64; ++i) {
        if (::recv(m_fd, scratch, sizeof(scratch), MSG_DONTWAIT) <= 0)
            break;
    }
}

// Finds out whether the peer has closed, without waiting. An idle connection counts as alive.
bool CCommonSocket::Check()
{
    if (m_fd == -1)
        return false;
    char byte = 0;
    // Peeking leaves the byte in the socket; taking it would cut a hole into the next frame.
    const ssize_t got = ::recv(m_fd, &byte, 1, MSG_PEEK);
    if (got == 0) {
        Destroy(true, 7);
        return false;
    }
    if (got < 0 && !wouldBlock(errno)) {
        Destroy(true, 8);
        return false;
    }
    return true;
}

// Closes without draining and reports SocketClosed alone. Unlike Destroy, it leaves the buffers
// and the reconnect count as they are.
void CCommonSocket::closeSocket()
{
    if (m_fd != -1)
        ::close(m_fd);
    m_fd = -1;
    setStatus(SocketClosed);
}

// Judges errno of the calling thread, so it has to follow the failed socket call before another
// call changes that value.
bool CCommonSocket::hasError()
{
    return !wouldBlock(errno);
}

} // namespace ReliableSdk
