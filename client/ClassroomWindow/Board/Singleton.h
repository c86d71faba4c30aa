#pragma once

namespace LS {
namespace Utility {

// Base of the board's process-wide objects: one instance, created on first use and
// kept to the end of the process. A class derives from Singleton<Itself> and befriends
// it so that only getInstance() can construct it.
template<typename T> class Singleton
{
public:
    static T *getInstance()
    {
        static T instance;
        return &instance;
    }

    Singleton(const Singleton &) = delete;
    Singleton &operator=(const Singleton &) = delete;

protected:
    Singleton() = default;
    ~Singleton() = default;
};

} // namespace Utility
} // namespace LS
