/*
 * Joins play and pause buttons, a position slider, optional loop buttons and time labels into one
 * bar whose slider counts in seconds. The owner feeds it through the setters, and user actions
 * leave as signals. From press to release m_seeking keeps setCurrentTime from moving the slider
 * under the user's hand; endSeek then reports the chosen position. The total time must be set
 * before the key time, which is checked against the slider's range.
 */
#include "MMToolbarView.h"

#include "Base/LocaleText.h"
#include "MMToolbarSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>

namespace LS {
namespace {

const QSize kKeyTimeMarkSize(4, 14);
// Centres the 14 high mark in the 40 high bar, with 13 above and 13 below.
const int kKeyTimeMarkY = 13;

QPushButton *makeButton(const char *name, const QSize &size, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *makeTimeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("MMToolbarLabel"));
    label->setFixedHeight(20);
    return label;
}

} // namespace

MMToolbarView::MMToolbarView(bool withLoopButtons, QWidget *parent)
    : QFrame(parent), m_withLoopButtons(withLoopButtons)
{
    // The widgets must exist before initEvents connects them.
    init();
    initEvents();
}

// For example, 3725 gives 3725 / 3600 = 1, 125 / 60 = 2 and 125 % 60 = 5, so 01:02:05.
QString MMToolbarView::formatTime(int seconds)
{
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

void MMToolbarView::init()
{
    setObjectName(QStringLiteral("MMToolbarView"));
    setFixedHeight(40);

    m_slider = new MMToolbarSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("MMToolbarSlider"));
    m_slider->setRange(0, 0);
    m_slider->setSingleStep(1);
    m_slider->setFocusPolicy(Qt::NoFocus);

    m_playBtn = makeButton("MMToolbarPlayBtn", QSize(20, 20), this);
    m_playBtn->hide();
    m_pauseBtn = makeButton("MMToolbarPauseBtn", QSize(20, 20), this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(40);
    layout->addWidget(m_playBtn);
    layout->addWidget(m_pauseBtn);
    layout->addSpacing(40);
    layout->addWidget(m_slider, 1);
    layout->addSpacing(20);

    // The loop buttons are created only here, so other methods test m_withLoopButtons before they
    // touch them. The bar starts in the not-loop look.
    if (m_withLoopButtons) {
        m_loopBtn = makeButton("MMToolbarLoopBtn", QSize(30, 20), this);
        m_loopBtn->setToolTip(text("IDS_VIDEO_LOOP_MODE"));
        m_loopBtn->hide();
        m_notLoopBtn = makeButton("MMToolbarNotLoopBtn", QSize(30, 20), this);
        m_notLoopBtn->setToolTip(text("IDS_VIDEO_NOT_LOOP_MODE"));
        layout->addWidget(m_loopBtn);
        layout->addWidget(m_notLoopBtn);
        layout->addSpacing(20);
    }

    m_totalLabel = makeTimeLabel(QStringLiteral("/00:00:00"), this);
    m_currentLabel = makeTimeLabel(QStringLiteral("00:00:00"), this);
    layout->addWidget(m_currentLabel);
    layout->addWidget(m_totalLabel);
    layout->addSpacing(20);
}

void MMToolbarView::initEvents()
{
    connect(m_playBtn, &QPushButton::clicked, this, [this] {
        m_playing = true;
        // The buttons swap before the signal goes out, so a setState call made by a receiver has
        // the last word.
        m_playBtn->hide();
        m_pauseBtn->show();
        emit playButtonClicked();
    });
    connect(m_pauseBtn, &QPushButton::clicked, this, [this] {
        m_playing = false;
        m_playBtn->show();
        m_pauseBtn->hide();
        emit pauseButtonClicked();
    });
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    // A press beside the handle may bring no sliderPressed, so the slider's own press signal marks
    // the seek as well.
    connect(m_slider, &MMToolbarSlider::signal_mousePress, this, [this] { m_seeking = true; });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { endSeek(m_slider->value()); });
    connect(m_slider, &MMToolbarSlider::signal_mouseRelease, this, &MMToolbarView::endSeek);
    connect(m_slider, &QSlider::sliderMoved, this, &MMToolbarView::showSliderTip);
    if (m_withLoopButtons) {
        // Unlike play and pause, these clicks swap nothing; the look changes when setLoopMode is
        // called.
        connect(m_loopBtn, &QPushButton::clicked, this, &MMToolbarView::loopBtnClicked);
        connect(m_notLoopBtn, &QPushButton::clicked, this, &MMToolbarView::notLoopBtnClicked);
    }
}

