#pragma once

namespace LS {

// The navigation bar's entries; the first four are also the keys of the main
// window's content pages.
enum NavType : int {
    NavFutureSchedule = 0,
    NavHistorySchedule = 1,
    NavCloudDisk = 2,
    NavDeviceDetect = 3,
    NavOptionMenu = 4,
};

} // namespace LS
