#pragma once

#include <QObject>

#include <functional>

namespace LS {

// Runs a stored action once, the next time the network becomes usable after
// listen(), and passes on the network layer's fatal-error signal.
class NetStatusListener : public QObject
{
    Q_OBJECT
public:
    NetStatusListener(const std::function<void()> &action, QObject *parent);

    void listen();

signals:
    void httpFatalErrorOccurred();

private slots:
    void slotNetStatusChanged(int stateCdoe);

private:
    bool m_armed = false;
    std::function<void()> m_action;
};

} // namespace LS
