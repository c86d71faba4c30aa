/*
 * Builds and drives the controls laid over a playing video. One of two mode switches creates the
 * child widgets, once, and a control that the chosen mode lacks stays null, which is why the
 * setters and the layout test pointers before use. Clicks leave as signals, while the playback
 * state comes in through the setters, which keep position, length and failure in members even
 * before a frame exists. Positions are computed by hand in one layout routine, run again on a
 * resize, on a change of full-board mode and when the failure panel is added.
 */
#include "BoardPlayerMediaWidget.h"

#include "Base/Locale.h"
#include "ClassroomWindow/Canvas/LoadFailPanel.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneResizeEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace LS {
namespace {

// A release this close to its press is a click on the video, not a drag of the window.
const qreal kClickDistance = 5;
const int kBottomHeight = 90;
const int kMaxBottomHeight = 150;
// How far the slider and time label rise in full-board mode. At a height of 900 the slider's top
// goes from 880 to 799, inside the bottom band, which then starts at 750.
const int kMaxLift = 81;
const int kFailPanelGap = 10;

QString replayText()
{
    return Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_PLAYER_REPLAY"));
}

} // namespace

BoardPlayerMediaWidget::BoardPlayerMediaWidget(QGraphicsItem *parent) : BoardMediaWidget(parent) {}

QFrame *BoardPlayerMediaWidget::makeFrame()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("PlayerFrame"));
    frame->setAttribute(Qt::WA_TranslucentBackground);
    return frame;
}

QPushButton *BoardPlayerMediaWidget::makeButton(const char *name, QWidget *parent, int size)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The mode is chosen once: with a frame in place, a later call to either switch does nothing.
void BoardPlayerMediaWidget::switchToTeacherMode()
{
    if (m_frame)
        return;
    m_frame = makeFrame();
    m_topFrame = new QFrame(m_frame);
    m_topFrame->setObjectName(QStringLiteral("PlayerTopFrame"));
    m_bottomFrame = new QFrame(m_frame);
    m_bottomFrame->setObjectName(QStringLiteral("PlayerBottomFrame"));
    m_replayFrame = new QFrame(m_frame);
    m_replayFrame->setObjectName(QStringLiteral("PlayerReplayFrame"));
    m_replayFrame->hide();

    m_nameLabel = new QLabel(m_frame);
    m_nameLabel->setObjectName(QStringLiteral("PlayerNameLabel"));
    // Plain text, so that a name holding markup characters is shown as it is written.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_timeLabel = new QLabel(m_frame);
    m_timeLabel->setObjectName(QStringLiteral("PlayerTimeLabel"));
    m_timeLabel->setFixedSize(130, 25);
    m_timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_timeLabel->setTextFormat(Qt::RichText);
    m_replayLabel = new QLabel(replayText(), m_replayFrame);
    m_replayLabel->setObjectName(QStringLiteral("PlayerReplayLabel"));
    m_replayLabel->setFixedSize(72, 25);
    m_replayLabel->setAlignment(Qt::AlignCenter);

    m_timeSlider = new QSlider(Qt::Horizontal, m_frame);
    m_timeSlider->setObjectName(QStringLiteral("PlayerTimeSlider"));
    m_timeSlider->setCursor(Qt::PointingHandCursor);
    // Stays hidden until setTime brings a length other than 0.
    m_timeSlider->hide();

    m_playButton = makeButton("PlayerPlayButton", m_frame, 84);
    m_playButton->hide();
    m_closeButton = makeButton("PlayerCloseButton", m_frame, 50);
    m_replayButton = makeButton("PlayerReplayButton", m_replayFrame, 84);
    m_enterMaxButton = makeButton("PlayerEnterMaxButton", m_frame, 50);
    m_leaveMaxButton = makeButton("PlayerLeaveMaxButton", m_frame, 50);
    m_leaveMaxButton->hide();

    // Above the dark cover of an ended video: its name and time stay readable.
    m_replayFrame->raise();
    m_nameLabel->raise();
    m_timeLabel->raise();
    m_closeButton->raise();
    m_enterMaxButton->raise();
    m_leaveMaxButton->raise();

    connect(m_playButton, &QPushButton::clicked, this, &BoardMediaWidget::playButtonClicked);
    connect(m_closeButton, &QPushButton::clicked, this,
            &BoardPlayerMediaWidget::closeButtonClicked);
    connect(m_replayButton, &QPushButton::clicked, this,
            &BoardPlayerMediaWidget::replyButtonClicked);
    connect(m_enterMaxButton, &QPushButton::clicked, this,
            &BoardPlayerMediaWidget::enterMaxButtonClicked);
    connect(m_leaveMaxButton, &QPushButton::clicked, this,
            &BoardPlayerMediaWidget::leaveMaxButtonClicked);
    // sliderMoved comes from the user's drag and not from setValue, so positions written by setPos
    // do not loop back here.
    connect(m_timeSlider, &QSlider::sliderMoved, this, &BoardPlayerMediaWidget::onTimeSliderMoved);
    connect(m_timeSlider, &QSlider::sliderReleased, this,
            &BoardPlayerMediaWidget::onTimeSliderReleased);
    m_timeSlider->installEventFilter(this);
    // Position and length may have been set before the label existed, so it is filled from the
    // members.
    updateTimeLabel();
    embed();
}

