#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace LS {

class MMToolbarSlider;

// The media controls: play and pause, the position slider, the optional loop buttons, the
// current and total times and an optional key-time mark. It only shows what its owner sets and
// reports the user's actions; times are whole seconds.
class MMToolbarView : public QFrame
{
    Q_OBJECT

public:
    // The player's states, as the toolbar shows them.
    enum State { StoppedState = 0, PlayingState = 1, PausedState = 2 };

    MMToolbarView(bool withLoopButtons, QWidget *parent = nullptr);

    void setUserControlEnable(bool enable);
    void setState(State state);
    void setLoopMode(bool loop);
    void setTotalTime(int total);
    void setCurrentTime(int t);
    int getCurrentTime() const;

    // A mark above the slider at t seconds; placed by the first valid time and not moved after.
    void setKeyTime(int t);
    int keyTime() const { return m_keyTime; }
    QLabel *keyTimeMark() const { return m_keyTimeMark; }
    // The mark's position in the toolbar's parent, or a null point without a mark.
    QPoint keyTimeMarkPosition() const;
    QSize keyTimeMarkSize() const;

    bool isPlaying() const { return m_playing; }
    bool isSeeking() const { return m_seeking; }

    static QString formatTime(int seconds);

signals:
    void playButtonClicked();
    void pauseButtonClicked();
    void sliderPosChanged(int position);
    void loopBtnClicked();
    void notLoopBtnClicked();

protected:
    // Clicks on the toolbar stop here, so they never toggle the overlay below.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void init();
    void initEvents();
    void showSliderTip(int secs);
    void endSeek(int position);

    bool m_playing = false;
    bool m_seeking = false;
    bool m_withLoopButtons;
    MMToolbarSlider *m_slider = nullptr;
    QPushButton *m_playBtn = nullptr;
    QPushButton *m_pauseBtn = nullptr;
    QPushButton *m_loopBtn = nullptr;
    QPushButton *m_notLoopBtn = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_currentLabel = nullptr;
    QLabel *m_keyTimeMark = nullptr;
    int m_keyTime = -1;
};

} // namespace LS
