#pragma once

#include <mutex>

namespace Zontra {
namespace Internal {

class ZoneFrame;

// The process's one zone frame, guarded by frameMutex().
std::mutex &frameMutex();
ZoneFrame *&currentFrame();

} // namespace Internal
} // namespace Zontra
