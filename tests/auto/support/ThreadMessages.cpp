// Linked into every test program.
//
// QtTest's message handler names the running test function and data row from state that only
// the main thread changes, and reads it without a lock: a message from another thread (the
// client's worker threads log) arriving while the main thread moves on to the next row can read
// a row being freed and crash the test. So QtTest's handler is only ever called on the main
// thread: what other threads log reaches it through the main thread's event loop, in order, the
// next time that loop runs (a test that expects such a message lets events run, as it must to
// see anything a worker hands over). A message the loop never delivers (the application object
// goes first) is written by the handler QtTest itself would hand it to then.
//
// QtTest installs its handler when a test run starts, so the install is intercepted here: the
// program's own qInstallMessageHandler comes before Qt Core's in the lookup order (the link
// exports it), and every other handler passes through untouched.
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTest>

#include <dlfcn.h>

#include <atomic>
#include <memory>

namespace {

using InstallFunction = QtMessageHandler (*)(QtMessageHandler);

InstallFunction qtInstall()
{
    static const auto install = reinterpret_cast<InstallFunction>(dlsym(
        RTLD_NEXT, "_Z22qInstallMessageHandlerPFv9QtMsgTypeRK18QMessageLogContextRK7QStringE"));
    return install;
}

bool isQtTestHandler(QtMessageHandler handler)
{
    Dl_info handlerInfo{};
    Dl_info testLibraryInfo{};
    return handler && dladdr(reinterpret_cast<void *>(handler), &handlerInfo) &&
           dladdr(reinterpret_cast<void *>(&QTest::qSleep), &testLibraryInfo) &&
           handlerInfo.dli_fbase == testLibraryInfo.dli_fbase;
}

std::atomic<QtMessageHandler> testHandler{nullptr};
// What QtTest's handler passes messages on to once a run has ended.
std::atomic<QtMessageHandler> handlerBeforeTest{nullptr};

// A message on its way to the main thread, with copies of what its context points to.
struct PendingMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
    QtMessageHandler handler;
    // The last owner may be the thread that sent it, after the main thread delivered it.
    std::atomic<bool> delivered{false};

    void deliver(QtMessageHandler to)
    {
        delivered.store(true);
        const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line,
                                         function.isNull() ? nullptr : function.constData(),
                                         category.isNull() ? nullptr : category.constData());
        if (to)
            to(type, context, text);
        else
            qt_message_output(type, context, text);
    }

    ~PendingMessage()
    {
        if (!delivered.load())
            deliver(handlerBeforeTest.load());
    }
};

void onMainThread(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QtMessageHandler handler = testHandler.load();
    QCoreApplication *application = QCoreApplication::instance();
    if (type == QtFatalMsg || !application || QThread::currentThread() == application->thread()) {
        handler(type, context, text);
        return;
    }
    auto message = std::make_shared<PendingMessage>();
    message->type = type;
    message->file = QByteArray(context.file);
    message->line = context.line;
    message->function = QByteArray(context.function);
    message->category = QByteArray(context.category);
    message->text = text;
    message->handler = handler;
    QMetaObject::invokeMethod(
        application, [message] { message->deliver(message->handler); }, Qt::QueuedConnection);
}

} // namespace

QtMessageHandler qInstallMessageHandler(QtMessageHandler handler)
{
    if (!isQtTestHandler(handler))
        return qtInstall()(handler);
    testHandler = handler;
    const QtMessageHandler previous = qtInstall()(onMainThread);
    handlerBeforeTest = previous;
    return previous;
}
