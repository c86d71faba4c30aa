#pragma once

#include <QGraphicsProxyWidget>

class QSlider;

namespace LS {

// The controls of a board medium, embedded in the scene as a child of its object. It shows
// the state the object gives it and reports clicks and slider moves back; it never talks to
// a player. Positions and durations are whole seconds.
class BoardMediaWidget : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    explicit BoardMediaWidget(QGraphicsItem *parent);

    using QGraphicsProxyWidget::setPos;
    virtual void setPos(int pos) = 0;
    virtual void setTime(int time) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void setPlay(bool play) = 0;
    virtual void setName(const QString &name) = 0;
    virtual void setFinished(bool finished) = 0;
    // The local player could not play the medium: say so and offer a reload. tip says why in
    // the user's words; empty, that the medium could not be loaded.
    virtual void setFailed(bool failed, const QString &tip) = 0;

    // "mm:ss" pairs of the time labels; minutes do not wrap at 60.
    static QString audioTimeText(int pos, int time);
    static QString playerTimeText(int pos, int time);
    // What a failed medium's widget says: tip, or that the medium could not be loaded.
    static QString failureText(const QString &tip);

signals:
    void playButtonClicked();
    void pauseButtonClicked();
    void progressSliderDragged(int value);
    void reloadButtonClicked();

protected:
    // A press on the slider jumps to the pressed place at once.
    bool handleSliderPress(QSlider *slider, QObject *watched, QEvent *event);
};

} // namespace LS
