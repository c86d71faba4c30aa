/*
 * Turns resource codes into pictures and cursors, loading a picture on its first request and
 * answering later ones from two hashes. A cursor is built from the cached picture, so both kinds
 * of request share one load. A failed load enters neither hash.
 */
#include "BoardGlobalResource.h"

namespace LS {
namespace {

const int kCursorSize = 32;

} // namespace

const QHash<BoardGlobalResource::BoardResource, QString> BoardGlobalResource::m_resourceTable = {
    {Eraser, QStringLiteral(":/Image/Pen/Eraser.png")},
    {Pointer, QStringLiteral(":/Image/Pen/Pointer.png")},
    {MouseSelect, QStringLiteral(":/Image/Pen/MouseSelect.png")},
    {PenRed, QStringLiteral(":/Image/Pen/PenRed.png")},
    {PenBlue, QStringLiteral(":/Image/Pen/PenBlue.png")},
    {PenBlack, QStringLiteral(":/Image/Pen/PenBlack.png")},
    {PenGreen, QStringLiteral(":/Image/Pen/PenGreen.png")},
    {PenPurple, QStringLiteral(":/Image/Pen/PenPurple.png")},
};

bool BoardGlobalResource::penResource(int color, BoardResource &resource)
{
    // The pen values must stay consecutive, as the code is only an offset: 1 gives 10 (PenRed), 5
    // gives 14 (PenPurple), while 0 gives 9 and is refused with `resource` left untouched.
    const int code = PenRed - 1 + color;
    if (code < PenRed || code > PenPurple)
        return false;
    resource = static_cast<BoardResource>(code);
    return true;
}

QPixmap BoardGlobalResource::getPixmapResource(BoardResource resource, const QSize &size)
{
    QPixmap pixmap = m_pixmaps.value(resource);
    if (pixmap.isNull()) {
        QPixmap loaded;
        if (!loaded.load(m_resourceTable.value(resource)))
            return QPixmap();
        // The pictures are drawn at double resolution.
        pixmap = loaded.scaled(qRound(loaded.width() / 2.0), qRound(loaded.height() / 2.0),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Only the halved picture is kept; a requested size is scaled from it anew on each call.
        m_pixmaps.insert(resource, pixmap);
    }
    if (size.width() < 0 || size.height() < 0)
        return pixmap;
    return pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QCursor BoardGlobalResource::getCursorResource(BoardResource resource, const QPoint &hotSpot)
{
    const auto cached = m_cursors.constFind(resource);
    if (cached != m_cursors.constEnd())
        return cached.value();
    QPixmap pixmap = getPixmapResource(resource);
    // A picture that failed to load is tried again on the next request.
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    if (pixmap.size() != QSize(kCursorSize, kCursorSize))
        pixmap = pixmap.scaled(kCursorSize, kCursorSize, Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    // The hot spot applies to the picture as scaled to kCursorSize, not to the source file.
    const QCursor cursor(pixmap, hotSpot.x(), hotSpot.y());
    m_cursors.insert(resource, cursor);
    return cursor;
}

} // namespace LS
