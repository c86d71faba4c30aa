#pragma once

#include "CCommonSocket.h"
#include "CReliableWindow.h"
#include "reliable_log.h"

#include "su_platform.h"

#include <atomic>
#include <memory>

class IReliableEvent;

namespace ReliableSdk {

class CMessageParser;
class WorkerControl;

enum ProtoType {
    ProtoTcp = 2,
};

enum FrameStatus {
    FrameUninitialised = 0,
    FrameConnecting = 1,
    FrameConnected = 2,
    FrameLoggedIn = 3,
    FrameDropped = 4,
    FrameReconnecting = 5,
    FrameClosed = 6,
};

class IReliableFrame
{
public:
    virtual ~IReliableFrame() = default;
    virtual int init(IReliableEvent *event,
                     SdkLogCallback log,
                     const char *host,
                     ushort port,
                     ProtoType type) = 0;
    virtual void destroy() = 0;
    virtual void update_status(int status) = 0;
    virtual int send_message(ushort msgid, uchar *data, uint len) = 0;
    virtual int recv_message() = 0;
    virtual void update() = 0;
    virtual void do_heartbeat() = 0;
    virtual int set_token(const uchar *token, uint len) = 0;
    virtual IReliableEvent *event() const = 0;
};

// The one push connection: socket, parser, protocol window, lock and token,
// and the state of the worker that serves it. Every use of the socket and of
// the parser happens under the lock, so the worker and a sending thread never
// race; socket status reports therefore always arrive with the lock held.
class ReliableFrame : public IReliableFrame,
                      public IMessageRecver,
                      public ISocketStatusCallBack,
                      public IReliableWindowStatusCallBack
{
public:
    static const uint kBufferSize = 10240;
    static const uint kTokenCapacity = 512;
    static const uint kRecvBufferSize = CCommonSocket::kMaxFrameLen;
    // Largest application body whose frame still fits the socket's send buffer.
    static const uint kMaxBody = CCommonSocket::kSendBufferSize - kFrameHeaderSize;

    ReliableFrame();
    ~ReliableFrame() override;

    ReliableFrame(const ReliableFrame &) = delete;
    ReliableFrame &operator=(const ReliableFrame &) = delete;

    int init(IReliableEvent *event,
             SdkLogCallback log,
             const char *host,
             ushort port,
             ProtoType type) override;
    void destroy() override;
    void update_status(int status) override;
    int send_message(ushort msgid, uchar *data, uint len) override;
    // -2 ends the worker; otherwise 1 when frames were read, 0 or -1 when none.
    int recv_message() override;
    void update() override;
    void do_heartbeat() override;
    int set_token(const uchar *token, uint len) override;
    IReliableEvent *event() const override { return m_event; }

    void on_message(ushort msgid, uchar *data, uint len) override;
    void on_socket_status(int status) override;
    void on_window_status(int status) override;

    int status() const { return m_status.load(); }
    CReliableWindow *window() const { return m_window; }

    // Asks this connection's worker to end and wakes it.
    void request_exit();
    bool exit_requested() const { return m_exit.load(); }
    // Wakes the worker so that it looks at the socket again.
    void wake();
    // Waits until the socket has something to read (or room for what waits to be
    // sent), a wake-up comes, or timeoutMs pass.
    void wait_for_activity(int timeoutMs);
    const std::shared_ptr<WorkerControl> &worker() const { return m_worker; }

private:
    int read_frames();

    IReliableEvent *m_event = nullptr;
    CCommonSocket *m_socket = nullptr;
    CMessageParser *m_parser = nullptr;
    CReliableWindow *m_window = nullptr;
    su_mutex_t m_mutex = nullptr;
    uchar m_sendBuffer[kBufferSize];
    uchar m_recvBuffer[kRecvBufferSize];
    std::atomic<int> m_status{FrameUninitialised};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_exit{false};
    int m_wakeFd = -1;
    std::shared_ptr<WorkerControl> m_worker;
    uint m_tokenLen = 0;
    uchar m_token[kTokenCapacity];
};

// The one connection of the process, or null.
extern std::atomic<ReliableFrame *> reliable_frame;

ReliableFrame *create_reliable_frame();
// The event sink of the open connection, or null; safe while the worker ends.
IReliableEvent *current_event_sink();
ReliableFrame *get_frame();
void destroy_reliable_frame();

} // namespace ReliableSdk
