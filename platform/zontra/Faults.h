#pragma once

#include "ZontraTestControl.h"

#include <cstdint>

namespace Zontra {
namespace Internal {

// True when a scripted failure of the operation is due; `code` is what it answers.
bool takeFault(Test::Operation operation, uint32_t &code);
void clearFaults();

} // namespace Internal
} // namespace Zontra
