// A program that ends on SIGTERM and SIGINT as the client does, for tst_quitonsignal.
//   answers   the interface thread runs its event loop; prints "quit" when asked to end
//   blocked   the interface thread waits for ever on something that never comes
// Prints "ready" once its signal handling is in place and the interface thread is where the
// mode says.
#include "Base/QuitOnSignal.h"

#include <QCoreApplication>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <mutex>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool blocked = app.arguments().value(1) == QLatin1String("blocked");
    LS::QuitOnSignal quitOnSignal([] {
        std::puts("quit");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, &app, [blocked] {
        std::puts("ready");
        std::fflush(stdout);
        if (!blocked)
            return;
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock<std::mutex> lock(mutex);
        never.wait(lock, [] { return false; });
    });
    return app.exec();
}
