#pragma once

#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaWidget.h"

#include <QPointF>

class QFrame;
class QLabel;
class QPushButton;
class QSlider;

namespace LS {

class LoadFailPanel;

// The overlay controls of a video player window. The editing user (teacher mode) gets
// play, close, replay, maximise and the slider; everyone else (student mode) sees the
// state only.
class BoardPlayerMediaWidget : public BoardMediaWidget
{
    Q_OBJECT
public:
    explicit BoardPlayerMediaWidget(QGraphicsItem *parent);

    void switchToTeacherMode();
    void switchToStudentMode();
    void show();
    // Keeps the controls up while the finished state shows.
    void hide();
    void setMax(bool max);

    void setPos(int pos) override;
    void setTime(int time) override;
    void setLoop(bool loop) override;
    void setPlay(bool play) override;
    void setName(const QString &name) override;
    void setFinished(bool finished) override;
    // Lays the load-failed panel over the window below its name and close button.
    void setFailed(bool failed, const QString &tip) override;

    QFrame *getFrame() const { return m_frame; }
    QFrame *getBottomFrame() const { return m_bottomFrame; }
    QFrame *getReplayFrame() const { return m_replayFrame; }
    QFrame *getFinishFrame() const { return m_finishFrame; }
    LoadFailPanel *getLoadFailPanel() const { return m_loadFailPanel; }
    QLabel *getNameLabel() const { return m_nameLabel; }
    QLabel *getTimeLabel() const { return m_timeLabel; }
    QSlider *getTimeSlider() const { return m_timeSlider; }
    QPushButton *getPlayButton() const { return m_playButton; }
    QPushButton *getCloseButton() const { return m_closeButton; }
    QPushButton *getEnterMaxButton() const { return m_enterMaxButton; }
    QPushButton *getLeaveMaxButton() const { return m_leaveMaxButton; }

signals:
    void closeButtonClicked();
    void replyButtonClicked();
    void enterMaxButtonClicked();
    void leaveMaxButtonClicked();

protected:
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onTimeSliderMoved();
    void onTimeSliderReleased();

private:
    QFrame *makeFrame();
    void embed();
    QPushButton *makeButton(const char *name, QWidget *parent, int size);
    void updateTimeLabel();
    void layoutChildren(int width, int height);
    // The window's own controls give way while it ends or failed.
    bool isCovered() const;

    int m_pos = 0;
    int m_time = 0;
    bool m_max = false;
    bool m_failed = false;
    QFrame *m_frame = nullptr;
    QFrame *m_topFrame = nullptr;
    QFrame *m_bottomFrame = nullptr;
    QFrame *m_replayFrame = nullptr;
    QFrame *m_finishFrame = nullptr;
    QLabel *m_finishLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_replayLabel = nullptr;
    QSlider *m_timeSlider = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_replayButton = nullptr;
    QPushButton *m_enterMaxButton = nullptr;
    QPushButton *m_leaveMaxButton = nullptr;
    LoadFailPanel *m_loadFailPanel = nullptr;
    // Where the left button went down on the window, in scene coordinates.
    QPointF m_pressPoint;
};

} // namespace LS
