#pragma once

#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaWidget.h"

class QFrame;
class QLabel;
class QPushButton;
class QSlider;

namespace LS {

class LottieView;

// The player card of a board audio: name, time, play and pause buttons, the slider once
// the duration is known, and an animation while it plays.
class BoardAudioMediaWidget : public BoardMediaWidget
{
    Q_OBJECT
public:
    explicit BoardAudioMediaWidget(QGraphicsItem *parent);

    void setPos(int pos) override;
    void setTime(int time) override;
    void setLoop(bool loop) override;
    void setPlay(bool play) override;
    void setName(const QString &name) override;
    void setFinished(bool finished) override;
    // The time gives way to the failure's words; the play button reloads.
    void setFailed(bool failed, const QString &tip) override;

    QFrame *getFrame() const { return m_frame; }
    QLabel *getNameLabel() const { return m_nameLabel; }
    QLabel *getTimeLabel() const { return m_timeLabel; }
    QSlider *getTimeSlider() const { return m_timeSlider; }
    QPushButton *getPlayButton() const { return m_playButton; }
    QPushButton *getPauseButton() const { return m_pauseButton; }
    LottieView *getPlayingAnimation() const { return m_playingAnimation; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onTimeSliderMoved();
    void onTimeSliderReleased();

private:
    void initUI();
    void updateTimeLabel();
    void updateSlider();
    void dropAnimation();
    // Nothing plays: the slider still, the play button offered.
    void showStopped();

    int m_pos = 0;
    int m_time = 0;
    bool m_failed = false;
    QString m_failureTip;
    QFrame *m_frame = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QSlider *m_timeSlider = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    LottieView *m_playingAnimation = nullptr;
};

} // namespace LS
