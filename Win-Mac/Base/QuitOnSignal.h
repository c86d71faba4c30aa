#pragma once

#include <functional>

namespace LS {

// Ends the program on SIGTERM and SIGINT, so that a session ending or a Ctrl+C in a terminal
// shuts it down in order: the first signal runs quit on the application's thread. Should that
// thread not answer (it waits on something that never comes), or the shutdown not end within
// the grace period, or a second signal come, the program ends at once, killed by the signal.
// The signals are watched on a thread of their own. One per process, made on the application's
// thread while the application object lives; destroyed before it.
class QuitOnSignal
{
public:
    static constexpr int GraceMs = 5000;

    explicit QuitOnSignal(std::function<void()> quit);
    ~QuitOnSignal();

    QuitOnSignal(const QuitOnSignal &) = delete;
    QuitOnSignal &operator=(const QuitOnSignal &) = delete;
};

} // namespace LS
