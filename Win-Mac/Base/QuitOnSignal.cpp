#include "Base/QuitOnSignal.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LS {

namespace {

int g_fds[2] = {-1, -1};

struct Watch
{
    std::mutex mutex;
    std::function<void()> quit; // empty once the application object is going
};

Watch &watch()
{
    static auto *state = new Watch; // the watcher may outlive every static object
    return *state;
}

void onSignal(int signalNumber)
{
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] auto written = ::write(g_fds[0], &byte, 1);
}

// Killed by that signal, as the program would have been without a handler.
[[noreturn]] void endBy(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

// Waits up to ms (forever when negative) for a signal; 0 when none came.
int nextSignal(int ms)
{
    pollfd fd = {g_fds[1], POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&fd, 1, ms);
        if (ready == 0)
            return 0;
        if (ready < 0)
            continue; // interrupted
        unsigned char byte = 0;
        if (::read(g_fds[1], &byte, 1) == 1)
            return byte;
    }
}

void watchSignals()
{
    const int first = nextSignal(-1);
    {
        std::lock_guard<std::mutex> lock(watch().mutex);
        if (!watch().quit)
            endBy(first); // the application is going already
        std::function<void()> quit = watch().quit;
        QMetaObject::invokeMethod(
            qApp, [quit] { quit(); }, Qt::QueuedConnection);
    }
    const int second = nextSignal(QuitOnSignal::GraceMs);
    endBy(second != 0 ? second : first);
}

} // namespace

QuitOnSignal::QuitOnSignal(std::function<void()> quit)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    {
        std::lock_guard<std::mutex> lock(watch().mutex);
        watch().quit = std::move(quit);
    }
    std::thread(watchSignals).detach();
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    // A signal from now on finds no application to ask and ends the program at once; one
    // that came before still ends it when the grace period is over.
    std::lock_guard<std::mutex> lock(watch().mutex);
    watch().quit = nullptr;
}

} // namespace LS