void BoardPlayerMediaWidget::switchToStudentMode()
{
    if (m_frame)
        return;
    m_frame = makeFrame();
    m_playButton = makeButton("PlayerPlayButton", m_frame, 82);
    m_playButton->hide();
    // Shows the paused state only; a student cannot press it.
    m_playButton->setEnabled(false);
    m_finishFrame = new QFrame(m_frame);
    m_finishFrame->setObjectName(QStringLiteral("PlayerFinishFrame"));
    m_finishFrame->hide();
    m_finishLabel = new QLabel(replayText(), m_finishFrame);
    m_finishLabel->setObjectName(QStringLiteral("PlayerFinishLabel"));
    m_finishLabel->setFixedSize(170, 48);
    m_finishLabel->setAlignment(Qt::AlignCenter);
    embed();
}

void BoardPlayerMediaWidget::embed()
{
    // Embedded once complete: children made after it shows would stay hidden.
    const QSizeF current = size();
    setWidget(m_frame);
    // setWidget makes the proxy take the frame's size, so the earlier one is put back. The layout
    // is then called directly because a resize to an unchanged size sends no event.
    resize(current);
    layoutChildren(int(current.width()), int(current.height()));
}

void BoardPlayerMediaWidget::show()
{
    setVisible(true);
}

void BoardPlayerMediaWidget::hide()
{
    if (isCovered())
        return;
    setVisible(false);
}

bool BoardPlayerMediaWidget::isCovered() const
{
    // isHidden reads the frame's own flag. isVisible would also be false whenever the whole
    // overlay is hidden, and the ended state would be lost.
    return m_failed || (m_replayFrame && !m_replayFrame->isHidden());
}

void BoardPlayerMediaWidget::setMax(bool max)
{
    m_max = max;
    if (m_enterMaxButton)
        m_enterMaxButton->setHidden(max);
    if (m_leaveMaxButton)
        m_leaveMaxButton->setVisible(max);
    // The size may be unchanged, but the bottom band and the lift depend on the mode.
    layoutChildren(int(size().width()), int(size().height()));
}

void BoardPlayerMediaWidget::updateTimeLabel()
{
    if (m_timeLabel)
        m_timeLabel->setText(playerTimeText(m_pos, m_time));
}

// Ignored while the user holds the slider, so that playback does not pull the handle away from the
// drag. The rewind in setFinished passes through the same test.
void BoardPlayerMediaWidget::setPos(int pos)
{
    if ((m_timeSlider && m_timeSlider->isSliderDown()) || pos == m_pos)
        return;
    m_pos = pos;
    updateTimeLabel();
    if (m_timeSlider && m_time != 0) {
        // The range goes first because a slider clamps its value: under the default range of 0 to
        // 99, a position of 5000 would end up as 99.
        if (m_timeSlider->maximum() != m_time)
            m_timeSlider->setRange(0, m_time);
        m_timeSlider->setValue(m_pos);
    }
}

