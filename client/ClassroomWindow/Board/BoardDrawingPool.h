#pragma once

#include <QImage>

#include <functional>

QT_BEGIN_NAMESPACE
class QThreadPool;
QT_END_NAMESPACE

namespace LS {

// The board's helper threads, which draw whatever costs more than a frame's share of the
// interface thread: the pictures of strokes and the tiles of the ink. A job draws from copies
// of what it needs into an image of its own, and the image is handed to the job's owner on the
// interface thread, unless the owner withdrew the job since (it went, or wants another
// picture). What a paint draws itself is counted against the frame's share.
//
// Every call but forEachInParallel's work belongs to the interface thread.
class BoardDrawingPool
{
public:
    using Draw = std::function<QImage()>;
    using Take = std::function<void(QImage)>;

    // Starts `draw` on a helper thread; `take` gets its image here once it is drawn. Returns
    // the job's ticket, never 0.
    static quint64 start(Draw draw, Take take);
    // The job's image is not taken; a job not begun yet is not drawn.
    static void withdraw(quint64 ticket);
    // Jobs started and neither taken nor withdrawn.
    static int pending();

    // A paint begins: the frame's share is whole again.
    static void beginFrame();
    // Takes `cost` (path elements stroked, or their worth in pixels copied) from the frame's
    // share; false, taking nothing, when it does not fit.
    static bool takeFrameShare(qint64 cost);
    // Elements stroked, or their worth in pixels, that a frame may cost the interface thread.
    static qint64 frameShare();
    static void setFrameShare(qint64 cost);
    // Pixels copied worth one element stroked.
    static constexpr qint64 kPixelsPerElement = 1024;

    // While held (for tests), finished images wait here instead of being taken; released, they
    // are taken in the order they were finished.
    static void holdDeliveries(bool held);
    // For tests: returns once the helpers have drawn every job started.
    static void waitForHelpers();

    // Runs `work` for 0 ..< count on the helper threads and this one, and returns when all are
    // done; a helper takes part for every `perHelper` of them.
    static void forEachInParallel(int count, const std::function<void(int)> &work, int perHelper);

private:
    static QThreadPool *pool();
};

} // namespace LS
