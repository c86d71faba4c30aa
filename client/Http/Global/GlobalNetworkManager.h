#pragma once

#include "HttpReply.h"

#include <QObject>
#include <QPointer>
#include <QVector>

namespace LS {

class HttpHelperBase;
class HttpProgressReply;
class HttpRequest;
class HttpThread;

// Front end of the HTTP engine: makes replies from requests, queues them for the
// engine thread and turns the end of each transfer into the reply's signals,
// moving a failed service call to the next host on the way.
class GlobalNetworkManager : public QObject
{
    Q_OBJECT
public:
    enum HttpState {
        NetworkUp = 0,
        NetworkDown = 1,
    };
    Q_ENUM(HttpState)

    static GlobalNetworkManager *GetInstance();
    ~GlobalNetworkManager() override;

    HttpReply *post(const HttpRequest &request);
    HttpReply *get(const HttpRequest &request);
    HttpProgressReply *download(const HttpRequest &request);
    // A download reply that is not queued yet: the engine emits modify() and
    // progressChanged() as soon as it runs the transfer, so whoever writes the data
    // connects first and then calls start().
    HttpProgressReply *prepareDownload(const HttpRequest &request);
    // Queues the reply; after exitThread() it ends as cancelled instead (code 42, reason 1).
    void start(HttpReply *reply);

    static void postJsonRequest(const QString &url, const QByteArray &body, HttpHelperBase *client);
    static void getUrlRequest(const QString &url, HttpHelperBase *client);
    static bool ifCompressedEncoding(HttpReply *reply);

    void startThread();
    // Stops the engine: every call still running or queued ends as cancelled, its caller hears
    // of it once (progressStopped() for a download, finished() otherwise) and the releases its
    // receivers ask for with deleteLater() happen before this returns.
    void exitThread();

signals:
    void netWorkStateChanged(LS::GlobalNetworkManager::HttpState state);
    void httpFatalErrorOccurred();

private slots:
    void onHttpReplyTerminated(LS::HttpReply *reply, int reason);
    void checkNetworkState(int stateCode);

private:
    explicit GlobalNetworkManager(QObject *parent = nullptr);

    HttpReply *createNetworkTask(const HttpRequest &request, HttpReply::Method method);
    void endCancelled(QVector<QPointer<HttpReply>> *ended = nullptr);
    HttpReply *queue(const HttpRequest &request, HttpReply::Method method);
    void checkHttpError(int httpCode);
    // Inflates a gzip body in place; false, with the reply turned into a failure,
    // when it would grow past the bound.
    static bool inflateBody(HttpReply *reply);
    static void
    sendToClient(const HttpRequest &request, HttpReply::Method method, HttpHelperBase *client);

    HttpThread *m_thread = nullptr;
    bool m_networkDown = false;
    // Set by exitThread(): no engine takes calls any more.
    bool m_closed = false;
    QVector<QPointer<HttpReply>> m_cancelled;
};

} // namespace LS
