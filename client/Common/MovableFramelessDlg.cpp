/*
 * Runs a frameless dialog's own title strip: dragging, window buttons and key filtering.
 * SetDisplayBtns makes the wanted buttons, a mask label for each kind and a timer, so it has to
 * come before the show that starts the tracking. From then on eventFilter keeps m_pointerPos and
 * m_pointerInWindow up to date, and both it and the timer call UpdateBtnsForPointer, which shows
 * either the buttons or their masks. Widgets that were not asked for stay null, so the code that
 * shows or places them checks first.
 */
#include "MovableFramelessDlg.h"

#include "MacFramelessDlg.h"
#include "WindowPlacement.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace LS {
namespace {

// The window buttons reveal their symbols while the pointer is in this corner.
const QRect kBtnHoverZone(0, 0, 80, 30);
const int kHoverPollMs = 200;
const int kFirstBtnX = 15;

void setVisibleIf(QWidget *widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

} // namespace

MovableFramelessDlg::MovableFramelessDlg(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
}

void MovableFramelessDlg::SetDisplayBtns(int flags)
{
    auto makeBtn = [this](const QString &name) {
        auto *btn = new QPushButton(this);
        btn->setObjectName(name);
        btn->setFocusPolicy(Qt::NoFocus);
        // An explicit hide keeps the button hidden when the dialog is shown; the masks get none,
        // so they appear with the dialog.
        btn->hide();
        return btn;
    };
    auto makeMask = [this](const QString &name) {
        auto *mask = new QLabel(this);
        mask->setObjectName(name);
        return mask;
    };

    if (flags & CloseBtn) {
        m_closeBtn = makeBtn(QStringLiteral("CommonWndCloseBtnMac"));
        // The signal follows the virtual OnCloseClicked and is emitted for the click, whatever
        // that method did.
        connect(m_closeBtn, &QPushButton::clicked, this, [this] {
            OnCloseClicked();
            emit closed();
        });
        m_closeMask = makeMask(QStringLiteral("CloseBtnMask"));
    }
    if (flags & MinimizeBtn) {
        m_minBtn = makeBtn(QStringLiteral("CommonWndMinBtnMac"));
        connect(m_minBtn, &QPushButton::clicked, this, &MovableFramelessDlg::OnMinimizeClicked);
        m_minMask = makeMask(QStringLiteral("MinBtnMask"));
    }
    if (flags & FullScreenBtn) {
        m_fullScreenBtn = makeBtn(QStringLiteral("WndFullScreenBtnMac"));
        // The two full-screen buttons share one mask and one place, since m_windowState lets just
        // one of them show.
        m_leaveFullScreenBtn = makeBtn(QStringLiteral("WndLeaveFullScreenBtnMac"));
        connect(m_fullScreenBtn, &QPushButton::clicked, this,
                &MovableFramelessDlg::OnFullScreenClicked);
        connect(m_leaveFullScreenBtn, &QPushButton::clicked, this,
                &MovableFramelessDlg::OnLeaveFullScreenClicked);
        m_fullScreenMask = makeMask(QStringLiteral("FullScreenBtnMask"));
    }
    if (!(flags & (CloseBtn | MinimizeBtn | FullScreenBtn)))
        return;

    // The timer repeats the check between events. If SetWindowState shows a button while the
    // pointer is elsewhere, the masks are back within about 200 ms, as long as the buttons are
    // offered.
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setInterval(kHoverPollMs);
    connect(m_hoverTimer, &QTimer::timeout, this, &MovableFramelessDlg::UpdateBtnsForPointer);
    m_hoverTimer->start();
}

void MovableFramelessDlg::SetWindowState(State state)
{
    m_windowState = state;
    ShowFullScreenBtnForState();
}

// Picks one button from a set of flags in the order close, full-screen, minimise: MinimizeBtn |
// FullScreenBtn (6) gives the full-screen button. The result is null if that button was not made.
QPushButton *MovableFramelessDlg::FirstBtnOf(int flags) const
{
    if (flags & CloseBtn)
        return m_closeBtn;
    if (flags & FullScreenBtn)
        return m_fullScreenBtn;
    if (flags & MinimizeBtn)
        return m_minBtn;
    return nullptr;
}

void MovableFramelessDlg::SetBtnObjectName(int flags, const QString &name)
{
    if (QPushButton *btn = FirstBtnOf(flags))
        btn->setObjectName(name);
}

void MovableFramelessDlg::SetBtnSize(int flags, QSize size)
{
    if (QPushButton *btn = FirstBtnOf(flags))
        btn->setFixedSize(size);
}

void MovableFramelessDlg::ShowFullScreenBtnForState()
{
    if (!m_fullScreenBtn || !m_leaveFullScreenBtn)
        return;
    const bool full = m_windowState != Normal;
    m_fullScreenBtn->setVisible(!full);
    m_leaveFullScreenBtn->setVisible(full);
}

void MovableFramelessDlg::SetBtnVisible(bool visible)
{
    // Hidden buttons stay hidden while the pointer passes over their corner.
    m_btnsOffered = visible;
    // UpdateBtnsForPointer returns at once while the buttons are withheld, so the masks have to be
    // hidden here or they would stay.
    if (!visible)
        SetMaskVisible(false);
    ShowBtns(visible);
}

void MovableFramelessDlg::ShowBtns(bool visible)
{
    setVisibleIf(m_closeBtn, visible);
    setVisibleIf(m_minBtn, visible);
    if (!m_fullScreenBtn || !m_leaveFullScreenBtn)
        return;
    if (visible) {
        ShowFullScreenBtnForState();
    } else {
        m_fullScreenBtn->hide();
        m_leaveFullScreenBtn->hide();
    }
}

void MovableFramelessDlg::SetMaskVisible(bool visible)
{
    setVisibleIf(m_closeMask, visible);
    setVisibleIf(m_minMask, visible);
    setVisibleIf(m_fullScreenMask, visible);
}

// Filters the native window rather than the dialog, so that moves over child widgets count too.
// The QPointer turns null if that window is destroyed, and a later show then picks up the new one.
void MovableFramelessDlg::TrackPointerInWindow()
{
    QWindow *window = windowHandle();
    if (!m_hoverTimer || !window || window == m_trackedWindow)
        return;
    if (m_trackedWindow)
        m_trackedWindow->removeEventFilter(this);
    m_trackedWindow = window;
    window->installEventFilter(this);
}

bool MovableFramelessDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_trackedWindow)
        return QDialog::eventFilter(watched, event);
    // The pointer is taken in the window's own coordinates, as the window system reports them
    // with each event. A global position would have to be mapped through where Qt last heard
    // the window was, which a window manager may not have told it yet.
    switch (event->type()) {
    case QEvent::Enter:
        m_pointerInWindow = true;
        m_pointerPos = static_cast<QEnterEvent *>(event)->localPos().toPoint();
        UpdateBtnsForPointer();
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        m_pointerInWindow = true;
        m_pointerPos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        UpdateBtnsForPointer();
        break;
    case QEvent::Leave:
        m_pointerInWindow = false;
        UpdateBtnsForPointer();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void MovableFramelessDlg::UpdateBtnsForPointer()
{
    if (!m_btnsOffered)
        return;
    // The zone spans x 0 to 79 and y 0 to 29: a pointer at (79, 29) reveals the buttons, one at
    // (80, 10) brings the masks back.
    const bool near = m_pointerInWindow && kBtnHoverZone.contains(m_pointerPos);
    SetMaskVisible(!near);
    if (near) {
        ShowBtns(true);
        return;
    }
    setVisibleIf(m_closeBtn, false);
    setVisibleIf(m_minBtn, false);
    setVisibleIf(m_fullScreenBtn, false);
    setVisibleIf(m_leaveFullScreenBtn, false);
}

// Returns true for a key to be swallowed. Unswallowed, Escape would make QDialog reject, and
// Return or Enter would click its default button.
bool MovableFramelessDlg::FilterKey(QKeyEvent *event) const
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return !m_enterPass;
    case Qt::Key_Space:
        return !m_spacePass;
    case Qt::Key_Escape:
        return !m_escapePass;
    default:
        return false;
    }
}

