#pragma once

#include "WebSocket/WebSocketDefine.h"

#include "reliable.h"

#include <QObject>
#include <QString>

#include <mutex>

namespace LS {

// Receives the push engine's events (on its worker thread) and passes them on
// as Qt signals; owns the one push connection while it is open.
class WebSocketListener : public QObject, public IReliableEvent
{
    Q_OBJECT
public:
    enum WebSocketState {
        Closed = 0,
        Connecting = 1,
        Reconnecting = 2,
        Connected = 3,
    };

    // address: host ":" port, optionally followed by "/".
    WebSocketListener(const QString &address, QObject *parent);
    ~WebSocketListener() override;

    QString host() const { return m_host; }
    QString port() const { return m_port; }

    bool Connect();
    void disconnect();
    void reconnect();
    void destroyAndReconncet();
    void setToken(const uchar *data, uint len);
    void setHeartBeatStatus(WSUserStatus status);
    int heartBeatStatus() const;

    WebSocketState status() const;
    bool statusEquals(WebSocketState state) const;
    bool isClosed() const;
    void setStatus(WebSocketState state);

    void on_connect_notify(unsigned int code) override;
    void on_disconnect_notify() override;
    void on_reconnect_notify(unsigned int code) override;
    void on_error(unsigned int code) override;
    void on_message(unsigned short msgid, const unsigned char *data, unsigned short len) override;
    void
    get_heartbeat_status(unsigned char *buf, unsigned short capacity, unsigned short &len) override;

signals:
    void connected(uint result);
    void disconnected();
    void destroySucceed();
    void reconnected(uint notify_code);
    void reconnectFailed();
    void error(uint code);
    void messageReceived(uint msgid, QString msgData);
    void reconnectSucceed();

private:
    QString userText() const;

    mutable std::mutex m_heartBeatMutex;
    int m_heartBeatStatus = 0;
    mutable std::mutex m_stateMutex;
    WebSocketState m_state = Closed;
    QString m_host;
    QString m_port;
};

// Log sink of the push engine.
void logFunc(int level, const char *text);

} // namespace LS
