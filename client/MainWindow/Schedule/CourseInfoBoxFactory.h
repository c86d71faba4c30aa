#pragma once

#include <QSharedPointer>

class QWidget;

namespace LS {

class CourseInfoBoxWidget;
class CourseInfoObject;

// Makes the card that suits a list: a history card when the box kind has the
// history bit (2), a card of the schedule otherwise.
class CourseInfoBoxFactory
{
public:
    enum BoxKind : int { FutureBox = 0, HistoryBox = 2 };

    static CourseInfoBoxWidget *
    createInfoBoxByKind(QSharedPointer<const CourseInfoObject> course, int kind, QWidget *parent);
};

} // namespace LS
