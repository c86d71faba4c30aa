#include "GlobalNetworkManager.h"

#include "GlobalHttpTaskHolder.h"
#include "HttpHelperBase.h"
#include "HttpProgressReply.h"
#include "HttpRequest.h"
#include "HttpThread.h"
#include "HttpUtil.h"

#include "Base/AvailableServerConfig.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace LS {
namespace {

constexpr int kExitWaitMs = 2000;
constexpr int kAborted = 42;
// A caller that answers a cancel at exit with a new call gets that one cancelled too, a few
// rounds deep.
constexpr int kExitCancelRounds = 4;

} // namespace

GlobalNetworkManager *GlobalNetworkManager::GetInstance()
{
    static GlobalNetworkManager instance;
    return &instance;
}

GlobalNetworkManager::GlobalNetworkManager(QObject *parent)
    : QObject(parent), m_thread(new HttpThread(this))
{
    qRegisterMetaType<LS::GlobalNetworkManager::HttpState>();
    connect(m_thread, &HttpThread::taskDone, this, &GlobalNetworkManager::checkHttpError);
}

GlobalNetworkManager::~GlobalNetworkManager()
{
    // At exit without exitThread(): the same bounded stop, never an abort.
    exitThread();
}

HttpReply *GlobalNetworkManager::post(const HttpRequest &request)
{
    return queue(request, HttpReply::Post);
}

HttpReply *GlobalNetworkManager::get(const HttpRequest &request)
{
    return queue(request, HttpReply::Get);
}

HttpProgressReply *GlobalNetworkManager::download(const HttpRequest &request)
{
    return static_cast<HttpProgressReply *>(queue(request, HttpReply::Download));
}

HttpProgressReply *GlobalNetworkManager::prepareDownload(const HttpRequest &request)
{
    return static_cast<HttpProgressReply *>(createNetworkTask(request, HttpReply::Download));
}

void GlobalNetworkManager::start(HttpReply *reply)
{
    if (!m_closed) {
        GlobalHttpTaskHolder::getInstance()->push(reply);
        return;
    }
    // The engine is gone: the call ends as cancelled, once its caller has connected to it.
    if (m_cancelled.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { endCancelled(); }, Qt::QueuedConnection);
    m_cancelled.append(reply);
}

void GlobalNetworkManager::endCancelled(QVector<QPointer<HttpReply>> *ended)
{
    const QVector<QPointer<HttpReply>> replies = std::exchange(m_cancelled, {});
    for (const QPointer<HttpReply> &reply : replies) {
        if (!reply)
            continue;
        if (ended)
            ended->append(reply);
        reply->setResult(CURLE_ABORTED_BY_CALLBACK, 0);
        emit reply->terminated(1);
    }
}

HttpReply *GlobalNetworkManager::queue(const HttpRequest &request, HttpReply::Method method)
{
    HttpReply *reply = createNetworkTask(request, method);
    start(reply);
    return reply;
}

HttpReply *GlobalNetworkManager::createNetworkTask(const HttpRequest &request,
                                                   HttpReply::Method method)
{
    HttpReply *reply = method == HttpReply::Download ? new HttpProgressReply : new HttpReply;
    reply->setRequest(request);
    reply->setMethod(method);
    connect(reply, &HttpReply::terminated, this,
            [this, reply](int reason) { onHttpReplyTerminated(reply, reason); });
    return reply;
}

void GlobalNetworkManager::postJsonRequest(const QString &url,
                                           const QByteArray &body,
                                           HttpHelperBase *client)
{
    HttpRequest request;
    request.setUrl(url);
    request.setJsonRequestHeader();
    request.setData(body);
    sendToClient(request, HttpReply::Post, client);
}

void GlobalNetworkManager::getUrlRequest(const QString &url, HttpHelperBase *client)
{
    HttpRequest request;
    request.setUrl(url);
    request.setJsonRequestHeader();
    sendToClient(request, HttpReply::Get, client);
}

void GlobalNetworkManager::sendToClient(const HttpRequest &request,
                                        HttpReply::Method method,
                                        HttpHelperBase *client)
{
    GlobalNetworkManager *manager = GetInstance();
    HttpReply *reply = manager->createNetworkTask(request, method);
    const QPointer<HttpHelperBase> receiver(client);
    // A client destroyed meanwhile gets nothing; its reply is still released.
    connect(reply, &HttpReply::finished, manager, [reply, receiver] {
        if (receiver)
            receiver->onReply(reply);
        else
            reply->deleteLater();
    });
    connect(reply, &HttpReply::netError, manager, [reply, receiver] {
        if (receiver)
            receiver->onNetError(reply);
    });
    manager->start(reply);
}

