#include "HttpThread.h"

#include "GlobalHttpTaskHolder.h"
#include "HttpLogMask.h"
#include "HttpProgressReply.h"

#include <QDebug>

#include <chrono>
#include <thread>

namespace LS {
namespace {

constexpr int kIdlePollMs = 100;
constexpr int kWaitMs = 500;
constexpr std::chrono::microseconds kAnswerWait{100};
constexpr long kConnectTimeoutMs = 2000;
constexpr int kReasonDone = 0;
constexpr int kReasonStopped = 1;
constexpr int kReasonFailed = 2;

// The engine whose transfer calls libcurl's callbacks: they run on its thread only.
thread_local HttpThread *t_engine = nullptr;

int reasonOf(int curlCode)
{
    return curlCode == CURLE_OK                    ? kReasonDone
           : curlCode == CURLE_ABORTED_BY_CALLBACK ? kReasonStopped
                                                   : kReasonFailed;
}

curl_slist *buildHeaderList(const QList<QByteArray> &lines)
{
    curl_slist *list = nullptr;
    for (const QByteArray &line : lines) {
        curl_slist *grown = curl_slist_append(list, line.constData());
        if (!grown) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = grown;
    }
    return list;
}

} // namespace

HttpThread::GlobalHttpInfo::GlobalHttpInfo()
{
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
        qCritical() << "curl global init failed";
        return;
    }
    multi = curl_multi_init();
    if (multi)
        qInfo() << "init curl multi handle succeed";
    else
        qCritical() << "init curl multi handle failed";
}

HttpThread::GlobalHttpInfo::~GlobalHttpInfo()
{
    if (multi)
        curl_multi_cleanup(multi);
}

HttpThread::HttpThread(QObject *parent) : QThread(parent)
{
    qDebug() << curl_version();
    if (m_info.multi) {
        m_wakeUpId = GlobalHttpTaskHolder::getInstance()->addWakeUp([this] {
            if (m_polling.exchange(false))
                curl_multi_wakeup(m_info.multi);
        });
    }
}

HttpThread::~HttpThread()
{
    if (m_wakeUpId)
        GlobalHttpTaskHolder::getInstance()->removeWakeUp(m_wakeUpId);
    if (isRunning()) {
        stop();
        wait();
    }
    clearMultiHandle();
}

void HttpThread::stop()
{
    m_stop = true;
    if (m_info.multi)
        curl_multi_wakeup(m_info.multi);
}

void HttpThread::doHttpTask()
{
    prepareHttpRequest();
    sendMultiData();
}

HttpReply *HttpThread::dequeueHttpReply()
{
    return GlobalHttpTaskHolder::getInstance()->pop();
}

bool HttpThread::queueEmpty()
{
    return GlobalHttpTaskHolder::getInstance()->empty();
}

void HttpThread::run()
{
    t_engine = this;
    while (!m_stop) {
        if (queueEmpty()) {
            waitForWork();
            continue;
        }
        doHttpTask();
    }
    cancelAll();
    t_engine = nullptr;
}

void HttpThread::cancelAll()
{
    // Nothing is left behind at a stop: what runs or waits ends as cancelled, so its owner
    // hears of it and releases it.
    releaseFinished();
    const QList<CURL *> handles = m_info.easyHandles.keys();
    for (CURL *easy : handles) {
        char *priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        removeEasyHandle(easy);
        if (priv)
            endReply(reinterpret_cast<HttpReply *>(priv), CURLE_ABORTED_BY_CALLBACK, 0);
    }
    while (!queueEmpty()) {
        if (HttpReply *reply = dequeueHttpReply())
            endReply(reply, CURLE_ABORTED_BY_CALLBACK, 0);
    }
    handOver();
}

void HttpThread::endReply(HttpReply *reply, int curlCode, int httpStatus)
{
    reply->setResult(curlCode, httpStatus);
    record(reply, Event::Ended, reasonOf(curlCode), {}, httpStatus);
    m_endsHandedOver = true;
}

void HttpThread::record(
    HttpReply *reply, Event::Kind kind, int reason, const QByteArray &data, int status)
{
    std::lock_guard<std::mutex> lock(m_eventsMutex);
    // Progress not yet delivered needs no second delivery: the reply holds the figures.
    if (kind == Event::Progress && !m_events.empty() && m_events.back().reply == reply &&
        m_events.back().kind == Event::Progress)
        return;
    m_events.push_back(Event{reply, {}, kind, reason, status, data});
}

void HttpThread::handOver()
{
    {
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        if (m_events.empty() || m_deliveryDue)
            return;
        m_deliveryDue = true;
    }
    // One delivery takes every event recorded until it runs, so a pass of the multi handle
    // costs the owner's thread one wake-up however many transfers ended in it. This object
    // outlives the thread (its owner stops and waits for the thread before deleting it), so
    // posting to it is safe.
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
}

