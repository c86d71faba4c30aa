/*
 * Builds the bar's child widgets once and afterwards changes only their texts, object names,
 * pictures and visibility. The window buttons stand outside the layout: resizeEvent places them by
 * hand, and each spot is shared with a mask label. A timer polls the pointer and swaps buttons for
 * masks through SetBtnVisible and SetMaskVisible. m_state, written by SetState, tells
 * SetBtnVisible which of the two full-screen buttons to show. A change of object name must be
 * followed by repolish, or the widget keeps its old look.
 */
#include "ClassroomWndTitlebar.h"

#include "Base/LocaleText.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace LS {
namespace {

constexpr int kHeight = 26;
constexpr int kIconSide = 20;
constexpr int kWindowButtonSide = 12;
// Up to this long passes between the pointer reaching the corner and the buttons appearing.
constexpr int kHoverPollMs = 200;
// The corner where the window buttons appear on hover.
const QRect kButtonArea(0, 0, 80, 30);

QPushButton *windowButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kWindowButtonSide, kWindowButtonSide);
    // An explicitly hidden child stays hidden when its parent is shown, so a button appears only
    // through SetState or the hover poll.
    button->hide();
    return button;
}

// Unlike the buttons, a mask is not hidden here, so it shows together with the bar until a poll
// finds the pointer in the corner.
QLabel *buttonMask(const char *name, QWidget *parent)
{
    auto *mask = new QLabel(parent);
    mask->setObjectName(QLatin1String(name));
    mask->setFixedSize(kWindowButtonSide, kWindowButtonSide);
    return mask;
}

QPushButton *iconButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(kIconSide, kIconSide);
    button->setCursor(Qt::PointingHandCursor);
    // Makes the layout measure the button's real rectangle instead of the style's, whose margins
    // differ by platform, so the spacings around it stay exact.
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}

} // namespace

