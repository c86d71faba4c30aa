#pragma once

#include <QColor>
#include <QMetaType>
#include <QPointF>

namespace LS {

// One straight segment of a stroke, in scene coordinates.
struct BoardWritingData
{
    enum Flag : quint8 {
        PenWidth = 0x01, // the width is a smart-pen sample width
        Hover = 0x02,    // the pen is above the paper: no ink, only its marker moves
        Smooth = 0x04,   // drawn with the mouse
    };

    quint8 flags = 0;
    double width = 0.0;
    QColor color;
    quint32 unitId = 0;
    quint32 userId = 0;
    QPointF point1;
    QPointF point2;
    // Where the segment came in the room's line (0: not from the room, or not known): its
    // stroke lies over those whose last segments came before it and under the later ones,
    // whatever order they are drawn in.
    quint64 place = 0;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::BoardWritingData)
