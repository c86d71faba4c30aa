#include "ReliableFrame.h"

#include "CMessageParser.h"
#include "reliable.h"
#include "reliable_clock.h"

#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace ReliableSdk {

std::atomic<ReliableFrame *> reliable_frame{nullptr};

// Tells whoever stops a connection when its worker has finished with it.
class WorkerControl
{
public:
    void started()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_thread = std::this_thread::get_id();
    }
    void finished()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }
    // Blocks until finished(); returns at once on the worker's own thread,
    // which cannot wait for itself.
    void join()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_thread == std::this_thread::get_id())
            return;
        m_changed.wait(lock, [this] { return m_finished; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread::id m_thread;
    bool m_finished = false;
};

namespace {

// Guards the connection's lifetime against the function interface: the worker
// deletes the connection only while no send or token copy is using it.
std::mutex g_frameLifetime;

const int kConnectTimeout = 3;
// Passed to the socket's Destroy when the ordered channel parked too many frames.
const int kReasonWindowFull = 10;
// Passed to the socket's Destroy when a heartbeat went unanswered until the next was due.
const int kReasonSilent = 11;
const int64_t kHeartbeatInterval = 30;

class FrameLock
{
public:
    explicit FrameLock(su_mutex_t mutex) : m_mutex(mutex) { su_mutex_lock(m_mutex); }
    ~FrameLock() { su_mutex_unlock(m_mutex); }
    FrameLock(const FrameLock &) = delete;
    FrameLock &operator=(const FrameLock &) = delete;

private:
    su_mutex_t m_mutex;
};

long worker_main(void *argument)
{
    ReliableFrame *frame = static_cast<ReliableFrame *>(argument);
    // Held past the frame's deletion: the last thing this thread touches.
    const std::shared_ptr<WorkerControl> control = frame->worker();
    control->started();
    int64_t lastHeartbeat = clock_seconds();
    while (!frame->exit_requested()) {
        frame->update();
        const int rc = frame->recv_message();
        if (rc == -2)
            break;
        // Idle: wait for the socket or a wake-up; the timed duties (heartbeat,
        // connect resends, reconnect attempts) count whole seconds, so looking
        // again at the next second boundary keeps them on time.
        if (rc <= 0 && !frame->exit_requested())
            frame->wait_for_activity(ms_to_next_second());
        const int64_t now = clock_seconds();
        if (now > lastHeartbeat + kHeartbeatInterval) {
            frame->do_heartbeat();
            lastHeartbeat = now;
        }
    }
    frame->destroy();
    {
        std::lock_guard<std::mutex> guard(g_frameLifetime);
        delete frame;
    }
    control->finished();
    return 0;
}

} // namespace

ReliableFrame::ReliableFrame()
{
    memset(m_sendBuffer, 0, sizeof(m_sendBuffer));
    memset(m_recvBuffer, 0, sizeof(m_recvBuffer));
    memset(m_token, 0, sizeof(m_token));
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_worker = std::make_shared<WorkerControl>();
    m_mutex = su_create_mutex();
    m_socket = new CCommonSocket(this);
    m_parser = new CMessageParser;
    m_window = new CReliableWindow(m_socket, m_parser, this, this, m_mutex);
}

ReliableFrame::~ReliableFrame()
{
    ReliableFrame *self = this;
    reliable_frame.compare_exchange_strong(self, nullptr);
    delete m_window;
    delete m_parser;
    delete m_socket;
    su_destroy_mutex(m_mutex);
    if (m_wakeFd != -1)
        ::close(m_wakeFd);
}

void ReliableFrame::request_exit()
{
    m_exit.store(true);
    wake();
}

void ReliableFrame::wake()
{
    if (m_wakeFd == -1)
        return;
    const uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof(one));
}

void ReliableFrame::wait_for_activity(int timeoutMs)
{
    pollfd fds[2];
    nfds_t count = 0;
    if (m_wakeFd != -1)
        fds[count++] = {m_wakeFd, POLLIN, 0};
    {
        FrameLock lock(m_mutex);
        const int socketFd = m_socket->descriptor();
        if (socketFd != -1) {
            const short events = short(POLLIN | (m_socket->out_buf_len() > 0 ? POLLOUT : 0));
            fds[count++] = {socketFd, events, 0};
        }
    }
    if (count == 0) {
        su_sleep(timeoutMs / 1000, (timeoutMs % 1000) * 1000);
        return;
    }
    // A descriptor closed meanwhile by a sending thread only ends the wait early
    // or late; that thread wakes the worker after such a send anyway.
    if (::poll(fds, count, timeoutMs) > 0 && m_wakeFd != -1 && (fds[0].revents & POLLIN)) {
        uint64_t drained = 0;
        (void)!::read(m_wakeFd, &drained, sizeof(drained));
    }
}

