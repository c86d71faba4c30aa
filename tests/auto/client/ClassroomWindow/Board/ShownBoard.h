#pragma once

#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"

#include <QCoreApplication>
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

} // namespace Test
} // namespace LS
