#pragma once

#include <QObject>
#include <QRect>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace LS {

class PeerView;

// The motions of one seat: fall onto the canvas, raise back into the strip and move
// on the canvas (one at a time), and the fade in of a new seat and the fade and
// shrink of a removed one. Reached as PeerView::PeerViewAnimation.
class PeerViewAnimation : public QObject
{
    Q_OBJECT

public:
    PeerViewAnimation(PeerView *seat, QGraphicsOpacityEffect *effect);

    void startFallAni(const QRect &target);
    void startMoveAni(const QRect &target);
    void startRaiseAni();
    void setRaiseEndRect(const QRect &rect);
    // Stops a running fall, raise or move; a stopped one reports nothing.
    void stopAll();
    // Whether a fall, raise or move runs.
    bool aniStarted() const { return m_started; }

    void startAppearedAni();
    void startHideAni();

signals:
    void fallAniFinished();
    void raiseAniFinished();
    void moveAniFinished();
    void appearedAniFinished();
    void hideAniFinished();

private slots:
    void onHidingOpacityAniFinished();

private:
    QPropertyAnimation *geometryAnimation(QPropertyAnimation *&animation,
                                          void (PeerViewAnimation::*done)());
    QPropertyAnimation *
    opacityAnimation(QPropertyAnimation *&animation, qreal from, qreal to, int ms);
    void startGeometry(QPropertyAnimation *animation, const QRect &target);
    void disableEffect();

    PeerView *m_seat;
    QGraphicsOpacityEffect *m_effect;
    bool m_started = false;
    QRect m_raiseEnd;
    QPropertyAnimation *m_fall = nullptr;
    QPropertyAnimation *m_raise = nullptr;
    QPropertyAnimation *m_move = nullptr;
    QPropertyAnimation *m_appear = nullptr;
    QPropertyAnimation *m_hidingOpacity = nullptr;
    QPropertyAnimation *m_hidingWidth = nullptr;
    QPropertyAnimation *m_hidingHeight = nullptr;
};

} // namespace LS
