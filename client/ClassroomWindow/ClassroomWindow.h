#pragma once

#include "Common/MovableFramelessDlg.h"
#include "Http/Course/CourseInfo.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

class QVBoxLayout;

namespace LS {

class CameraView;
class CanvasView;
class PeerView;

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
    // The classroom canvas; null while the window has none.
    CanvasView *GetCanvasView() const { return m_canvasView; }
    // The canvas's size; empty while there is no canvas.
    QSize getCanvasViewSize() const;
    // The canvas's position in the window; (0, 0) without a canvas.
    QPoint getCanvasViewPos() const;
    // (-1, -1) without a title bar.
    QSize getTitleBarSize() const;

    // The camera strip, under the title bar. The screen-share window borrows it with
    // TakeCameraView and gives it back with ReturnCameraView.
    void createCameraView();
    CameraView *TakeCameraView();
    void ReturnCameraView(CameraView *view);
    // (-1, -1) while the strip is lent out.
    QSize getCameraViewSize() const;
    // The uids of the strip's slots in strip order; empty while the strip is lent out.
    QVector<uint> GetCurrOnStageUsers() const;

signals:
    void signal_enterFullScreen();
    void signal_leaveFullScreen();
    void signal_restoreNormalWindow();
    void signal_userPraiseCountChanged(int uid, int praiseCount);
    // ---- Real-time events, notices, rebuild and pens (begin) ----
    // Emitted first when the classroom rebuilds after a lost connection.
    void signal_prepareRebuild();
    // ---- Real-time events, notices, rebuild and pens (end) ----

public slots:
    void slotForceLogout();
    // A seat that fell out of the strip, and one that the teacher's positions move.
    void onPeerViewForward(PeerView *view);
    void onPeerViewDirectMove(PeerView *view, const QRect &geometry);
    // Opens the jump game inside this window, unless one is open already.
    void haveARelax();

protected:
    CourseInfo m_courseInfo;

private:
    QVBoxLayout *columnLayout();
    void insertCameraView();

    quint32 m_roomId = 0;
    QVBoxLayout *m_column = nullptr;
    CameraView *m_cameraView = nullptr;
    CanvasView *m_canvasView = nullptr;
};

} // namespace LS
