#pragma once

#include <QFrame>

class QLabel;

namespace LS {

class RoundCornerMark;

// The header of one day in a course tree: a dot and the day ("今天  2021-03-28").
// Today's dot in the upcoming schedule is green and bounces when clicked.
class CourseTreeTopLevelItemWidget : public QFrame
{
    Q_OBJECT
public:
    CourseTreeTopLevelItemWidget(const QString &date, int courseKind, QWidget *parent = nullptr);

    static void
    setHeadDisplay(const QString &date, int courseKind, QLabel *headline, RoundCornerMark *dot);

    QLabel *headline() const { return m_headline; }
    RoundCornerMark *dot() const { return m_dot; }

private:
    RoundCornerMark *m_dot = nullptr;
    QLabel *m_headline = nullptr;
};

} // namespace LS
