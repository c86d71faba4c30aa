#pragma once

#include <QObject>

class QTimer;

namespace LS {

class HttpReply;

// Keeps the login alive with a request every five minutes (every two seconds while
// the network is down), stores the refreshed token and hands it to the push channel.
class TokenKeeper : public QObject
{
    Q_OBJECT
public:
    explicit TokenKeeper(QObject *parent);
    ~TokenKeeper() override;

    void start();
    void stop();

    static constexpr int kIntervalMs = 300000;
    static constexpr int kNetworkDownIntervalMs = 2000;

public slots:
    void slotTimeout();
    void slotNetWorkStateChanged(int code);

private:
    void slotTokenKeepAlive(HttpReply *reply);

    QTimer *m_timer;
};

} // namespace LS
