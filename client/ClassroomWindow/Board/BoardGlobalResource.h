#pragma once

#include "ClassroomWindow/Board/Singleton.h"

#include <QCursor>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QSize>

namespace LS {

// The board's pictures and cursors, loaded once and kept for the process.
class BoardGlobalResource : public Utility::Singleton<BoardGlobalResource>
{
    friend class Utility::Singleton<BoardGlobalResource>;

public:
    enum BoardResource {
        Eraser = 1,
        Pointer = 2,
        MouseSelect = 3,
        PenRed = 10,
        PenBlue = 11,
        PenBlack = 12,
        PenGreen = 13,
        PenPurple = 14,
    };

    // The picture at its natural size, or scaled to `size` when neither side is negative.
    QPixmap getPixmapResource(BoardResource resource, const QSize &size = QSize(-1, -1));
    // The first request of a resource fixes its hot spot.
    QCursor getCursorResource(BoardResource resource, const QPoint &hotSpot);

    // The pen picture of a colour code; colour 0 and unknown codes have none.
    static bool penResource(int color, BoardResource &resource);

    static const QHash<BoardResource, QString> m_resourceTable;

private:
    BoardGlobalResource() = default;

    QHash<BoardResource, QPixmap> m_pixmaps;
    QHash<BoardResource, QCursor> m_cursors;
};

} // namespace LS
