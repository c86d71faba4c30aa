#pragma once

#include <QObject>

namespace LS {

class HttpReply;

// Base of the service clients whose replies the network manager routes to them.
class HttpHelperBase : public QObject
{
    Q_OBJECT
public:
    explicit HttpHelperBase(QObject *parent = nullptr);

public slots:
    // A finished reply: handled when it succeeded, reported as failed when the
    // server answered with another status; released in every case.
    void onReply(LS::HttpReply *reply);
    // A transport failure; the finished() that follows releases the reply.
    void onNetError(LS::HttpReply *reply);

protected:
    virtual void processReply(HttpReply *reply) = 0;
    virtual void processNetError(HttpReply *reply) = 0;
};

} // namespace LS
