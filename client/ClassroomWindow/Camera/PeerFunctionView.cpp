/*
 * Builds a row of buttons chosen by role and slides it in and out beneath a seat. The buttons sit
 * in a container that moves inside a popup of the same size, so the popup's edge clips it while it
 * is above the top. Showing places the popup and starts the slide; hiding starts a timer, whose
 * timeout runs the slide back and hides the widget at its end. Clicks leave as signals, and the
 * owner feeds the resulting states back through the setters.
 */
#include "PeerFunctionView.h"

#include "Base/LocaleText.h"
#include "Common/Zone/RoomUser.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVector>

namespace LS {

namespace {

constexpr int kHideDelayMs = 100;
constexpr int kSlideMs = 100;
constexpr int kButtonSide = 24;

// A checkable entry is an on/off action whose click signal carries the new state; the others are
// one-time actions.
struct ButtonEntry
{
    PeerFunctionView::FunctionButtonId id;
    QString objectName;
    QString toolTip;
    bool checkable;
};

// The rows by role, with their tooltips, built by the first popup of the process.
const QVector<ButtonEntry> &buttonsForRole(int role)
{
    using F = PeerFunctionView;
    static const QVector<ButtonEntry> staff = {
        {F::StageButton, QStringLiteral("FunctionStageButton"), text("IDS_FUNCTION_STAGE_BUTTON"),
         true},
        {F::MicrophoneButton, QStringLiteral("FunctionMicrophoneButton"),
         text("IDS_FUNCTION_MICROPHONE_BUTTON"), true},
        {F::ReportEchoButton, QStringLiteral("FunctionReportEchoButton"),
         text("IDS_FUNCTION_REPORT_ECHO_BUTTON"), false},
        {F::AuthorizeAllButton, QStringLiteral("FunctionAuthorizeAllButton"),
         text("IDS_FUNCTION_AUTHORIZE_ALL_BUTTON"), true},
        {F::AuthorizePenButton, QStringLiteral("FunctionAuthorizePenButton"),
         text("IDS_FUNCTION_AUTHORIZE_PEN_BUTTON"), true},
    };
    static const QVector<ButtonEntry> student =
        staff + QVector<ButtonEntry>{
                    {F::GivePraisingButton, QStringLiteral("FunctionGivePraisingButton"),
                     text("IDS_FUNCTION_GIVE_PRAISING_BUTTON"), false},
                };
    // The teacher's row borrows the first two staff entries by index, so reordering the staff list
    // changes this row too.
    static const QVector<ButtonEntry> teacher = {
        staff.at(0),
        staff.at(1),
        {F::CloseAllMicrophonesButton, QStringLiteral("FunctionCloseAllMicrophonesButton"),
         text("IDS_FUNCTION_CLOSE_ALL_MICROPHONES_BUTTON"), false},
        {F::OpenAllMicrophonesButton, QStringLiteral("FunctionOpenAllMicrophonesButton"),
         text("IDS_FUNCTION_OPEN_ALL_MICROPHONES_BUTTON"), false},
    };
    // The teacher test comes first, so a role that both tests accept gets the teacher's row. A
    // role that neither accepts gets the student row.
    if (IsTeacher(role))
        return teacher;
    if (IsStaff(role))
        return staff;
    return student;
}

} // namespace

PeerFunctionView::PeerFunctionView(int role, QWidget *seat, QWidget *parent)
    : QWidget(parent)
    , m_role(role)
    , m_seat(seat)
    , m_container(new QFrame(this))
    , m_row(new QHBoxLayout(m_container))
    , m_hideTimer(new QTimer(this))
    , m_showAnimation(new QPropertyAnimation(m_container, "pos", this))
    , m_hideAnimation(new QPropertyAnimation(m_container, "pos", this))
{
    m_container->setObjectName(QStringLiteral("FunctionContainer"));
    m_row->setSpacing(4);
    m_row->setContentsMargins(6, 6, 6, 6);

    for (const ButtonEntry &entry : buttonsForRole(role)) {
        auto *button = new QPushButton(m_container);
        button->setObjectName(entry.objectName);
        button->setToolTip(entry.toolTip);
        button->setCheckable(entry.checkable);
        button->setFixedSize(kButtonSide, kButtonSide);
        button->setCursor(Qt::PointingHandCursor);
        // Makes the layout measure the plain widget rectangle and not the style's own margins, so
        // the spacing is the same under every style.
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        m_row->addWidget(button);
        m_buttons.insert(entry.id, button);
        connectButton(entry.id, button);
    }
    // Must come before the hide animation's end value is set below, which is read from the
    // container's height: 6 + 24 + 6 = 36, so the row slides to y = -36.
    fitToRow();

    m_hideTimer->setInterval(kHideDelayMs);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, m_hideAnimation, [this] {
        // Starts from where the container is now, so a slide-in that is cut short turns back
        // without a jump.
        m_hideAnimation->setStartValue(m_container->pos());
        m_hideAnimation->start();
    });
    // The popup is a child of the window and not of the seat, so the seat's destruction would
    // otherwise leave it behind.
    if (seat)
        connect(seat, &QObject::destroyed, this, &PeerFunctionView::destroyLater);

