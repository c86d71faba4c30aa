#pragma once

#include "ClassroomWindow/ClassMode.h"

#include <QFrame>
#include <QPoint>
#include <QSize>

class QLabel;
class QPushButton;
class QTimer;

namespace LS {

// The strip across the top of the classroom window: window buttons, the class title, the
// student count, the network quality and the pen and device buttons. It decides nothing
// about the window; every click leaves it as a signal.
class ClassroomWndTitlebar : public QFrame
{
    Q_OBJECT
public:
    enum State { Windowed = 0, FullScreen = 1 };
    enum NetLevel { NetUnknown = 0, NetGood = 1, NetGeneral = 2, NetPoor = 3 };

    ClassroomWndTitlebar(ClassMode mode, QWidget *parent);

    void SetTitle(const QString &title);
    void SetState(int state);
    // loss in thousandths, rtt in milliseconds
    void SetNetStatus(int loss, int rtt);
    void SetStudentCount(int count);
    void SetPenStatus(bool connected);
    // The network icon's position in the bar's parent; (0, 0) while it is hidden.
    QPoint NetStatusIconPositionToParent() const;
    QSize NetStatusIconSize() const;
    void SetMaskVisible(bool visible);
    void SetBtnVisible(bool visible);

    int state() const { return m_state; }
    int netLevel() const { return m_netLevel; }
    static NetLevel levelFor(int loss, int rtt);

signals:
    void signal_minimizeClicked();
    void signal_maximizeClicked();
    void signal_closeClicked();
    void signal_devSelectClicked(QPoint btn_pos, QSize size);
    void signal_endClassClicked();
    void signal_blePenClicked(QPoint btn_pos, QSize size);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onHoverPoll();
    static void repolish(QWidget *widget);

    int m_state = Windowed;
    int m_netLevel = NetUnknown;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_netIcon = nullptr;
    QPushButton *m_penBtn = nullptr;
    QPushButton *m_deviceBtn = nullptr;
    QLabel *m_studentIcon = nullptr;
    QLabel *m_studentCount = nullptr;
    QPushButton *m_fullScreenBtn = nullptr;
    QPushButton *m_leaveFullScreenBtn = nullptr;
    QPushButton *m_minBtn = nullptr;
    QPushButton *m_closeBtn = nullptr;
    QLabel *m_closeMask = nullptr;
    QLabel *m_minMask = nullptr;
    QLabel *m_fullScreenMask = nullptr;
    QTimer *m_hoverTimer = nullptr;
};

} // namespace LS
