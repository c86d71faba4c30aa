#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
class QWindow;

namespace LS {

// A frameless dialog the user moves by dragging its top strip. It can carry
// close, minimise and full-screen buttons whose symbols show only while the
// pointer is near them, keeps Escape, Return/Enter and Space from closing it or
// pressing buttons unless allowed, and centres itself on its parent's window.
class MovableFramelessDlg : public QDialog
{
    Q_OBJECT
public:
    enum State { Normal = 0, FullScreen = 1 };

    // Window-button flags for SetDisplayBtns, SetBtnSize and SetBtnObjectName.
    enum Btn { CloseBtn = 1, MinimizeBtn = 2, FullScreenBtn = 4 };

    explicit MovableFramelessDlg(QWidget *parent = nullptr);

    void SetMovable(bool movable) { m_movable = movable; }
    void SetTitleBarHeight(int height) { m_titleBarHeight = height; }
    void SetEscapeEnable(bool enable) { m_escapePass = enable; }
    bool IsEscapeEnabled() const { return m_escapePass; }
    void SetEnterEnable(bool enable) { m_enterPass = enable; }
    bool IsEnterEnabled() const { return m_enterPass; }
    void SetMouseDown(bool down) { m_mouseDown = down; }
    void SetEdgePadding(int padding) { m_edgePadding = padding; }
    void SetTopPadding(int padding) { m_topPadding = padding; }

    void SetDisplayBtns(int flags);
    void SetWindowState(State state);
    void SetBtnObjectName(int flags, const QString &name);
    void SetBtnSize(int flags, QSize size);
    void SetBtnVisible(bool visible);
    void SetMaskVisible(bool visible);

    bool FilterKey(QKeyEvent *event) const;
    void CenterToParent();

    // Hides QWidget::showMinimized: frameless windows need the native helper first.
    void showMinimized();

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    virtual void OnCloseClicked();
    virtual void OnMinimizeClicked();
    virtual void OnFullScreenClicked();
    virtual void OnLeaveFullScreenClicked();

protected:
    int m_topPadding = 10;

private:
    QPushButton *FirstBtnOf(int flags) const;
    void ShowBtns(bool visible);
    void ShowFullScreenBtnForState();
    void UpdateBtnsForPointer();
    void TrackPointerInWindow();
    void LayoutBtns();

    bool m_movable = true;
    bool m_btnsOffered = true;
    bool m_escapePass = false;
    bool m_enterPass = false;
    bool m_spacePass = false;
    int m_titleBarHeight = 40;
    bool m_mouseDown = false;
    QPoint m_pressPos;
    State m_windowState = Normal;
    QPushButton *m_closeBtn = nullptr;
    QPushButton *m_minBtn = nullptr;
    QPushButton *m_fullScreenBtn = nullptr;
    QPushButton *m_leaveFullScreenBtn = nullptr;
    int m_edgePadding = 10;
    int m_btnSpacing = 8;
    QLabel *m_closeMask = nullptr;
    QLabel *m_minMask = nullptr;
    QLabel *m_fullScreenMask = nullptr;
    QTimer *m_hoverTimer = nullptr;
    QPointer<QWindow> m_trackedWindow;
    bool m_pointerInWindow = false;
    QPoint m_pointerPos;
};

} // namespace LS