void BoardPlayerMediaWidget::setTime(int time)
{
    if (time == m_time)
        return;
    m_time = time;
    updateTimeLabel();
    if (!m_timeSlider)
        return;
    // The position is written again since it may have come before the length. With 5000 stored and
    // a length of 120000 arriving, the range becomes 0 to 120000 and the handle then moves to
    // 5000. A length of 0 hides the slider instead.
    if (m_time != 0) {
        if (m_timeSlider->maximum() != m_time)
            m_timeSlider->setRange(0, m_time);
        m_timeSlider->setValue(m_pos);
    }
    m_timeSlider->setVisible(m_time != 0);
}

// The overlay has no loop control, so the value is dropped.
void BoardPlayerMediaWidget::setLoop(bool) {}

// The play button shows only while paused with no replay cover up. setFinished does not touch this
// button, so a change of the cover reaches it at the next setPlay. Playing removes the student's
// finish frame, but the teacher's replay cover goes only with setFinished(false).
void BoardPlayerMediaWidget::setPlay(bool play)
{
    if (m_playButton) {
        const bool replaying = m_replayFrame && !m_replayFrame->isHidden();
        m_playButton->setHidden(replaying || play);
    }
    if (m_timeSlider)
        m_timeSlider->setEnabled(play);
    if (play && m_finishFrame)
        m_finishFrame->hide();
}

void BoardPlayerMediaWidget::setName(const QString &name)
{
    if (m_nameLabel)
        m_nameLabel->setText(name);
}

void BoardPlayerMediaWidget::setFinished(bool finished)
{
    if (finished)
        setPos(0);
    if (m_timeSlider)
        m_timeSlider->setEnabled(!finished);
    if (m_replayFrame) {
        // The replay button has to be reachable even if the pointer has left and the controls were
        // hidden.
        if (finished)
            setVisible(true);
        m_replayFrame->setVisible(finished);
    }
    if (m_finishFrame)
        m_finishFrame->setVisible(finished);
}

void BoardPlayerMediaWidget::setFailed(bool failed, const QString &tip)
{
    // Recorded before the frame test, so isCovered knows of the failure even when there is no
    // frame to show it on.
    m_failed = failed;
    if (!m_frame)
        return;
    if (!failed) {
        if (m_loadFailPanel)
            m_loadFailPanel->hide();
        return;
    }
    // Made at the first failure and kept for later ones. It arrives after the last layout, so it
    // needs a layout pass of its own to get its geometry.
    if (!m_loadFailPanel) {
        m_loadFailPanel = new LoadFailPanel(m_frame);
        connect(m_loadFailPanel, &LoadFailPanel::signal_reload, this,
                &BoardMediaWidget::reloadButtonClicked);
        layoutChildren(int(size().width()), int(size().height()));
    }
    m_loadFailPanel->setTip(failureText(tip));
    m_loadFailPanel->show();
    // The panel goes on top first, then the name and close button above it; the reverse order
    // would put them under the panel.
    m_loadFailPanel->raise();
    if (m_nameLabel)
        m_nameLabel->raise();
    if (m_closeButton)
        m_closeButton->raise();
    // Shown whatever the pointer does, so that its reload and close are always at hand.
    setVisible(true);
}

// Only the label follows the drag; the seek waits for the release.
void BoardPlayerMediaWidget::onTimeSliderMoved()
{
    m_pos = m_timeSlider->value();
    updateTimeLabel();
}

void BoardPlayerMediaWidget::onTimeSliderReleased()
{
    // If the slider was disabled during the drag, by a pause or the end of the video, no seek is
    // sent.
    if (m_timeSlider->isEnabled())
        emit progressSliderDragged(m_timeSlider->value());
}

bool BoardPlayerMediaWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (handleSliderPress(m_timeSlider, watched, event))
        return true;
    return BoardMediaWidget::eventFilter(watched, event);
}

