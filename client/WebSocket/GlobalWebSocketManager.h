#pragma once

#include "WebSocket/WebSocketDefine.h"

#include <QObject>
#include <QString>

class QTimer;

namespace LS {

class WebSocketListener;

// The client's push channel: connects after login, logs the user in on it,
// reports presence, repairs the connection after errors and hands every
// message to the dispatcher.
class GlobalWebSocketManager : public QObject
{
    Q_OBJECT
public:
    static GlobalWebSocketManager *getInstance();
    ~GlobalWebSocketManager() override;

    // Connects, retrying every 2 s until it succeeds or destroy() is called.
    void create();
    // Logs out on the channel and closes it; nothing reconnects afterwards.
    void destroy();
    void setReliableToken(QString token);

    void loginWebSocket();
    void logoutWebSocket();
    void sendUserStatusChanged(WSUserStatus status);
    void keepWebSocketAlive();
    void retryInitConnection();
    void createWebSocketConnection();
    void destroyWebSocketConnection();
    int sendMsg(WebSocketMsgId id, const QByteArray &data);

    WebSocketListener *listener() const { return m_listener; }

signals:
    void websocketFatalError(QString detail);

public slots:
    void onConnected();
    void onDisConnected();
    void onMessageReceived(uint msgid, QString msg);
    void onError(uint code);
    void onKeepAliveTimeout();
    void onReconnectTimeout();
    void slotEnterRoom();
    void slotLeaveRoom();
    void onForceLogout();
    void onReconnectFailed();
    void onReconnectSucceed();

private:
    GlobalWebSocketManager();
    // The push host as "host:port", with an optional trailing "/".
    static QString pushServiceAddress();
    void scheduleCreate();
    int sendJson(WebSocketMsgId id, const QJsonObject &object);

    WebSocketListener *m_listener = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    // False after destroy(): pending retries and error handling must not reconnect.
    bool m_active = false;
    // Tells a pending retry of create() whether it still belongs to the current chain.
    quint64 m_createChain = 0;
};

} // namespace LS
