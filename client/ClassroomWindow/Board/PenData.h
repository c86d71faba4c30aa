#pragma once

#include <QtGlobal>

namespace LS {

// One smart-pen sample as the pen bridge reports it, in standard units.
struct PenData
{
    quint8 flags = 0; // bit 0: the pen touches the paper
    quint8 reserved = 0;
    quint8 pressure = 0;
    double x1 = 0.0; // previous position
    double y1 = 0.0;
    double x2 = 0.0; // current position
    double y2 = 0.0;
    double width = 0.0;
};

} // namespace LS