void MMToolbarView::endSeek(int position)
{
    // Cleared before the signal, so that a receiver can already set the current time from its
    // slot.
    m_seeking = false;
    emit sliderPosChanged(position);
}

void MMToolbarView::showSliderTip(int secs)
{
    // Below an hour the hours are left out: 754 shows as 12:34, while 3600 shows as 01:00:00.
    const QString tip =
        secs < 3600 ? QString::asprintf("%02d:%02d", secs / 60, secs % 60) : formatTime(secs);
    // A range of 0 has nowhere to move to; keep the tip at the start rather than divide by it.
    const int maximum = m_slider->maximum();
    // Multiplying first keeps the integer division from giving 0: at width 400 and maximum 600,
    // 150 seconds lie at x 100.
    const int x = maximum > 0 ? m_slider->width() * secs / maximum : 0;
    QToolTip::showText(m_slider->mapToGlobal(QPoint(x + 5, 5)), tip, this);
}

void MMToolbarView::setUserControlEnable(bool enable)
{
    m_slider->setEnabled(enable);
    m_playBtn->setEnabled(enable);
    m_pauseBtn->setEnabled(enable);
    if (m_withLoopButtons) {
        m_loopBtn->setEnabled(enable);
        m_notLoopBtn->setEnabled(enable);
    }
}

void MMToolbarView::setState(State state)
{
    // Stopped and paused look the same, as both offer the play button.
    switch (state) {
    case StoppedState:
    case PausedState:
        m_playBtn->show();
        m_pauseBtn->hide();
        break;
    case PlayingState:
        m_playBtn->hide();
        m_pauseBtn->show();
        break;
    }
}

void MMToolbarView::setLoopMode(bool loop)
{
    if (!m_withLoopButtons)
        return;
    // The visible button names the mode in force, not the one a click would ask for.
    m_loopBtn->setVisible(loop);
    m_notLoopBtn->setVisible(!loop);
}

void MMToolbarView::setTotalTime(int total)
{
    m_slider->setRange(0, total);
    m_slider->setSingleStep(1);
    m_totalLabel->setText(QLatin1Char('/') + formatTime(total));
}

void MMToolbarView::setCurrentTime(int t)
{
    // Playback updates that come in during a seek are dropped, label included; the next one after
    // endSeek is shown.
    if (m_seeking)
        return;
    m_slider->setValue(t);
    m_currentLabel->setText(formatTime(t));
}

int MMToolbarView::getCurrentTime() const
{
    // Read from the slider, so during a drag this follows the handle and not the playback.
    return m_slider->value();
}

void MMToolbarView::setKeyTime(int t)
{
    // Both ends are excluded, and a rejected time leaves an earlier mark untouched. As t is at
    // least 1 and below the maximum, the division for step cannot be by zero.
    if (t <= 0 || t >= m_slider->maximum())
        return;
    m_keyTime = t;
    if (!m_keyTimeMark) {
        m_keyTimeMark = new QLabel(this);
        m_keyTimeMark->setObjectName(QStringLiteral("MMToolbarViewKeyTimeMark"));
        m_keyTimeMark->setFixedSize(kKeyTimeMarkSize);
        // Pixels per second, from the slider's width at this moment, so the bar must have been
        // laid out. At width 500 and maximum 1000, a key time of 250 lies 125 pixels from the
        // slider's left edge.
        const float step = float(m_slider->width()) / float(m_slider->maximum());
        m_keyTimeMark->move(m_slider->x() + int(float(t) * step), kKeyTimeMarkY);
    }
    m_keyTimeMark->raise();
    m_keyTimeMark->show();
}

QPoint MMToolbarView::keyTimeMarkPosition() const
{
    // Given in the parent's coordinates, because the mask layer places its tip there; it reads the
    // null point as no mark.
    return m_keyTimeMark ? mapToParent(m_keyTimeMark->pos()) : QPoint();
}

QSize MMToolbarView::keyTimeMarkSize() const
{
    return kKeyTimeMarkSize;
}

void MMToolbarView::mousePressEvent(QMouseEvent *event)
{
    // Accepting press and release keeps them from passing to the parent, where a release would
    // toggle play and pause.
    event->accept();
}

void MMToolbarView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace LS
