/*
 * Holds scripted failure codes in one queue per operation, all behind g_mutex. failNext fills a
 * queue, and takeFault removes one code per call, oldest first.
 */
#include "Faults.h"

#include <deque>
#include <map>
#include <mutex>

namespace Zontra {
namespace Internal {

namespace {

std::mutex g_mutex;
std::map<Test::Operation, std::deque<uint32_t>> g_faults;

} // namespace

bool takeFault(Test::Operation operation, uint32_t &code)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_faults.find(operation);
    // A drained queue stays in the map, so emptiness is checked too; code is then left untouched.
    if (it == g_faults.end() || it->second.empty())
        return false;
    code = it->second.front();
    it->second.pop_front();
    return true;
}

void clearFaults()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults.clear();
}

} // namespace Internal

namespace Test {

void failNext(Operation operation, uint32_t code, int times)
{
    std::lock_guard<std::mutex> lock(Internal::g_mutex);
    for (int i = 0; i < times; ++i)
        Internal::g_faults[operation].push_back(code);
}

} // namespace Test
} // namespace Zontra
