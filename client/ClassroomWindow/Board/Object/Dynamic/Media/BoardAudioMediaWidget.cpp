/*
 * Shows an audio medium as a card and turns the user's input into signals. The owner pushes state
 * in through the setters, which send none of the card's own signals back; button clicks, slider
 * presses and finished drags go out for the owner to act on. Position, duration and failure are
 * kept here, because the label and the slider are redrawn from them. Pausing, finishing and
 * failing all end with the slider disabled, the play button shown and the animation gone.
 */
#include "BoardAudioMediaWidget.h"

#include "Base/Locale.h"
#include "Common/LottieView.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace LS {

BoardAudioMediaWidget::BoardAudioMediaWidget(QGraphicsItem *parent) : BoardMediaWidget(parent)
{
    initUI();
    connect(m_playButton, &QPushButton::clicked, this, [this] {
        if (m_failed)
            emit reloadButtonClicked();
        else
            emit playButtonClicked();
    });
    connect(m_pauseButton, &QPushButton::clicked, this, &BoardMediaWidget::pauseButtonClicked);
    connect(m_timeSlider, &QSlider::sliderMoved, this, &BoardAudioMediaWidget::onTimeSliderMoved);
    connect(m_timeSlider, &QSlider::sliderReleased, this,
            &BoardAudioMediaWidget::onTimeSliderReleased);
    // The filter serves two ends: presses on the slider and the pointer entering or leaving the
    // pause button.
    m_timeSlider->installEventFilter(this);
    m_pauseButton->installEventFilter(this);
    updateTimeLabel();
}

