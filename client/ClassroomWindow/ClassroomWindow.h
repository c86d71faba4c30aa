#pragma once

#include "Common/MovableFramelessDlg.h"
#include "Http/Course/CourseInfo.h"

#include <QSize>

namespace LS {

// The classroom window. At most one exists; the static queries tell the rest of
// the client whether a class is open.
class ClassroomWindow : public MovableFramelessDlg
{
    Q_OBJECT
public:
    explicit ClassroomWindow(QWidget *parent = nullptr);
    ~ClassroomWindow() override;

    static bool IsInRoom();
    static ClassroomWindow *GetCurrentClassroom();
    quint32 GetCurrRoomId() const { return m_roomId; }
    // The course of the open class.
    CourseInfo GetCourseInfo() const { return m_courseInfo; }
    // A newer record of the open class's course.
    void UpdateCourseInfo(const CourseInfo &course) { m_courseInfo = course; }
    // The canvas's size; empty while there is no canvas.
    QSize getCanvasViewSize() const;

signals:
    void signal_enterFullScreen();
    void signal_leaveFullScreen();
    void signal_restoreNormalWindow();

public slots:
    void slotForceLogout();

protected:
    CourseInfo m_courseInfo;

private:
    quint32 m_roomId = 0;
};

} // namespace LS
