#pragma once

#include <QJsonValue>
#include <QObject>
#include <QVariant>

class QWebEnginePage;

namespace LS {

// The object a courseware page reaches as "context" over the web channel: what the page
// sends arrives at onMsg, what the client sends goes to the page's recvMessage().
class WebEngineJsContext : public QObject
{
    Q_OBJECT
public:
    explicit WebEngineJsContext(QObject *parent = nullptr);

    void sendMsg(QWebEnginePage *page, const QString &msg);

signals:
    void recvdMsg(const QString &msg);
    void recvdJsonMsg(const QJsonValue &msg);

public slots:
    void onMsg(const QVariant &msg);
};

} // namespace LS
