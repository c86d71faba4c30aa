#pragma once

#include "RoomWire.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace Zontra {
namespace Internal {

// A socket that carries the room's frames, without blocking: what arrives is cut into frames,
// what is sent waits in a buffer with a bound until the socket takes it. Reading and writing
// belong to one thread (the one that polls the socket); any thread may send.
class WireConnection
{
public:
    using Clock = std::chrono::steady_clock;

    explicit WireConnection(int fd);
    ~WireConnection();
    WireConnection(const WireConnection &) = delete;
    WireConnection &operator=(const WireConnection &) = delete;

    int fd() const { return m_fd; }

    enum class Read { Open, Closed, Broken };
    // Reads at most `budget` bytes and hands every whole frame to `frame`, which returns false
    // for one it refuses. Closed when the peer ended the connection, Broken when it sent what is
    // not a frame or was refused.
    Read read(size_t budget, const std::function<bool(uint8_t type, Wire::Reader &)> &frame);

    // Appends whole frames to what waits to be written; false, and nothing appended, when more
    // than `limit` bytes would then wait.
    bool send(const std::string &frames, size_t limit);
    // Writes what waits, as far as the socket takes it; false when the socket broke.
    bool flush();
    size_t waitingBytes() const;

    // When the peer was last heard from (the polling thread's).
    Clock::time_point heard = Clock::now();

private:
    const int m_fd;
    Wire::FrameCutter m_in;
    mutable std::mutex m_mutex;
    std::string m_out; // from m_written on
    size_t m_written = 0;
};

// Wakes a thread that waits in poll() on fd().
class Wakeup
{
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;
    int fd() const { return m_fd; }
    void wake();
    void clear();

private:
    int m_fd;
};

// A listening TCP socket on a numeric address ("127.0.0.1", "0.0.0.0", "::1"); port 0 lets the
// system choose. -1 with `error` set when that fails.
int listenTcp(const std::string &address, uint16_t port, uint16_t &bound, std::string &error);
// A connected, non-blocking TCP socket to host:port (a numeric address or a name), or -1 when
// none answered within `timeoutMs`.
int connectTcp(const std::string &host, uint16_t port, int timeoutMs);
// Takes a connection waiting on a listening socket, made non-blocking; -1 when none waits.
int acceptTcp(int listener);

} // namespace Internal
} // namespace Zontra
