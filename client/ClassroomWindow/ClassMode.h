#pragma once

namespace LS {

// Whether the classroom window shows a running class or the replay of a past one; fixed
// when the window is created and handed to everything in it that behaves differently.
enum ClassMode {
    ClassModeLive = 0,
    ClassModeReplay = 1,
};

} // namespace LS
