#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QVector>

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace LS {

class HttpProgressReply;
class HttpReply;

// The HTTP engine: one thread that runs every queued transfer side by side on a
// single libcurl multi handle and hands each reply back when its transfer ends.
//
// The replies belong to the thread that owns this object (the GUI thread), which may free a
// reply as soon as it hears of its end. So the engine thread never emits a reply's signals: it
// records what happened and this object, on its owner's thread, emits the replies' modify(),
// progressChanged() and terminated() (then taskDone()) in the order they happened. When the
// thread stops, every transfer still running or queued ends as cancelled (code 42, reason 1).
class HttpThread : public QThread
{
    Q_OBJECT
public:
    class GlobalHttpInfo
    {
    public:
        GlobalHttpInfo();
        ~GlobalHttpInfo();

        CURLM *multi = nullptr;
        int running = 0;
        // Easy handles in the multi handle, with the header list each one sends.
        QHash<CURL *, curl_slist *> easyHandles;
    };

    explicit HttpThread(QObject *parent = nullptr);
    ~HttpThread() override;

    void stop();
    void doHttpTask();
    // Seconds without a received byte after which a get or post fails.
    void setStallTimeout(int seconds) { m_stallSeconds = seconds; }

    // The thread calls these until it stops; a class that overrides them stops the thread
    // (stop() and wait()) in its own destructor, before what they use is gone.
    virtual HttpReply *dequeueHttpReply();
    virtual bool queueEmpty();

    // Owner's thread: emits what the engine thread recorded since the last call. It runs by
    // itself through a queued call; once the thread has ended, its owner calls it for the
    // cancels of the stop, as no event loop may run any more. Replies that ended are added to
    // `ended` when given.
    void deliver(QVector<QPointer<HttpReply>> *ended = nullptr);

signals:
    // Owner's thread, once per finished transfer, after the reply's terminated().
    void taskDone(int httpCode);

protected:
    void run() override;

private:
    struct Event
    {
        enum Kind : int { Modified, Progress, Ended };
        HttpReply *reply = nullptr;
        // Set and read on the owner's thread only.
        QPointer<HttpReply> guard;
        Kind kind = Ended;
        int reason = 0;
        int status = 0;
        QByteArray data;
    };

    // Engine thread: queues an event for the owner's thread, which hears of it at the next
    // handOver().
    void record(HttpReply *reply,
                Event::Kind kind,
                int reason = 0,
                const QByteArray &data = {},
                int status = 0);
    // Engine thread: queues a delivery of what was recorded, unless one is due already.
    void handOver();
    void endReply(HttpReply *reply, int curlCode, int httpStatus);
    void cancelAll();
    void waitForWork();
    bool awaitAnswer();
    CURLMcode pollMulti(int timeoutMs);
    void prepareHttpRequest();
    void startTransfer(HttpReply *reply);
    void failTransfer(HttpReply *reply);
    void sendMultiData();
    void readMultiMsg();
    void releaseFinished();
    void handleCurlDone(CURLMsg *msg);
    static void setFinalProgress(CURL *easy, HttpProgressReply *reply);
    bool addEasyHandle(CURL *easy, curl_slist *headers, const QString &url);
    void removeEasyHandle(CURL *easy);
    void clearMultiHandle();

    void mkCommon(CURL *easy, HttpReply *reply);
    void mkHttpGet(CURL *easy, HttpReply *reply);
    void mkHttpPost(CURL *easy, HttpReply *reply);
    void mkHttpDownload(CURL *easy, HttpReply *reply);

    static size_t writeFunc(char *data, size_t size, size_t count, void *userData);
    static size_t headerFunc(char *data, size_t size, size_t count, void *userData);
    static int progressFunc(
        void *userData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);

    GlobalHttpInfo m_info;
    // Engine thread: transfers that ended and were handed over, released before the next wait.
    std::vector<CURL *> m_finished;
    std::atomic_bool m_stop{false};
    std::atomic_int m_stallSeconds{60};
    // Set while the thread may be about to sleep in the multi poll: only then does a
    // queued reply need to wake it.
    std::atomic_bool m_polling{false};
    int m_wakeUpId = 0;
    // Engine thread: ends were handed over since it last waited for work.
    bool m_endsHandedOver = false;

    std::mutex m_eventsMutex;
    std::vector<Event> m_events;
    bool m_deliveryDue = false;
};

} // namespace LS
