#pragma once

#include "Common/MovableFramelessDlg.h"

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

signals:
    void signal_enterFullScreen();
    void signal_restoreNormalWindow();

public slots:
    void slotForceLogout();

private:
    quint32 m_roomId = 0;
};

} // namespace LS
