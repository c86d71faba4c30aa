#pragma once

#include <QFrame>

class QLabel;

namespace LS {

// The lower strip of the upcoming-course pop-up: "enter the class" and an arrow.
// A press anywhere on it enters; the pop-up watches its events.
class CourseDesktopWidgetBtm : public QFrame
{
    Q_OBJECT
public:
    explicit CourseDesktopWidgetBtm(QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_text = nullptr;
};

} // namespace LS