void HttpThread::deliver(QVector<QPointer<HttpReply>> *ended)
{
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        events.swap(m_events);
        m_deliveryDue = false;
    }
    // A receiver may free any reply of the batch, not only its own: each one is watched
    // before the first signal goes out, and a freed one is heard of no more.
    for (Event &event : events)
        event.guard = event.reply;
    for (const Event &event : events) {
        HttpReply *reply = event.guard.data();
        switch (event.kind) {
        case Event::Modified:
            if (reply)
                emit reply->modify(event.data);
            break;
        case Event::Progress:
            if (auto *progressReply = qobject_cast<HttpProgressReply *>(reply))
                emit progressReply->progressChanged();
            break;
        case Event::Ended:
            if (reply) {
                if (ended)
                    ended->append(reply);
                emit reply->terminated(event.reason);
            }
            emit taskDone(event.status);
            break;
        }
    }
    // The next batch reuses the storage, so a delivery allocates nothing in the steady state.
    events.clear();
    std::lock_guard<std::mutex> lock(m_eventsMutex);
    if (m_events.empty())
        m_events.swap(events);
}

void HttpThread::waitForWork()
{
    if (m_endsHandedOver) {
        m_endsHandedOver = false;
        if (awaitAnswer())
            return;
    }
    // A queued reply or stop() wakes the poll; the timeout is only the fallback.
    if (!m_info.multi || pollMulti(kIdlePollMs) != CURLM_OK)
        msleep(kIdlePollMs);
}

bool HttpThread::awaitAnswer()
{
    // A caller often answers an end with its next call at once. Looking at the queue for a
    // moment takes that call without the cost of a sleep and a wake-up; yielding leaves the
    // processor to the caller's thread where they share one.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    do {
        if (!queueEmpty() || m_stop)
            return true;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

CURLMcode HttpThread::pollMulti(int timeoutMs)
{
    releaseFinished();
    // Announce the sleep before the last look at the queue, so a reply queued after
    // that look always wakes the poll.
    m_polling = true;
    CURLMcode rc = CURLM_OK;
    if (queueEmpty() && !m_stop)
        rc = curl_multi_poll(m_info.multi, nullptr, 0, timeoutMs, nullptr);
    m_polling = false;
    return rc;
}

void HttpThread::prepareHttpRequest()
{
    while (!queueEmpty()) {
        HttpReply *reply = dequeueHttpReply();
        if (!reply) {
            qCritical() << "prepare http reply is null ptr";
            continue;
        }
        startTransfer(reply);
    }
    handOver();
}

void HttpThread::startTransfer(HttpReply *reply)
{
    CURL *easy = m_info.multi ? curl_easy_init() : nullptr;
    if (!easy) {
        failTransfer(reply);
        return;
    }
    switch (reply->method()) {
    case HttpReply::Get:
        mkHttpGet(easy, reply);
        break;
    case HttpReply::Post:
        mkHttpPost(easy, reply);
        break;
    case HttpReply::Download:
        mkHttpDownload(easy, reply);
        break;
    default:
        qCritical() << "unknown http method";
        curl_easy_cleanup(easy);
        failTransfer(reply);
        return;
    }
    curl_slist *headers = buildHeaderList(reply->request().header());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (!addEasyHandle(easy, headers, reply->request().url())) {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        failTransfer(reply);
    }
}

void HttpThread::failTransfer(HttpReply *reply)
{
    // Never left hanging: the caller hears of it as of any transport failure.
    endReply(reply, CURLE_FAILED_INIT, 0);
}

void HttpThread::sendMultiData()
{
    CURLM *multi = m_info.multi;
    if (!multi)
        return;
    curl_multi_perform(multi, &m_info.running);
    readMultiMsg();
    while (m_info.running > 0 && !m_stop) {
        prepareHttpRequest();
        if (pollMulti(kWaitMs) != CURLM_OK) {
            qCritical() << "curl multi wait error";
            continue;
        }
        curl_multi_perform(multi, &m_info.running);
        readMultiMsg();
    }
}

void HttpThread::readMultiMsg()
{
    int pending = 0;
    while (CURLMsg *msg = curl_multi_info_read(m_info.multi, &pending)) {
        if (msg->msg != CURLMSG_DONE) {
            qCritical() << "CURL info read error :" << msg->data.result;
            continue;
        }
        handleCurlDone(msg);
        m_finished.push_back(msg->easy_handle);
    }
    // The owner's thread hears of the ends at once; their handles go when the engine would
    // wait anyway. A finished transfer calls none of its callbacks again, so the handles never
    // reach a reply that its owner has freed by then.
    handOver();
}

void HttpThread::releaseFinished()
{
    for (CURL *easy : m_finished)
        removeEasyHandle(easy);
    m_finished.clear();
}

void HttpThread::handleCurlDone(CURLMsg *msg)
{
    const int code = msg->data.result;
    if (code != CURLE_OK)
        qCritical() << "CURL error Code:" << code;

    long status = 0;
    if (curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    char *priv = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
    auto *reply = reinterpret_cast<HttpReply *>(priv);
    if (status == 404 && reply && reply->request().missingExpected())
        qWarning() << "Http Status Code:" << status;
    else if (status != 200)
        qCritical() << "Http Status Code:" << status;

    if (reply) {
        if (auto *progressReply = qobject_cast<HttpProgressReply *>(reply))
            setFinalProgress(msg->easy_handle, progressReply);
        endReply(reply, code, int(status));
    } else {
        qCritical() << "easy handle cannot fetch reply";
    }
}

void HttpThread::setFinalProgress(CURL *easy, HttpProgressReply *reply)
{
    // The last transfer-info call may come before the last chunk: the reply ends with
    // the figures of the whole response, which the download checks its file against.
    curl_off_t announced = -1;
    curl_off_t received = 0;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    reply->setProgress(qMax<qint64>(announced, 0), received);
}

bool HttpThread::addEasyHandle(CURL *easy, curl_slist *headers, const QString &url)
{
    if (curl_multi_add_handle(m_info.multi, easy) != CURLM_OK) {
        qCritical() << "curl multi add handle error";
        return false;
    }
    qInfo().noquote() << "multi add handle suc :" << HttpLogMask::maskUrl(url);
    m_info.easyHandles.insert(easy, headers);
    return true;
}

void HttpThread::removeEasyHandle(CURL *easy)
{
    curl_multi_remove_handle(m_info.multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(m_info.easyHandles.take(easy));
}

void HttpThread::clearMultiHandle()
{
    const QList<CURL *> handles = m_info.easyHandles.keys();
    for (CURL *easy : handles)
        removeEasyHandle(easy);
    m_info.easyHandles.clear();
}

void HttpThread::mkCommon(CURL *easy, HttpReply *reply)
{
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpThread::writeFunc);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, reply);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_HEADER, 0L);
    curl_easy_setopt(easy, CURLOPT_URL, reply->request().url().toUtf8().constData());
    // Peers are verified in every environment.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reply);
}