int ReliableFrame::init(
    IReliableEvent *event, SdkLogCallback log, const char *host, ushort port, ProtoType)
{
    if (m_status.load() != FrameUninitialised) {
        do_log(SdkLogNotice, "sdk already inited");
        return -1;
    }
    g_log_cb = log;
    m_event = event;
    FrameLock lock(m_mutex);
    if (!m_socket->Create(host, port, kConnectTimeout, false))
        return -2;
    m_socket->CreateSuccess(false);
    m_status.store(FrameConnecting);
    m_window->send_connect_req(1, 0);
    return 0;
}

void ReliableFrame::destroy()
{
    m_status.store(FrameClosed);
    do_log(SdkLogInfo, "ReliableFrame::destroy status:%d", FrameClosed);
    FrameLock lock(m_mutex);
    m_socket->Destroy(false, 0);
}

void ReliableFrame::update_status(int status)
{
    do_log(SdkLogInfo, "reliable frame update status:%d old status:%d", status, m_status.load());
    m_status.store(status);
}

int ReliableFrame::send_message(ushort msgid, uchar *data, uint len)
{
    const int status = m_status.load();
    if (status != FrameConnected && status != FrameLoggedIn)
        return -1;
    if ((!data && len) || len > kMaxBody) {
        do_log(SdkLogError, "reliable frame send refused msgid:%d len:%u", msgid, len);
        return -1;
    }
    bool sent = false;
    bool workerNeeded = false;
    {
        FrameLock lock(m_mutex);
        const uint seq = m_window->get_seq(1);
        uint frameLen = 0;
        m_parser->pack_message(1, msgid, seq, data, len, m_sendBuffer, frameLen);
        sent = m_socket->SendMsg(m_sendBuffer, static_cast<int>(frameLen));
        workerNeeded = !sent || m_socket->out_buf_len() > 0;
    }
    // Bytes the kernel did not take, or a connection the send dropped, are the
    // worker's to look after.
    if (workerNeeded)
        wake();
    return sent ? 0 : -1;
}

int ReliableFrame::recv_message()
{
    if (!m_socket) {
        do_log(SdkLogInfo, " frame update socket null");
        return -1;
    }
    if (m_stop.load()) {
        m_status.store(FrameClosed);
        return -2;
    }
    switch (m_status.load()) {
    case FrameUninitialised:
        return 0;
    case FrameConnecting: {
        int rc = 0;
        {
            FrameLock lock(m_mutex);
            rc = m_window->check_send_login(1, 0);
        }
        if (rc < 0) {
            if (m_event)
                m_event->on_error(1);
            return rc;
        }
        return read_frames();
    }
    case FrameDropped: {
        bool reconnected = false;
        {
            FrameLock lock(m_mutex);
            reconnected = m_socket->Reconnect();
        }
        return reconnected ? read_frames() : 0;
    }
    case FrameClosed:
        return -2;
    default:
        return read_frames();
    }
}

int ReliableFrame::read_frames()
{
    bool readAny = false;
    for (;;) {
        int len = static_cast<int>(sizeof(m_recvBuffer));
        bool got = false;
        {
            FrameLock lock(m_mutex);
            got = m_socket->ReceiveMsg(m_recvBuffer, len);
        }
        if (!got)
            break;
        readAny = true;
        const int rc = m_socket->last_refused()
                           ? m_window->on_refused_frame(m_recvBuffer, static_cast<uint>(len))
                           : m_window->on_recv_message(m_recvBuffer, static_cast<uint>(len));
        switch (rc) {
        case CReliableWindow::ConnectRefused:
            if (m_event)
                m_event->on_error(3);
            m_status.store(FrameClosed);
            return 1;
        case CReliableWindow::KickedOut:
            if (m_event)
                m_event->on_error(2);
            m_stop.store(true);
            return 1;
        case CReliableWindow::WindowFull: {
            // The server sends again what was not acknowledged once the
            // connection is back, the missing frame among it.
            FrameLock lock(m_mutex);
            m_socket->Destroy(true, kReasonWindowFull);
            return 1;
        }
        default:
            break;
        }
    }
    return readAny ? 1 : 0;
}

void ReliableFrame::update()
{
    if (m_stop.load())
        return;
    FrameLock lock(m_mutex);
    m_socket->Flush();
}

void ReliableFrame::do_heartbeat()
{
    unsigned char status[kTokenCapacity];
    memset(status, 0, sizeof(status));
    unsigned short statusLen = 0;
    if (m_event)
        m_event->get_heartbeat_status(status, sizeof(status), statusLen);
    if (statusLen > sizeof(status))
        statusLen = sizeof(status);
    FrameLock lock(m_mutex);
    if (m_window->heartbeat_unanswered()) {
        // Nothing the server sends arrives, even while the socket stays open (such as behind a
        // frame length that swallows what follows): a new connection resumes the stream.
        do_log(SdkLogError, "reliable frame heartbeat unanswered, the connection starts over");
        m_socket->Destroy(true, kReasonSilent);
        return;
    }
    m_window->send_heartbeat(m_token, m_tokenLen, status, statusLen);
}