    m_showAnimation->setEndValue(QPoint(0, 0));
    m_showAnimation->setDuration(kSlideMs);
    m_hideAnimation->setEndValue(QPoint(0, -m_container->height()));
    m_hideAnimation->setDuration(kSlideMs);
    // The widget is hidden only when the slide has run to its end; stopping the animation midway
    // does not emit finished. The call is qualified because this class's own hide() would just
    // restart the timer.
    connect(m_hideAnimation, &QPropertyAnimation::finished, this, [this] { QWidget::hide(); });
    // Shown only over a seat, never with its window.
    QWidget::hide();
}

// A checkable button has already flipped when clicked is emitted, so the signal carries the state
// being asked for, not one the room has confirmed.
void PeerFunctionView::connectButton(FunctionButtonId id, QPushButton *button)
{
    switch (id) {
    case StageButton:
        connect(button, &QPushButton::clicked, this, &PeerFunctionView::stageButtonClicked);
        break;
    case MicrophoneButton:
        connect(button, &QPushButton::clicked, this, &PeerFunctionView::microphoneButtonClicked);
        break;
    case ReportEchoButton:
        connect(button, &QPushButton::clicked, this, &PeerFunctionView::reportEchoButtonClicked);
        break;
    case AuthorizeAllButton:
        connect(button, &QPushButton::clicked, this, &PeerFunctionView::authorizeAllButtonClicked);
        break;
    case AuthorizePenButton:
        connect(button, &QPushButton::clicked, this, &PeerFunctionView::authorizePenButtonClicked);
        break;
    case GivePraisingButton:
        connect(button, &QPushButton::clicked, this, &PeerFunctionView::givePraisingButtonClicked);
        break;
    case CloseAllMicrophonesButton:
        connect(button, &QPushButton::clicked, this,
                &PeerFunctionView::closeAllMicrophonesButtonClicked);
        break;
    case OpenAllMicrophonesButton:
        connect(button, &QPushButton::clicked, this,
                &PeerFunctionView::openAllMicrophonesButtonClicked);
        break;
    }
}

// Popup and container share one size, so the container fills the popup at y = 0 and is fully
// clipped at minus its height.
void PeerFunctionView::fitToRow()
{
    const QSize size = m_row->sizeHint();
    m_container->resize(size);
    resize(size);
}

// Only stored here; showEvent reads it the next time the popup is placed.
void PeerFunctionView::setVertical(bool vertical)
{
    m_vertical = vertical;
}

// The tooltip names what the next click does, so the key for "on" describes switching off.
// setChecked does not emit clicked, so updating a state does not come back as a new request. Roles
// without the button are skipped.
void PeerFunctionView::setButtonState(FunctionButtonId id,
                                      bool on,
                                      const char *onKey,
                                      const char *offKey)
{
    QPushButton *target = m_buttons.value(id);
    if (!target)
        return;
    target->setChecked(on);
    target->setToolTip(text(on ? onKey : offKey));
}

void PeerFunctionView::setStageButtonState(bool on)
{
    setButtonState(StageButton, on, "IDS_FUNCTION_STAGE_OFF_BUTTON", "IDS_FUNCTION_STAGE_BUTTON");
}