bool GlobalNetworkManager::inflateBody(HttpReply *reply)
{
    QByteArray body;
    if (HttpUtil::inflateBounded(reply->resp(), &body)) {
        reply->setResp(body);
        return true;
    }
    reply->setResp(QByteArray());
    reply->setResult(CURLE_FILESIZE_EXCEEDED, reply->httpError());
    return false;
}

bool GlobalNetworkManager::ifCompressedEncoding(HttpReply *reply)
{
    // Header names are case-insensitive (HTTP/2 sends them in lower case).
    static const QRegularExpression gzipLine(
        QStringLiteral("(^|\\n)content-encoding:[ \\t]*gzip[ \\t]*\\r?(\\n|$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!reply)
        return false;
    // Most replies name no gzip at all: they skip the conversion and the match.
    const QByteArray &headers = reply->respHeaders();
    static const QByteArray gzip("gzip");
    const auto found = std::search(
        headers.cbegin(), headers.cend(), gzip.cbegin(), gzip.cend(),
        [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
    return found != headers.cend() && gzipLine.match(QString::fromLatin1(headers)).hasMatch();
}

void GlobalNetworkManager::startThread()
{
    if (!m_thread)
        return;
    m_thread->start(QThread::InheritPriority);
    qInfo() << "start http thread";
}

void GlobalNetworkManager::exitThread()
{
    if (!m_thread)
        return;
    m_closed = true;
    HttpThread *thread = m_thread;
    m_thread = nullptr;
    thread->stop();
    if (!thread->wait(kExitWaitMs)) {
        // Deleting a running thread would abort the process: let it go and release
        // it if it ever ends.
        qWarning() << "http thread did not stop in time";
        thread->setParent(nullptr);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        return;
    }
    qInfo() << "exit http thread ";
    // After the event loop nothing delivers what the engine recorded, nor the releases its
    // receivers ask for: both happen here, while the application and the receivers still live.
    if (!QCoreApplication::instance()) {
        delete thread;
        return;
    }
    QVector<QPointer<HttpReply>> ended;
    thread->deliver(&ended);
    delete thread;
    // Queued before the engine started, or by a caller after it stopped.
    while (HttpReply *reply = GlobalHttpTaskHolder::getInstance()->pop())
        m_cancelled.append(reply);
    for (int round = 0; round < kExitCancelRounds && !m_cancelled.isEmpty(); ++round)
        endCancelled(&ended);
    for (const QPointer<HttpReply> &reply : qAsConst(ended)) {
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::DeferredDelete);
    }
}

void GlobalNetworkManager::onHttpReplyTerminated(HttpReply *reply, int reason)
{
    if (!reply)
        return;
    const int code = reply->error();
    if (reason == 2) {
        const HttpReply::Method method = reply->method();
        if (method == HttpReply::Get || method == HttpReply::Post) {
            AvailableServerConfig::Get()->setCurrentUnavailable(reply->request().host());
            if (reply->transServiceHost()) {
                start(reply);
                return;
            }
        }
        // A receiver may delete the reply as soon as it hears of the failure.
        const QPointer<HttpReply> guard(reply);
        emit reply->netError();
        if (guard)
            emit reply->finished();
    } else if (reason == 1) {
        // A download its caller stopped, or any call cancelled because the engine stopped: a
        // get or a post has no other end its caller listens to than finished().
        if (reply->method() == HttpReply::Download)
            emit reply->progressStopped();
        else
            emit reply->finished();
    } else if (reason == 0) {
        // Every caller gets the body inflated, whoever connected to the reply.
        if (reply->method() != HttpReply::Download && ifCompressedEncoding(reply) &&
            !inflateBody(reply)) {
            // Refused like a failed transfer: the error first, then the end.
            const QPointer<HttpReply> guard(reply);
            emit reply->netError();
            if (guard)
                emit reply->finished();
        } else {
            emit reply->finished();
        }
    }
    checkNetworkState(code);
}

void GlobalNetworkManager::checkNetworkState(int stateCode)
{
    if (stateCode == kAborted)
        return;
    if (stateCode == 0 && m_networkDown) {
        m_networkDown = false;
        emit netWorkStateChanged(NetworkUp);
    } else if (stateCode != 0 && !m_networkDown) {
        m_networkDown = true;
        emit netWorkStateChanged(NetworkDown);
    }
}

void GlobalNetworkManager::checkHttpError(int httpCode)
{
    if (httpCode == 401)
        emit httpFatalErrorOccurred();
}

} // namespace LS