ClassroomWndTitlebar::ClassroomWndTitlebar(ClassMode mode, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ClassroomWndTitlebar"));
    setFixedHeight(kHeight);

    m_titleLabel = new QLabel(text("IDS_MULTIMEDIA_CLASSROOM"), this);
    m_titleLabel->setObjectName(QStringLiteral("ClassroomTitleLabel"));
    // Without this QLabel guesses the format, and a title that contains markup would be rendered
    // instead of shown as typed.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_netIcon = new QLabel(this);
    m_netIcon->setFixedSize(kIconSide, kIconSide);
    // Stays hidden until the first SetNetStatus, as there is nothing measured to show before.
    m_netIcon->hide();
    m_penBtn = iconButton(this);
    m_penBtn->setIconSize(QSize(kIconSide, kIconSide));
    m_deviceBtn = iconButton(this);
    m_deviceBtn->setObjectName(QStringLiteral("DeviceDetectBtn"));
    m_deviceBtn->setToolTip(text("IDS_DEVICE"));
    m_studentIcon = new QLabel(this);
    m_studentIcon->setObjectName(QStringLiteral("StudentCountIcon"));
    m_studentIcon->setFixedSize(kIconSide, kIconSide);
    m_studentIcon->setToolTip(text("IDS_CURRENT_STUDENT_COUNT"));
    m_studentCount = new QLabel(this);
    m_studentCount->setObjectName(QStringLiteral("StudentCountLabel"));

    m_fullScreenBtn = windowButton("WndFullScreenBtnMac", this);
    m_fullScreenBtn->setToolTip(text("IDS_ENTER_FULLSCREEN"));
    m_leaveFullScreenBtn = windowButton("WndLeaveFullScreenBtnMac", this);
    m_leaveFullScreenBtn->setToolTip(text("IDS_LEAVE_FULLSCREEN"));
    m_minBtn = windowButton("CommonWndMinBtnMac", this);
    m_closeBtn = windowButton("CommonWndCloseBtnMac", this);
    m_closeMask = buttonMask("CloseBtnMask", this);
    m_minMask = buttonMask("MinBtnMask", this);
    m_fullScreenMask = buttonMask("FullScreenBtnMask", this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Keeps the title clear of the window buttons, which the layout knows nothing of: the last one
    // spans x 55 to 67.
    layout->addSpacing(110);
    layout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    layout->addSpacing(30);
    layout->addWidget(m_studentIcon, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_studentCount, 0, Qt::AlignVCenter);
    // Takes all spare width, which holds the title and count at the left and the icons at the
    // right.
    layout->addStretch();
    layout->addWidget(m_netIcon, 0, Qt::AlignVCenter);
    layout->addSpacing(20);
    layout->addWidget(m_penBtn);
    layout->addSpacing(20);
    layout->addWidget(m_deviceBtn, 0, Qt::AlignVCenter);
    layout->addSpacing(40);

    // Nothing else in this class shows these four again, so later calls of SetStudentCount or
    // SetPenStatus update them unseen.
    if (mode == ClassModeReplay) {
        m_studentCount->hide();
        m_studentIcon->hide();
        m_deviceBtn->hide();
        m_penBtn->hide();
    }

    connect(m_minBtn, &QPushButton::clicked, this, &ClassroomWndTitlebar::signal_minimizeClicked);
    connect(m_fullScreenBtn, &QPushButton::clicked, this,
            &ClassroomWndTitlebar::signal_maximizeClicked);
    // Entering and leaving full screen send the same signal; the receiver has to know the current
    // state to pick the direction.
    connect(m_leaveFullScreenBtn, &QPushButton::clicked, this,
            &ClassroomWndTitlebar::signal_maximizeClicked);
    connect(m_closeBtn, &QPushButton::clicked, this, &ClassroomWndTitlebar::signal_closeClicked);
    // The position is in the bar's own coordinates; a receiver that works in another widget's must
    // map it.
    connect(m_deviceBtn, &QPushButton::clicked, this,
            [this] { emit signal_devSelectClicked(m_deviceBtn->pos(), m_deviceBtn->size()); });
    connect(m_penBtn, &QPushButton::clicked, this,
            [this] { emit signal_blePenClicked(m_penBtn->pos(), m_penBtn->size()); });

    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setInterval(kHoverPollMs);
    connect(m_hoverTimer, &QTimer::timeout, this, &ClassroomWndTitlebar::onHoverPoll);
    m_hoverTimer->start();

    // Gives the pen button its first object name and tooltip, which the construction above leaves
    // unset.
    SetPenStatus(false);
}

void ClassroomWndTitlebar::SetTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

// Shows the matching full-screen button at once, wherever the pointer is; the next poll hides it
// again if the pointer is outside the corner. A value other than the two states is stored but
// switches no widget.
void ClassroomWndTitlebar::SetState(int state)
{
    m_state = state;
    if (state == Windowed) {
        m_fullScreenBtn->show();
        // A button that was under the pointer when the window changed keeps its hover look.
        QApplication::postEvent(m_fullScreenBtn, new QEvent(QEvent::Leave));
        m_leaveFullScreenBtn->hide();
        m_minBtn->setEnabled(true);
        m_closeBtn->setEnabled(true);
        m_minMask->setObjectName(QStringLiteral("MinBtnMask"));
        m_closeMask->setObjectName(QStringLiteral("CloseBtnMask"));
    } else if (state == FullScreen) {
        m_fullScreenBtn->hide();
        m_leaveFullScreenBtn->show();
        // In full screen these two stay visible on hover but send no clicks, and their masks take
        // the disabled look.
        m_minBtn->setEnabled(false);
        m_closeBtn->setEnabled(false);
        m_minMask->setObjectName(QStringLiteral("MinBtnMaskDisabled"));
        m_closeMask->setObjectName(QStringLiteral("CloseBtnMaskDisabled"));
    }
    repolish(m_minMask);
    repolish(m_closeMask);
}

// The worse of the two measures decides: loss 10 with rtt 200 fails the first test and is
// NetGeneral by its delay, while loss 85 (8.5 percent) with rtt 20 is NetPoor.
ClassroomWndTitlebar::NetLevel ClassroomWndTitlebar::levelFor(int loss, int rtt)
{
    if (loss >= 80 || rtt >= 300)
        return NetPoor;
    if (loss >= 20 || rtt >= 150)
        return NetGeneral;
    return NetGood;
}

void ClassroomWndTitlebar::SetNetStatus(int loss, int rtt)
{
    // isHidden asks for the icon's own flag, so the test also works while the bar itself is not on
    // screen.
    if (m_netIcon->isHidden())
        m_netIcon->show();
    const NetLevel level = levelFor(loss, rtt);
    // levelFor never returns NetUnknown, the initial value, so the first call always loads a
    // picture; later ones load only on a change.
    if (level != m_netLevel) {
        m_netLevel = level;
        // Indexed by NetLevel, so the order must follow the enum; the first entry only holds the
        // place of NetUnknown.
        static const char *const kIcons[] = {
            "",
            ":/Image/Title/icon_internet_good.png",
            ":/Image/Title/icon_internet_general.png",
            ":/Image/Title/icon_internet_poor.png",
        };
        QPixmap icon{QString::fromLatin1(kIcons[level])};
        // Two image pixels per logical one: a 40-pixel picture fills the 20-pixel label.
        icon.setDevicePixelRatio(2.0);
        m_netIcon->setPixmap(icon);
    }
    // The delay fills the lower-numbered placeholder, the loss the next. Integer division turns
    // thousandths into whole percent, so 25 shows as 2.
    m_netIcon->setToolTip(text("IDS_DELAY_LOSS_TIP").arg(rtt).arg(loss / 10));
}

void ClassroomWndTitlebar::SetStudentCount(int count)
{
    m_studentCount->setText(QString::number(count));
}

void ClassroomWndTitlebar::SetPenStatus(bool connected)
{
    m_penBtn->setToolTip(text(connected ? "IDS_PEN_CONNECTED" : "IDS_PEN_NOT_CONNECTED"));
    m_penBtn->setObjectName(connected ? QStringLiteral("BlePenBtnMacConnected")
                                      : QStringLiteral("BlePenBtnMac"));
    repolish(m_penBtn);
}

QPoint ClassroomWndTitlebar::NetStatusIconPositionToParent() const
{
    if (m_netIcon->isHidden() || !parentWidget())
        return QPoint(0, 0);
    return m_netIcon->mapTo(parentWidget(), QPoint(0, 0));
}

QSize ClassroomWndTitlebar::NetStatusIconSize() const
{
    return QSize(kIconSide, kIconSide);
}

void ClassroomWndTitlebar::SetMaskVisible(bool visible)
{
    m_closeMask->setVisible(visible);
    m_minMask->setVisible(visible);
    m_fullScreenMask->setVisible(visible);
}

void ClassroomWndTitlebar::SetBtnVisible(bool visible)
{
    m_closeBtn->setVisible(visible);
    m_minBtn->setVisible(visible);
    // Only one of the pair may show, since both lie on the same spot.
    if (visible) {
        m_fullScreenBtn->setVisible(m_state == Windowed);
        m_leaveFullScreenBtn->setVisible(m_state == FullScreen);
    } else {
        m_fullScreenBtn->hide();
        m_leaveFullScreenBtn->hide();
    }
}

// Reads the global pointer position, so it needs no enter or leave events and also works over the
// child buttons. The area is 30 high and the bar 26, so the buttons stay for four pixels below it.
void ClassroomWndTitlebar::onHoverPoll()
{
    const bool over = kButtonArea.contains(mapFromGlobal(QCursor::pos()));
    SetMaskVisible(!over);
    SetBtnVisible(over);
}

void ClassroomWndTitlebar::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit signal_maximizeClicked();
    QFrame::mouseDoubleClickEvent(event);
}

// With 12-pixel buttons the x positions come to 15, 35 and 55, and in the 26-pixel bar each sits
// at y 7.
void ClassroomWndTitlebar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    auto place = [this](QWidget *widget, int x) {
        widget->move(x, (height() - widget->height()) / 2);
    };
    const int closeX = 15;
    const int minX = closeX + m_closeBtn->width() + 8;
    const int fullX = minX + m_minBtn->width() + 8;
    place(m_closeBtn, closeX);
    place(m_closeMask, closeX);
    place(m_minBtn, minX);
    place(m_minMask, minX);
    place(m_fullScreenBtn, fullX);
    place(m_leaveFullScreenBtn, fullX);
    place(m_fullScreenMask, fullX);
}

// Style sheet rules that select by object name are matched when a widget is polished, so a renamed
// widget has to go through it again.
void ClassroomWndTitlebar::repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace LS
