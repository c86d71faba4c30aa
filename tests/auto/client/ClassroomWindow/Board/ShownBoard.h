#pragma once

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"

#include <QCoreApplication>
#include <QGraphicsItem>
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

} // namespace Test
} // namespace LS