void HttpThread::mkHttpGet(CURL *easy, HttpReply *reply)
{
    mkCommon(easy, reply);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpThread::headerFunc);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, reply);
    if (reply->method() != HttpReply::Download) {
        // A server that goes silent must not hold a call for ever.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(m_stallSeconds));
    }
}

void HttpThread::mkHttpPost(CURL *easy, HttpReply *reply)
{
    mkCommon(easy, reply);
    // The headers tell whether the body comes gzip-compressed.
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpThread::headerFunc);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, reply);
    const QByteArray &body = reply->request().content();
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(m_stallSeconds));
}

void HttpThread::mkHttpDownload(CURL *easy, HttpReply *reply)
{
    mkHttpGet(easy, reply);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpThread::progressFunc);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, reply);
}

size_t HttpThread::writeFunc(char *data, size_t size, size_t count, void *userData)
{
    const size_t bytes = size * count;
    auto *reply = static_cast<HttpReply *>(userData);
    if (!reply) {
        qCritical() << "writeFunc error";
        return bytes;
    }
    reply->attach(data, bytes);
    // Unobserved, a growing body would be copied on every chunk.
    if (t_engine && reply->isModifyObserved())
        t_engine->record(reply, Event::Modified, 0, reply->resp());
    return bytes;
}

size_t HttpThread::headerFunc(char *data, size_t size, size_t count, void *userData)
{
    const size_t bytes = size * count;
    auto *reply = static_cast<HttpReply *>(userData);
    if (!reply) {
        qCritical() << "headerFunc error";
        return bytes;
    }
    reply->attachHeader(data, bytes);
    return bytes;
}

int HttpThread::progressFunc(
    void *userData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t)
{
    auto *reply = static_cast<HttpReply *>(userData);
    if (!reply)
        return 0;
    if (reply->isStopped()) {
        qInfo().noquote() << "progress stopped :" << HttpLogMask::maskUrl(reply->request().url());
        return 1;
    }
    if (auto *progressReply = qobject_cast<HttpProgressReply *>(reply)) {
        progressReply->setProgress(dlTotal, dlNow);
        if (t_engine)
            t_engine->record(reply, Event::Progress);
    }
    return 0;
}

} // namespace LS
