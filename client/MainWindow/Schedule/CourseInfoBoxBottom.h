#pragma once

#include "ClassroomWindow/Canvas/CoursewareType.h"

#include <QFrame>
#include <QSharedPointer>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace LS {

class CourseInfoObject;
class RoundCornerMark;

// The lower part of a course card: the course's main courseware, which its host
// may choose from the cloud drive, with an icon of its kind, and a small mark that
// invites the host to add one.
class CourseInfoBoxBottom : public QFrame
{
    Q_OBJECT
public:
    // Who looks at the courseware: the course's host may change it.
    enum MateView { HostView = 0, StudentView = 1 };

    explicit CourseInfoBoxBottom(QWidget *parent = nullptr);

    void setMate(const QString &netPath, int view);
    void setTeacherRoleNoMate();
    void setTeacherRoleHasMate(const QString &netPath);
    void setStudentRoleNoMate();
    void setStudentRoleHasMate(const QString &netPath);
    void setCWIcon(CoursewareType type);
    void onCornerMarkClicked(RoundCornerMark *mark);

    QPushButton *coursewareButton() const { return m_cwBtn; }
    QPushButton *secondButton() const { return m_midBtn; }
    RoundCornerMark *cornerMark() const { return m_cornerMark; }
    QLabel *coursewareIcon() const { return m_cwIcon; }

public slots:
    virtual void fillContent(QSharedPointer<const CourseInfoObject> course);

protected:
    QString elidedFileName(const QString &netPath) const;

    QHBoxLayout *m_row = nullptr;
    QPushButton *m_cwBtn = nullptr;
    QPushButton *m_midBtn = nullptr;
    RoundCornerMark *m_cornerMark = nullptr;
    QLabel *m_cwIcon = nullptr;
    RoundCornerMark *m_secondMark = nullptr;
};

} // namespace LS