void BoardAudioMediaWidget::initUI()
{
    // The frame has no parent because a proxy widget can embed just a top-level widget;
    // setWidget() at the end hands it over with its children.
    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("AudioFrame"));
    m_frame->setFixedSize(522, 104);
    m_frame->setCursor(Qt::SizeAllCursor);

    m_nameLabel = new QLabel(m_frame);
    m_nameLabel->setObjectName(QStringLiteral("AudioNameLabel"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setGeometry(104, 19, 395, 30);

    m_timeLabel = new QLabel(m_frame);
    m_timeLabel->setObjectName(QStringLiteral("AudioTimeLabel"));
    m_timeLabel->setGeometry(104, 56, 130, 25);
    m_timeLabel->setTextFormat(Qt::RichText);

    m_timeSlider = new QSlider(Qt::Horizontal, m_frame);
    m_timeSlider->setObjectName(QStringLiteral("AudioTimeSlider"));
    m_timeSlider->setGeometry(0, 85, 522, 19);
    m_timeSlider->setCursor(Qt::PointingHandCursor);
    m_timeSlider->hide();
    m_timeSlider->setEnabled(false);

    m_playButton = new QPushButton(m_frame);
    m_playButton->setObjectName(QStringLiteral("AudioPlayButton"));
    m_playButton->setGeometry(21, 18, 65, 65);
    m_playButton->setCursor(Qt::PointingHandCursor);

    m_pauseButton = new QPushButton(m_frame);
    m_pauseButton->setObjectName(QStringLiteral("AudioPauseButton"));
    m_pauseButton->setGeometry(21, 18, 65, 65);
    m_pauseButton->setCursor(Qt::PointingHandCursor);
    m_pauseButton->hide();

    setWidget(m_frame);
}

void BoardAudioMediaWidget::updateTimeLabel()
{
    if (m_failed)
        m_timeLabel->setText(failureText(m_failureTip));
    else
        m_timeLabel->setText(audioTimeText(m_pos, m_time));
}

void BoardAudioMediaWidget::updateSlider()
{
    // A duration of 0 means it is not known yet, so there is no range to place the position in.
    if (m_time == 0)
        return;
    // The range goes first, since a slider cuts its value to its range: with Qt's default maximum
    // of 99, second 150 of 200 would land at 99.
    if (m_timeSlider->maximum() != m_time)
        m_timeSlider->setRange(0, m_time);
    m_timeSlider->setValue(m_pos);
}

void BoardAudioMediaWidget::setPos(int pos)
{
    // The user's drag wins over the player's reports.
    if (m_timeSlider->isSliderDown() || pos == m_pos)
        return;
    m_pos = pos;
    updateTimeLabel();
    updateSlider();
}

void BoardAudioMediaWidget::setTime(int time)
{
    if (time == m_time)
        return;
    m_time = time;
    updateTimeLabel();
    updateSlider();
    m_timeSlider->setVisible(m_time != 0);
}

void BoardAudioMediaWidget::setLoop(bool) {}

void BoardAudioMediaWidget::setPlay(bool play)
{
    // Seeking is offered during play, which matches BoardMediaObject: it drops drags of a medium
    // that is not playing.
    m_timeSlider->setEnabled(play);
    m_playButton->setHidden(play);
    m_pauseButton->setVisible(play);
    // A repeated setPlay(true) keeps the running animation instead of stacking a second one.
    if (play && !m_playingAnimation) {
        m_playingAnimation = new LottieView(QStringLiteral(":/Lottie/PlayingAnimation.json"),
                                            LottieView::AutoPlay, m_frame);
        m_playingAnimation->setGeometry(21, 18, 65, 65);
        // The animation covers the pause button exactly, so clicks have to pass through it.
        m_playingAnimation->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_playingAnimation->show();
    } else if (!play) {
        dropAnimation();
    }
}

void BoardAudioMediaWidget::dropAnimation()
{
    if (!m_playingAnimation)
        return;
    m_playingAnimation->deleteLater();
    // Cleared at once, so that a new play can make its own animation while the old one still waits
    // for deletion.
    m_playingAnimation = nullptr;
}

void BoardAudioMediaWidget::setName(const QString &name)
{
    const QFontMetrics metrics(m_nameLabel->font());
    const int width = m_nameLabel->width();
    m_nameLabel->setText(metrics.horizontalAdvance(name) > width
                             ? metrics.elidedText(name, Qt::ElideRight, width)
                             : name);
}

void BoardAudioMediaWidget::setFinished(bool finished)
{
    if (!finished)
        return;
    setPos(0);
    showStopped();
}

void BoardAudioMediaWidget::setFailed(bool failed, const QString &tip)
{
    // The tip is compared too: a second failure with another reason must still change the label.
    if (failed == m_failed && tip == m_failureTip)
        return;
    m_failed = failed;
    m_failureTip = tip;
    // The time text carries font tags and needs rich text; a tip is shown literally, and gets the
    // name's width of 395 instead of 130.
    m_timeLabel->setTextFormat(failed ? Qt::PlainText : Qt::RichText);
    m_timeLabel->setFixedWidth(failed ? m_nameLabel->width() : 130);
    updateTimeLabel();
    if (failed)
        showStopped();
}

void BoardAudioMediaWidget::showStopped()
{
    m_timeSlider->setEnabled(false);
    m_playButton->show();
    m_pauseButton->hide();
    dropAnimation();
}

void BoardAudioMediaWidget::onTimeSliderMoved()
{
    // During a drag just the label follows; the seek waits for the release.
    m_pos = m_timeSlider->value();
    updateTimeLabel();
}

void BoardAudioMediaWidget::onTimeSliderReleased()
{
    // If playback stopped during the drag the slider is disabled by now, and the release must not
    // seek.
    if (m_timeSlider->isEnabled())
        emit progressSliderDragged(m_timeSlider->value());
}

bool BoardAudioMediaWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pauseButton && m_playingAnimation) {
        // The pause button shows above the animation only while the pointer is on it.
        if (event->type() == QEvent::Enter)
            m_pauseButton->raise();
        else if (event->type() == QEvent::Leave)
            m_playingAnimation->raise();
    }
    if (handleSliderPress(m_timeSlider, watched, event))
        return true;
    return BoardMediaWidget::eventFilter(watched, event);
}

} // namespace LS