void PeerFunctionView::setMicrophoneButtonState(bool on)
{
    setButtonState(MicrophoneButton, on, "IDS_FUNCTION_MICROPHONE_OFF_BUTTON",
                   "IDS_FUNCTION_MICROPHONE_BUTTON");
}

void PeerFunctionView::setAuthorizeAllButtonState(bool on)
{
    setButtonState(AuthorizeAllButton, on, "IDS_FUNCTION_AUTHORIZE_ALL_OFF_BUTTON",
                   "IDS_FUNCTION_AUTHORIZE_ALL_BUTTON");
}

void PeerFunctionView::setAuthorizePenButtonState(bool on)
{
    setButtonState(AuthorizePenButton, on, "IDS_FUNCTION_AUTHORIZE_PEN_OFF_BUTTON",
                   "IDS_FUNCTION_AUTHORIZE_PEN_BUTTON");
}

void PeerFunctionView::setFunctionButtonVisible(FunctionButtonId id, bool visible)
{
    if (QPushButton *target = m_buttons.value(id))
        target->setVisible(visible);
    // Hidden buttons do not count in the layout's size: a student's row shrinks from 176 to 148
    // pixels when the praise button goes.
    fitToRow();
}

void PeerFunctionView::show()
{
    // Comes first because showEvent moves the container above the edge, and the slide's start
    // value is read after it. If the popup is already visible there is no showEvent, and the slide
    // continues from the current position.
    QWidget::show();
    m_hideTimer->stop();
    m_hideAnimation->stop();
    m_showAnimation->setStartValue(m_container->pos());
    m_showAnimation->start();
}

void PeerFunctionView::hide()
{
    m_hideTimer->start();
}

// Hides at once, with no delay or slide, and stops the timer and both animations so nothing acts
// on the popup afterwards.
void PeerFunctionView::close()
{
    m_hideTimer->stop();
    m_showAnimation->stop();
    m_hideAnimation->stop();
    QWidget::hide();
}

// Detaching hides the popup immediately and frees it from the window, while the deletion waits for
// the event loop.
void PeerFunctionView::destroyLater()
{
    setParent(nullptr);
    deleteLater();
}

// Example: a seat of 180 by 135 at (100, 50) and a popup of 148 by 36 give x = 100 + 90 - 74 = 116
// and y = 50 + 135 + 2 = 187. In a window 200 high that does not fit, so y becomes 50 + 135 - 36 =
// 149, over the seat's lower edge.
void PeerFunctionView::showEvent(QShowEvent *event)
{
    m_container->move(0, -m_container->height());
    QWidget *window = parentWidget();
    if (m_seat && window) {
        // Through global coordinates: the seat may sit in another window than the popup.
        const QPoint p = window->mapFromGlobal(m_seat->mapToGlobal(QPoint(0, 0)));
        const int sw = m_seat->width();
        const int sh = m_seat->height();
        const int fw = width();
        const int fh = height();
        int x = p.x() + sw / 2 - fw / 2;
        // Beside a vertical strip a popup wider than its seat is aligned to the seat's right edge
        // and extends to the left.
        if (m_vertical && sw < fw)
            x = p.x() + sw - fw;
        int y = p.y() + sh + 2;
        if (!QRect(0, 0, window->width(), window->height()).contains(QRect(x, y, fw, fh)))
            y = p.y() + sh - fh;
        move(x, y);
    }
    QWidget::showEvent(event);
}

void PeerFunctionView::hideEvent(QHideEvent *event)
{
    // Resets the container whichever way the popup was hidden, so the next slide starts above the
    // edge.
    m_container->move(0, -m_container->height());
    QWidget::hideEvent(event);
}

// The pointer has reached the row within the delay that the seat's leaveEvent started, so the
// pending hide is cancelled.
void PeerFunctionView::enterEvent(QEvent *event)
{
    m_hideTimer->stop();
    QWidget::enterEvent(event);
}

void PeerFunctionView::leaveEvent(QEvent *event)
{
    m_hideTimer->start();
    QWidget::leaveEvent(event);
}

} // namespace LS
