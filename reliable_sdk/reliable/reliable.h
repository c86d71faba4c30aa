#pragma once

// Outside face of the push engine: one connection per process, kept alive on a
// worker thread of its own, reporting through an IReliableEvent.

class IReliableEvent
{
public:
    virtual ~IReliableEvent() = default;
    // The server accepted the connect request (code 0).
    virtual void on_connect_notify(unsigned int code) = 0;
    // The socket closed while the connection was not already reconnecting.
    virtual void on_disconnect_notify() = 0;
    // The server accepted a reconnect request (code 1).
    virtual void on_reconnect_notify(unsigned int code) = 0;
    // 1 connect unanswered or reconnects failing, 2 kicked out, 3 connect refused.
    virtual void on_error(unsigned int code) = 0;
    // One application message; data is followed by a NUL byte and lives only
    // during the call.
    virtual void
    on_message(unsigned short msgid, const unsigned char *data, unsigned short len) = 0;
    // Writes the heartbeat's status text into buf (zero-filled, capacity bytes).
    virtual void
    get_heartbeat_status(unsigned char *buf, unsigned short capacity, unsigned short &len) = 0;
};

// The sink's operations run on the engine's worker thread (on_disconnect_notify
// also on the thread whose send or connect closed the socket) and must not call
// back into these functions.

// 0 on success, -1 when a connection exists, -2 when the TCP connect failed.
int reliable_init(IReliableEvent *event,
                  void (*log)(int level, const char *text),
                  const char *host,
                  unsigned short port);
// Stops the worker and waits until it has finished with the connection and the
// sink (from the sink itself it only asks, since the worker cannot wait for
// itself). Always 0.
int reliable_destroy();
// One application frame on channel 1: 0 sent or buffered, -1 refused.
int reliable_send_message(unsigned short msgid, unsigned char *data, unsigned int len);
// 0, or -1 without a connection or when len is 512 or more.
int reliable_set_token(const unsigned char *token, unsigned int len);
// Whether the lines of each frame (level -1, debug) reach the log callback; off at start, when
// they are not even formatted.
void reliable_set_debug_log(bool on);
