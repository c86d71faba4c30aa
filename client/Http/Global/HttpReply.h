#pragma once

#include "HttpRequest.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace LS {

// One transfer in flight and its result. Made and read on the GUI thread; the
// engine thread fills the buffers, code and status while the transfer runs. Every
// signal of a reply is emitted on the GUI thread: the engine's object there emits
// modify(), progressChanged() and terminated() for it.
class HttpReply : public QObject
{
    Q_OBJECT
public:
    // A fixed type: a caller's unknown method is a value the engine refuses, not undefined.
    enum Method : int {
        Get = 0,
        Post = 1,
        Download = 2,
    };

    explicit HttpReply(QObject *parent = nullptr);

    void setRequest(const HttpRequest &request);
    void setMethod(Method method) { m_method = method; }
    Method method() const { return m_method; }

    const QByteArray &resp() const { return m_resp; }
    // Lets the network manager replace the body by its inflated form.
    void setResp(const QByteArray &resp) { m_resp = resp; }
    const QByteArray &respHeaders() const { return m_respHeaders; }
    const HttpRequest &request() const { return m_request; }
    const QStringList &alternativeHosts() const { return m_alternativeHosts; }

    int error() const { return m_error; }
    int httpError() const { return m_httpStatus; }
    bool hasError() const;
    bool noError() const { return !hasError(); }
    const char *errorString() const;

    // Written by the engine thread only, when the transfer ends.
    void setResult(int curlCode, int httpStatus);

    virtual void attach(const char *data, size_t len);
    virtual void attachHeader(const char *data, size_t len);
    // Whether anybody listens to modify(); the engine copies the body for it only then.
    bool isModifyObserved() const;

    void setStopped(bool stopped);
    bool isStopped();

    // Moves the request to the next usable service host; false when none is left.
    bool transServiceHost();

signals:
    void modify(QByteArray data);
    void finished();
    void netError();
    void progressStopped();
    void terminated(int reason);

protected:
    QByteArray m_resp;
    QByteArray m_respHeaders;

private:
    HttpRequest m_request;
    Method m_method = Get;
    // Set by the engine thread when the transfer ends; the download watchdog reads them on the
    // GUI thread while it may still run.
    std::atomic<int> m_error{0};
    std::atomic<int> m_httpStatus{200};
    QStringList m_alternativeHosts;
    bool m_stopped = false;
    std::mutex m_stoppedMutex;
};

} // namespace LS
