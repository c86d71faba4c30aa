#pragma once

#include <QString>

namespace LS {

// The state a row of the pen picker shows.
enum BlePenState {
    BlePenNotConnected = 0,
    BlePenConnecting = 1, // animated mark
    BlePenConnected = 2,  // connected mark
};

// One row of the pen picker.
struct BleItemData
{
    QString name;
    BlePenState state = BlePenNotConnected;
};

} // namespace LS
