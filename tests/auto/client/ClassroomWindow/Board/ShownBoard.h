#pragma once

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardDrawingPool.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QImage>
#include <QStringList>
#include <QTest>

#include <memory>

namespace LS {
namespace Test {

// A shown 960 x 540 whiteboard under the board id, the standard space laid over it; null
// when the window never shows.
inline std::unique_ptr<PlainBoardView> shownBoard(short id)
{
    SetLocalViewSize(960, 540);
    auto view = std::make_unique<PlainBoardView>(nullptr);
    view->resize(960, 540);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    view->setId(id);
    QCoreApplication::processEvents(); // the writing layer's deferred set-up
    return view;
}

// The strokes a board shows, bottom first: "<unit> of <writer>: <outline elements>".
inline QStringList shownStrokes(BoardView *view)
{
    QStringList shown;
    if (!view)
        return shown;
    const QVector<BoardAbstractWritingUnit *> strokes =
        view->getScene()->getWritingLayer()->getUnits();
    for (const BoardAbstractWritingUnit *unit : strokes)
        shown << QStringLiteral("%1 of %2: %3")
                     .arg(unit->getUnitId())
                     .arg(unit->getUserId())
                     .arg(unit->outline().elementCount());
    return shown;
}

// The board as it shows once everything is drawn: what a paint leaves to the board's helpers
// is waited for and the board grabbed again. A null image when the helpers are not done
// within `ms`.
inline QImage drawnGrab(QWidget *view, int ms = 30000)
{
    for (int round = 0; round < 10; ++round) {
        if (!QTest::qWaitFor([] { return BoardDrawingPool::pending() == 0; }, ms))
            return QImage();
        // What the helpers drew is shown by the paints their images ask for.
        QCoreApplication::processEvents();
        const QImage image = view->grab().toImage();
        if (BoardDrawingPool::pending() == 0)
            return image;
    }
    return QImage();
}

// The largest difference of any channel between two pictures, 256 when their sizes differ.
// Premultiplied, as the pixels are shown: the colour of a pixel all but transparent
// does not count.
inline int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            largest = qMax(
                largest,
                qMax(qMax(qAbs(qRed(p[x]) - qRed(q[x])), qAbs(qGreen(p[x]) - qGreen(q[x]))),
                     qMax(qAbs(qBlue(p[x]) - qBlue(q[x])), qAbs(qAlpha(p[x]) - qAlpha(q[x])))));
        }
    }
    return largest;
}

} // namespace Test
} // namespace LS
