#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace LS {

class RoundImgLabel;

// The upper part of the upcoming-course pop-up: course name and status on the
// left, the teacher's photo and name on the right, a close button at the top.
class CourseDesktopWidgetUpper : public QFrame
{
    Q_OBJECT
public:
    explicit CourseDesktopWidgetUpper(QWidget *parent = nullptr);

    // Shows the course name, shortened with an ellipsis where it does not fit.
    void setTitle(const QString &title);

    QLabel *titleLabel() const { return m_title; }
    QLabel *statusLabel() const { return m_status; }
    RoundImgLabel *photo() const { return m_photo; }
    QLabel *nameLabel() const { return m_name; }
    QPushButton *closeButton() const { return m_closeBtn; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    RoundImgLabel *m_photo = nullptr;
    QLabel *m_name = nullptr;
    QPushButton *m_closeBtn = nullptr;
};

} // namespace LS
