/*
 * Shows a countdown that runs on its own one-second timer and follows the classroom window's
 * layout. The constructor builds the labels, starts the timer, installs a transparent effect and
 * places the widget; the first show then fades it in and swaps that effect for a shadow. Window
 * signals move it between the normal and full-screen corners, and both the last tick and a rebuild
 * end in close(), which also deletes it.
 */
#include "ClassOverNotificationWidget.h"

#include "Base/Locale.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/CustomAroundShadowEffect.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTime>
#include <QTimer>

namespace LS {
namespace {

const int kWidth = 210;
const int kHeight = 36;
// Where the widget sits while the strip or the title bar is missing.
const int kFallbackTop = 215;

} // namespace

ClassOverNotificationWidget::ClassOverNotificationWidget(int remainingSecs, ClassroomWindow *window)
    : QFrame(window), m_window(window)
{
    setObjectName(QStringLiteral("ClassOverNotificationWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    // Must precede the placement below, which subtracts width() from the window's width.
    setFixedSize(kWidth, kHeight);
    initUI(remainingSecs);
    initTimer();
    initEffect();
    moveToNormalModePosition();
    // Without a window the widget is neither placed nor told of a rebuild, but the countdown still
    // runs.
    if (window) {
        connect(window, &ClassroomWindow::signal_enterFullScreen, this,
                &ClassOverNotificationWidget::onEnetrFullScreen);
        connect(window, &ClassroomWindow::signal_restoreNormalWindow, this,
                &ClassOverNotificationWidget::onLeaveFullScreen);
        connect(window, &ClassroomWindow::signal_prepareRebuild, this,
                &ClassOverNotificationWidget::onPrepareRebuild);
    }
}

ClassOverNotificationWidget::~ClassOverNotificationWidget() = default;

void ClassOverNotificationWidget::initUI(int remainingSecs)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addSpacing(20);
    auto *dot = new QLabel(this);
    dot->setObjectName(QStringLiteral("ClassOverNotificationWidget_dot"));
    dot->setFixedSize(15, 15);
    layout->addWidget(dot);
    m_countdown = new QLabel(this);
    m_countdown->setObjectName(QStringLiteral("ClassOverNotificationWidget_countdown"));
    layout->addWidget(m_countdown);
    layout->addStretch();
    updateCountDown(remainingSecs);
}

void ClassOverNotificationWidget::initTimer()
{
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ClassOverNotificationWidget::onTimeout);
    m_timer->start();
}

void ClassOverNotificationWidget::initEffect()
{
    // A widget holds one graphics effect at a time, so the shadow is only prepared here and
    // installed when the fade ends.
    m_shadow = new CustomAroundShadowEffect(this);
    m_shadow->setDistance(2);
    m_shadow->setBlurRadius(10);
    m_shadow->setColor(QColor(43, 54, 62, 20));
    // Until the fade-in has run, the opacity effect is the widget's effect; it owns it.
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
}

void ClassOverNotificationWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // m_opacity becomes null once the shadow has replaced the effect, so a later show skips the
    // fade.
    if (!m_opacity)
        return;
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setDuration(300);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        // Replacing the effect deletes the opacity effect.
        if (m_shadow && graphicsEffect() != m_shadow)
            setGraphicsEffect(m_shadow);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ClassOverNotificationWidget::updateCountDown(int remainingSecs)
{
    m_remainingSecs = remainingSecs;
    // A negative count shows as zero. 1200 gives 20 and 0, 1199 gives 19 and 59; hours are not
    // shown, so the count should stay below 3600.
    const QTime left = QTime(0, 0).addSecs(qMax(0, remainingSecs));
    m_countdown->setText(Locale::GetInstance()
                             ->GetStringFromID(QStringLiteral("IDS_CLASS_ALMOST_OVER"))
                             .arg(left.minute())
                             .arg(left.second()));
}

void ClassOverNotificationWidget::onTimeout()
{
    // Zero is not reached by ticking: from 3 the ticks show 2 and 1, and the third tick closes the
    // widget.
    if (m_remainingSecs < 2) {
        m_timer->stop();
        close();
        return;
    }
    updateCountDown(m_remainingSecs - 1);
}

void ClassOverNotificationWidget::moveToNormalModePosition()
{
    if (!m_window)
        return;
    const QSize strip = m_window->getCameraViewSize();
    const QSize titleBar = m_window->getTitleBarSize();
    // A negative height, as in a default QSize, means that part is missing. With a strip of 100
    // and a title bar of 30, y is 172; a window 1000 wide puts x at 730.
    const int y = strip.height() < 0 || titleBar.height() < 0
                      ? kFallbackTop
                      : strip.height() + titleBar.height() + 42;
    move(m_window->width() - width() - 60, y);
    raise();
}

void ClassOverNotificationWidget::onEnetrFullScreen()
{
    if (!m_window)
        return;
    const int y =
        m_window->getCameraViewSize().height() + m_window->getTitleBarSize().height() + 40;
    // The width is read when the signal arrives, so the window must already have its full-screen
    // size.
    move(m_window->width() - width() - 80, y);
    raise();
}

void ClassOverNotificationWidget::onLeaveFullScreen()
{
    moveToNormalModePosition();
}

void ClassOverNotificationWidget::onPrepareRebuild()
{
    close();
}

} // namespace LS