int ReliableFrame::set_token(const uchar *token, uint len)
{
    if (len >= kTokenCapacity || (!token && len))
        return -1;
    FrameLock lock(m_mutex);
    if (len)
        memcpy(m_token, token, len);
    m_tokenLen = len;
    return 0;
}

void ReliableFrame::on_message(ushort msgid, uchar *data, uint len)
{
    do_log(SdkLogDebug, "reliable frame on message call back to app layer msgid:%d", msgid);
    if (m_event)
        m_event->on_message(msgid, data, static_cast<ushort>(len));
}

void ReliableFrame::on_socket_status(int status)
{
    do_log(SdkLogInfo, "reliable frame on socket status:%d, frame_status:%d", status,
           m_status.load());
    switch (status) {
    case SocketClosed:
        if (m_status.load() != FrameDropped && m_event)
            m_event->on_disconnect_notify();
        break;
    case SocketReconnected:
        do_log(SdkLogInfo, "reliable frame on_socket_status reconnected");
        // Reported from inside a socket call, so the lock is already held.
        m_window->send_reconnect_req(m_token, m_tokenLen);
        break;
    case SocketDisconnected:
        // A closed connection stays closed: the final teardown must not turn into a reconnect.
        if (m_status.load() == FrameClosed)
            break;
        m_status.store(FrameDropped);
        do_log(SdkLogInfo, "reliable frame on socket status:%d, frame_status:%d reconnect count:%d",
               status, m_status.load(), m_socket->reconnect_count());
        if (m_socket->reconnect_count() >= 121 && m_event)
            m_event->on_error(1);
        break;
    default:
        break;
    }
}

void ReliableFrame::on_window_status(int status)
{
    do_log(SdkLogInfo, "reliable frame on_window_status status:%d", status);
    switch (status) {
    case WindowConnectAccepted:
        m_status.store(FrameConnected);
        if (m_event)
            m_event->on_connect_notify(0);
        break;
    case WindowReconnectSent:
        m_status.store(FrameReconnecting);
        break;
    case WindowReconnectAnswered:
        m_status.store(FrameLoggedIn);
        if (m_event)
            m_event->on_reconnect_notify(1);
        break;
    case WindowLoginAnswered:
        m_status.store(FrameLoggedIn);
        break;
    default:
        break;
    }
}

ReliableFrame *create_reliable_frame()
{
    ReliableFrame *frame = reliable_frame.load();
    if (frame)
        return frame;
    frame = new ReliableFrame;
    reliable_frame.store(frame);
    return frame;
}

IReliableEvent *current_event_sink()
{
    std::lock_guard<std::mutex> guard(g_frameLifetime);
    const ReliableFrame *frame = reliable_frame.load();
    return frame ? frame->event() : nullptr;
}

ReliableFrame *get_frame()
{
    return reliable_frame.load();
}

void destroy_reliable_frame()
{
    do_log(SdkLogInfo, "destroy_reliable_frame");
    delete reliable_frame.exchange(nullptr);
}

} // namespace ReliableSdk

using namespace ReliableSdk;

int reliable_init(IReliableEvent *event,
                  void (*log)(int level, const char *text),
                  const char *host,
                  unsigned short port)
{
    std::lock_guard<std::mutex> guard(g_frameLifetime);
    if (reliable_frame.load())
        return -1;
    su_platform_init();
    ReliableFrame *frame = create_reliable_frame();
    const int rc = frame->init(event, log, host, port, ProtoTcp);
    if (rc < 0) {
        su_platform_uninit();
        delete frame;
        return rc;
    }
    if (!su_create_thread(nullptr, worker_main, frame)) {
        // Without a worker nobody would ever close the connection.
        frame->destroy();
        delete frame;
        su_platform_uninit();
        return -2;
    }
    return 0;
}

int reliable_destroy()
{
    std::shared_ptr<WorkerControl> worker;
    {
        std::lock_guard<std::mutex> guard(g_frameLifetime);
        ReliableFrame *frame = reliable_frame.load();
        if (!frame)
            return 0;
        worker = frame->worker();
        frame->request_exit();
    }
    // Until the worker is done it may still report to the event sink.
    worker->join();
    return 0;
}

int reliable_send_message(unsigned short msgid, unsigned char *data, unsigned int len)
{
    std::lock_guard<std::mutex> guard(g_frameLifetime);
    ReliableFrame *frame = reliable_frame.load();
    return frame ? frame->send_message(msgid, data, len) : -1;
}

int reliable_set_token(const unsigned char *token, unsigned int len)
{
    std::lock_guard<std::mutex> guard(g_frameLifetime);
    ReliableFrame *frame = reliable_frame.load();
    return frame ? frame->set_token(token, len) : -1;
}
