// Linked into every test program.
//
// QtTest's message handler names the running test function and data row from state that only
// the main thread changes, and reads it without a lock: a message from another thread (the
// client's worker threads log) arriving while the main thread moves on to the next row can read
// a row being freed and crash the test. So QtTest's handler is only ever called on the main
// thread: what other threads log waits in a queue that the main thread empties, in order,
//  - whenever its event loop runs;
//  - around every call QtTest makes into a test's init(), function, cleanup() and the like, and
//    after it deletes what the row left for later: a row's messages are matched against that
//    row's QTest::ignoreMessage() before QtTest checks them, even where the test never runs the
//    event loop, and no message waits into the next row;
//  - before the main thread logs anything itself, so the log keeps the order of events;
//  - when the test run ends.
// Nothing is lost: a message still queued when the program exits is written to standard error.
//
// QtTest installs its handler when a test run starts and calls the test object through
// QMetaMethod::invoke, both in Qt Core, so those calls are intercepted here: the program's own
// definitions come before Qt Core's in the lookup order (the link exports them), and each
// passes on to Qt Core's.
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QTest>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

template<typename Function> Function qtCore(const char *symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

bool isQtTestHandler(QtMessageHandler handler)
{
    Dl_info handlerInfo{};
    Dl_info testLibraryInfo{};
    return handler && dladdr(reinterpret_cast<void *>(handler), &handlerInfo) &&
           dladdr(reinterpret_cast<void *>(&QTest::qSleep), &testLibraryInfo) &&
           handlerInfo.dli_fbase == testLibraryInfo.dli_fbase;
}

// A message on its way to the main thread, with copies of what its context points to.
struct PendingMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;

    QMessageLogContext context() const
    {
        return QMessageLogContext(file.isNull() ? nullptr : file.constData(), line,
                                  function.isNull() ? nullptr : function.constData(),
                                  category.isNull() ? nullptr : category.constData());
    }
};

// QtTest's handler of the latest run, whether that run is on, and what it puts back at its end.
std::atomic<QtMessageHandler> testHandler{nullptr};
std::atomic<bool> running{false};
std::atomic<QtMessageHandler> beforeRun{nullptr};
std::atomic<std::thread::id> mainThread{};

// The queue outlives every thread that may log into it: it is never destroyed.
struct Queue
{
    std::mutex lock;
    std::vector<PendingMessage> messages;
    bool wakePosted = false;
};

Queue &queue()
{
    static Queue *const instance = new Queue;
    return *instance;
}

bool onMainThread()
{
    return std::this_thread::get_id() == mainThread.load();
}

// Main thread only: hands what waits to QtTest's handler, oldest first.
void deliverQueued()
{
    thread_local bool delivering = false;
    if (delivering)
        return;
    std::vector<PendingMessage> messages;
    {
        const std::lock_guard<std::mutex> locked(queue().lock);
        messages.swap(queue().messages);
        queue().wakePosted = false;
    }
    const QtMessageHandler handler = running.load() ? testHandler.load() : nullptr;
    delivering = true;
    for (const PendingMessage &message : messages) {
        const QMessageLogContext context = message.context();
        if (handler)
            handler(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
    delivering = false;
}

// Called where QtTest moves between rows and functions.
void deliverOnMainThread()
{
    if (running.load() && onMainThread())
        deliverQueued();
}

QEvent::Type wakeEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Empties the queue when the main thread's event loop runs.
class Courier : public QObject
{
protected:
    bool event(QEvent *event) override
    {
        if (event->type() != wakeEvent())
            return QObject::event(event);
        deliverQueued();
        return true;
    }
};

// Made on the main thread when a run starts; kept for good, as the queue is.
std::atomic<Courier *> courier{nullptr};

// Anything that never reached the main thread, when the program ends (written without Qt,
// whose own globals may be gone by then).
void writeWhatIsLeft()
{
    std::vector<PendingMessage> messages;
    {
        const std::lock_guard<std::mutex> locked(queue().lock);
        messages.swap(queue().messages);
    }
    for (const PendingMessage &message : messages)
        std::fprintf(stderr, "%s\n", message.text.toUtf8().constData());
}

void handOver(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QtMessageHandler handler = testHandler.load();
    if (!running.load()) {
        // Called after the run, by a handler that a test put in and that passes messages on.
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    if (onMainThread()) {
        deliverQueued();
        handler(type, context, text);
        return;
    }
    // The program ends at a fatal message: there is nothing to wait for.
    if (type == QtFatalMsg) {
        handler(type, context, text);
        return;
    }
    bool wake = false;
    {
        const std::lock_guard<std::mutex> locked(queue().lock);
        queue().messages.push_back({type, QByteArray(context.file), context.line,
                                    QByteArray(context.function), QByteArray(context.category),
                                    text});
        wake = !queue().wakePosted;
        queue().wakePosted = true;
    }
    if (wake)
        QCoreApplication::postEvent(courier.load(), new QEvent(wakeEvent()));
}

} // namespace

QtMessageHandler qInstallMessageHandler(QtMessageHandler handler)
{
    static const auto install = qtCore<QtMessageHandler (*)(QtMessageHandler)>(
        "_Z22qInstallMessageHandlerPFv9QtMsgTypeRK18QMessageLogContextRK7QStringE");
    if (isQtTestHandler(handler)) {
        mainThread = std::this_thread::get_id();
        if (!courier.load()) {
            courier = new Courier;
            std::atexit(writeWhatIsLeft);
        }
        testHandler = handler;
        running = true;
        const QtMessageHandler previous = install(handOver);
        beforeRun = previous;
        return previous;
    }
    // A test puts back the handler it replaced.
    if (handler == handOver) {
        running = true;
        return install(handOver);
    }
    // The run ends, or a test puts its own handler in: what waits goes to QtTest first.
    deliverOnMainThread();
    const QtMessageHandler previous = install(handler);
    if (handler == beforeRun.load())
        running = false;
    return previous;
}

bool QMetaMethod::invoke(QObject *object,
                         Qt::ConnectionType connectionType,
                         QGenericReturnArgument returnValue,
                         QGenericArgument val0,
                         QGenericArgument val1,
                         QGenericArgument val2,
                         QGenericArgument val3,
                         QGenericArgument val4,
                         QGenericArgument val5,
                         QGenericArgument val6,
                         QGenericArgument val7,
                         QGenericArgument val8,
                         QGenericArgument val9) const
{
    using Invoke = bool (*)(const QMetaMethod *, QObject *, Qt::ConnectionType,
                            QGenericReturnArgument, QGenericArgument, QGenericArgument,
                            QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                            QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
    static const auto invoke = qtCore<Invoke>(
        "_ZNK11QMetaMethod6invokeEP7QObjectN2Qt14ConnectionTypeE22QGenericReturnArgument"
        "16QGenericArgumentS5_S5_S5_S5_S5_S5_S5_S5_S5_");
    deliverOnMainThread();
    const bool invoked = invoke(this, object, connectionType, returnValue, val0, val1, val2, val3,
                                val4, val5, val6, val7, val8, val9);
    deliverOnMainThread();
    return invoked;
}

// QtTest deletes what a row left for later before it moves on.
void QCoreApplication::sendPostedEvents(QObject *receiver, int eventType)
{
    static const auto send =
        qtCore<void (*)(QObject *, int)>("_ZN16QCoreApplication16sendPostedEventsEP7QObjecti");
    send(receiver, eventType);
    deliverOnMainThread();
}