void MovableFramelessDlg::CenterToParent()
{
    centerOnParentWindow(this);
}

void MovableFramelessDlg::showMinimized()
{
    MacFramelessDlg::minimizeWindow(windowHandle());
    QWidget::showMinimized();
}

void MovableFramelessDlg::mousePressEvent(QMouseEvent *event)
{
    // The strip includes its lower edge: with a height of 40, a press at y 40 can start a drag and
    // one at 41 cannot.
    if (!m_movable || qRound(event->localPos().y()) > m_titleBarHeight)
        return;
    if (event->button() == Qt::LeftButton) {
        m_mouseDown = true;
        m_pressPos = event->globalPos();
    }
    QDialog::mousePressEvent(event);
}

void MovableFramelessDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mouseDown) {
        const QPoint delta = event->globalPos() - m_pressPos;
        // Each step is measured from the last position, not from the press: a pointer x of 100,
        // 103, 105 moves the dialog by 3, then 2.
        m_pressPos = event->globalPos();
        move(pos() + delta);
    }
    QDialog::mouseMoveEvent(event);
}

void MovableFramelessDlg::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseDown = false;
    QDialog::mouseReleaseEvent(event);
}

void MovableFramelessDlg::keyPressEvent(QKeyEvent *event)
{
    if (FilterKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MovableFramelessDlg::leaveEvent(QEvent *event)
{
    QDialog::leaveEvent(event);
}

void MovableFramelessDlg::resizeEvent(QResizeEvent *)
{
    LayoutBtns();
}

// Called on resize alone, so a changed button size or strip height takes effect at the next
// resize. A kind that was not made takes no room. In a strip 40 high, a close button of 12 by 12
// sits at (15, 14) and the next one starts at x 35 (15 + 12 + 8).
void MovableFramelessDlg::LayoutBtns()
{
    auto centredY = [this](const QWidget *widget) {
        return (m_titleBarHeight - widget->height()) / 2;
    };
    auto place = [&](QWidget *widget, int x) {
        if (widget)
            widget->move(x, centredY(widget));
    };

    int x = kFirstBtnX;
    if (m_closeBtn) {
        place(m_closeBtn, x);
        place(m_closeMask, x);
        x += m_closeBtn->width() + m_btnSpacing;
    }
    if (m_minBtn) {
        place(m_minBtn, x);
        place(m_minMask, x);
        x += m_minBtn->width() + m_btnSpacing;
    }
    if (m_fullScreenBtn && m_leaveFullScreenBtn) {
        place(m_fullScreenBtn, x);
        place(m_leaveFullScreenBtn, x);
        place(m_fullScreenMask, x);
    }
}

bool MovableFramelessDlg::event(QEvent *event)
{
    // Here rather than in showEvent, which a window may handle without this class.
    if (event->type() == QEvent::Show)
        TrackPointerInWindow();
    return QDialog::event(event);
}

void MovableFramelessDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterToParent();
}

void MovableFramelessDlg::OnCloseClicked()
{
    close();
}

void MovableFramelessDlg::OnMinimizeClicked()
{
    showMinimized();
}

void MovableFramelessDlg::OnFullScreenClicked()
{
    // Changes the window only; which of the two buttons shows depends on SetWindowState.
    showFullScreen();
}

void MovableFramelessDlg::OnLeaveFullScreenClicked()
{
    showNormal();
}

} // namespace LS
