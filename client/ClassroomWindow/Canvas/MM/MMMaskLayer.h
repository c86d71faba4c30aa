#pragma once

#include <QFrame>

class QLabel;
class QTimer;

namespace LS {

class MMToolbarView;
class MovieLabel;

// The overlay laid over a media player (audio and video courseware, class replays): the toolbar,
// a big pause icon, the end tip, a loading animation and the key-time tip. A click toggles play
// and pause; the toolbar hides 3 s after the last pointer movement outside it. It holds no
// playback logic: the owner sets what it shows and acts on its signals. Times are whole seconds.
class MMMaskLayer : public QFrame
{
    Q_OBJECT

public:
    // A fixed type: a status from elsewhere may lie outside the named ones and is kept as it is.
    enum PlayStatus : int { Playing = 0, Paused = 1, Loading = 2, Ended = 3 };

    MMMaskLayer(bool withLoopButtons, QWidget *parent = nullptr);

    void SetState(PlayStatus status);
    PlayStatus GetState() const { return m_status; }
    void SetControllable(bool controllable);
    bool IsControllable() const { return m_controllable; }

    void SetTotalTime(int total);
    void SetCurrTime(int t);
    int GetCurrTime() const;
    void SetEndTip(const QString &tip);
    void SetLoopState(bool loop);

    void ShowLoadingGif();
    void HideLoadingGif();

    void setToolBarKeyTime(int t);
    // The tip above the key-time mark, shown while the pointer rests on the mark.
    void setReplayKeyTimeTip();

    MMToolbarView *toolbar() const { return m_toolbar; }

signals:
    void signal_play();
    void signal_pause();
    void signal_posChanged(int pos);
    void signal_loopClicked();
    void signal_notLoopClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void centre(QWidget *child);

    PlayStatus m_status = Playing;
    bool m_controllable = true;
    MMToolbarView *m_toolbar = nullptr;
    QLabel *m_pauseIcon = nullptr;
    QLabel *m_endTip = nullptr;
    QLabel *m_loadingBack = nullptr;
    MovieLabel *m_loading = nullptr;
    QTimer *m_hideTimer = nullptr;
    QLabel *m_keyTimeTip = nullptr;
};

} // namespace LS