bool BoardPlayerMediaWidget::sceneEventFilter(QGraphicsItem *watched, QEvent *event)
{
    if (event->type() == QEvent::GraphicsSceneMousePress) {
        const auto *press = static_cast<QGraphicsSceneMouseEvent *>(event);
        if (press->button() == Qt::LeftButton)
            m_pressPoint = press->scenePos();
    } else if (event->type() == QEvent::GraphicsSceneMouseRelease) {
        const auto *release = static_cast<QGraphicsSceneMouseEvent *>(event);
        // The distance is the sum of both axes: 2 across and 2 down gives 4 and counts as a click,
        // 3 and 2 gives 5 and does not. Scene coordinates are compared because a dragged window
        // moves with the pointer, which would leave a local position almost unchanged.
        if (!isCovered() &&
            (release->scenePos() - m_pressPoint).manhattanLength() < kClickDistance) {
            // The play button doubles as the playback state: visible means paused, so the click
            // asks to play.
            if (m_playButton && !m_playButton->isHidden())
                emit playButtonClicked();
            else
                emit pauseButtonClicked();
        }
    }
    // The window still gets the event.
    return BoardMediaWidget::sceneEventFilter(watched, event);
}

void BoardPlayerMediaWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    BoardMediaWidget::resizeEvent(event);
    layoutChildren(int(event->newSize().width()), int(event->newSize().height()));
}

// Places the children from the given size and does nothing before a mode is built. Order matters
// in two places: the replay label reads the replay button's geometry and the failure panel reads
// the close button's, so both buttons are moved first.
void BoardPlayerMediaWidget::layoutChildren(int w, int h)
{
    if (!m_frame)
        return;
    m_frame->setGeometry(0, 0, w, h);
    // A student overlay has no maximise button and so keeps the normal layout.
    const bool maximised = m_enterMaxButton && m_max;
    const int lift = maximised ? kMaxLift : 0;
    const auto centre = [w, h](QWidget *child) {
        if (child)
            child->move((w - child->width()) / 2, (h - child->height()) / 2);
    };
    if (m_topFrame)
        m_topFrame->setGeometry(0, 0, w, 70);
    if (m_replayFrame)
        m_replayFrame->setGeometry(0, 0, w, h);
    if (m_finishFrame)
        m_finishFrame->setGeometry(0, 0, w, h);
    if (m_bottomFrame) {
        const int height = maximised ? kMaxBottomHeight : kBottomHeight;
        m_bottomFrame->setGeometry(0, h - height, w, height);
    }
    centre(m_finishLabel);
    centre(m_playButton);
    centre(m_replayButton);
    if (m_nameLabel)
        m_nameLabel->setGeometry(63, 14, w - 126, 25);
    if (m_timeLabel)
        m_timeLabel->move(20, h - 22 - lift - m_timeLabel->height());
    if (m_timeSlider)
        m_timeSlider->setGeometry(0, h - lift - 20, w, 20);
    // Close and maximise sit on either side of the centre, 30 apart. At a width of 600, close
    // starts at 315 and maximise spans 235 to 285. The leave button takes the same place as the
    // enter button, so the two swap without a jump.
    if (m_closeButton)
        m_closeButton->move(w / 2 + 15, 60);
    if (m_enterMaxButton)
        m_enterMaxButton->move(w / 2 - m_enterMaxButton->width() - 15, 60);
    if (m_leaveMaxButton)
        m_leaveMaxButton->move(w / 2 - m_leaveMaxButton->width() - 15, 60);
    if (m_replayLabel && m_replayButton)
        m_replayLabel->move((w - m_replayLabel->width()) / 2,
                            m_replayButton->geometry().bottom() + 1 + 20);
    if (m_loadFailPanel) {
        // Below the name and the close button, which stay white on the dark window.
        const int top = m_closeButton ? m_closeButton->geometry().bottom() + 1 + kFailPanelGap : 0;
        // With a close button 50 high at 60, the panel starts at 120; without one it starts at 0.
        // The height is held at 0 when the window is shorter than that.
        m_loadFailPanel->setGeometry(0, top, w, qMax(0, h - top));
    }
}

} // namespace LS
