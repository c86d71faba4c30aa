/*
 * Moves frames over non-blocking TCP sockets, with the helpers to listen, connect, accept and wake
 * a thread that sits in poll(). Incoming bytes go from recv through the frame cutter to a
 * callback; outgoing frames are appended by send() and leave in flush(). The outgoing buffer and
 * its offset are what threads share, under m_mutex. send() neither writes to the socket nor wakes
 * anyone, so its caller has to see to it that flush() runs.
 */
#include "WireConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Zontra {
namespace Internal {

namespace {

// On Linux an accepted socket does not inherit these flags from its listener, so acceptTcp() comes
// through here as well.
void makeNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Small frames go out at once: a stroke's segment should not wait for the next one.
void noDelay(int fd)
{
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Writes never raise SIGPIPE: a peer that went away is a failed write.
constexpr int kSendFlags = MSG_NOSIGNAL;

} // namespace

// Takes over the descriptor: the destructor closes it.
WireConnection::WireConnection(int fd) : m_fd(fd) {}

WireConnection::~WireConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The budget keeps one busy peer from holding the polling thread; what is left stays in the socket
// for the next call. With a budget of 100000, the first recv asks for 65536 bytes and, if it got
// them all, the second for 34464.
WireConnection::Read WireConnection::read(size_t budget,
                                          const std::function<bool(uint8_t, Wire::Reader &)> &frame)
{
    char chunk[64 * 1024];
    size_t taken = 0;
    while (taken < budget) {
        const ssize_t got = ::recv(m_fd, chunk, std::min(sizeof chunk, budget - taken), 0);
        // The length asked for is above 0 here, so 0 bytes mean that the peer ended the
        // connection.
        if (got == 0)
            return Read::Closed;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // The socket is drained for now, which leaves the connection open.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return Read::Closed;
        }
        taken += size_t(got);
        heard = Clock::now();
        m_in.append(chunk, size_t(got));
        // One chunk may hold several frames or just a piece of one; a piece stays in the cutter
        // until more bytes arrive.
        for (;;) {
            uint8_t type = 0;
            const char *fields = nullptr;
            size_t length = 0;
            const Wire::FrameCutter::Result result = m_in.next(type, fields, length);
            if (result == Wire::FrameCutter::Broken)
                return Read::Broken;
            if (result == Wire::FrameCutter::Wait)
                break;
            Wire::Reader reader(fields, length);
            if (!frame(type, reader))
                return Read::Broken;
        }
    }
    return Read::Open;
}

bool WireConnection::send(const std::string &frames, size_t limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only unwritten bytes count. With 1000 in the buffer, 400 of them written, and 300 new ones,
    // 900 are held against the limit.
    if (m_out.size() - m_written + frames.size() > limit)
        return false;
    // What was written goes before the buffer grows again.
    if (m_written > 0 && m_written >= m_out.size() / 2) {
        // Waiting until half is written keeps this cheap: no more bytes are moved than have
        // already gone out.
        m_out.erase(0, m_written);
        m_written = 0;
    }
    m_out += frames;
    return true;
}

bool WireConnection::flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    while (m_written < m_out.size()) {
        const ssize_t put =
            ::send(m_fd, m_out.data() + m_written, m_out.size() - m_written, kSendFlags);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            // A full socket is no failure. m_written marks where the next flush goes on, in the
            // middle of a frame if need be.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            return false;
        }
        m_written += size_t(put);
    }
    m_out.clear();
    m_written = 0;
    // A long class should not keep the largest burst's buffer.
    if (m_out.capacity() > (1u << 20))
        m_out.shrink_to_fit();
    return true;
}

size_t WireConnection::waitingBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_out.size() - m_written;
}

// Non-blocking, so that clear() returns at once when no wake is pending.
Wakeup::Wakeup() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Wakeup::~Wakeup()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Wakeup::wake()
{
    const uint64_t one = 1;
    // Wakes add up in the eventfd's counter, so several before a clear() end one wait.
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Wakeup::clear()
{
    uint64_t count = 0;
    // One read takes the whole count and sets it to 0, after which poll() no longer reports the
    // descriptor.
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

int listenTcp(const std::string &address, uint16_t port, uint16_t &bound, std::string &error)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto *v4 = reinterpret_cast<sockaddr_in *>(&storage);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    // Both pointers view the same storage. inet_pton does no lookup, so a host name ends in the
    // error branch.
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        error = "not a numeric address: " + address;
        return -1;
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    const int on = 1;
    // Lets a restarted program bind again while old connections on the port are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 || ::listen(fd, 128) != 0) {
        // Read before close(), which may change errno.
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    makeNonBlocking(fd);
    sockaddr_storage local{};
    socklen_t localLength = sizeof local;
    // With port 0 the system chose the port, so the socket is asked which one it got.
    getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength);
    bound = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port
                                              : reinterpret_cast<sockaddr_in *>(&local)->sin_port);
    return fd;
}

int connectTcp(const std::string &host, uint16_t port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
        return -1;
    int connected = -1;
    // The addresses are tried in the order found until one connects; the timeout applies to each
    // wait.
    for (addrinfo *at = found; at && connected < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        makeNonBlocking(fd);
        int result = ::connect(fd, at->ai_addr, at->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            // A connect under way makes the socket writable when it succeeds and also when it
            // fails, so SO_ERROR has to tell the two apart.
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            result = ::poll(&wait, 1, timeoutMs) == 1 &&
                             getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                             error == 0
                         ? 0
                         : -1;
        }
        if (result == 0) {
            noDelay(fd);
            connected = fd;
        } else {
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    return connected;
}

int acceptTcp(int listener)
{
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd >= 0) {
            makeNonBlocking(fd);
            noDelay(fd);
            return fd;
        }
        // EAGAIN, with nobody waiting, ends here like any other error.
        if (errno != EINTR)
            return -1;
    }
}

} // namespace Internal
} // namespace Zontra
