/*
 * Runs three kinds of motion on one seat: geometry moves, a fade in, and a removal made of a fade
 * followed by a shrink. Each animation object is built on first use, kept as a child of this
 * object and restarted later. The geometry moves share m_started, so a new one is refused while
 * another runs. The fades work through the opacity effect, which is switched on before a fade and
 * off again when the sequence ends.
 */
#include "PeerViewAnimation.h"

#include "PeerView.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace LS {

namespace {

constexpr int kGeometryMs = 200;
constexpr int kAppearMs = 500;
constexpr int kFadeMs = 200;
constexpr int kShrinkMs = 300;

} // namespace

PeerViewAnimation::PeerViewAnimation(PeerView *seat, QGraphicsOpacityEffect *effect)
    : QObject(seat), m_seat(seat), m_effect(effect)
{
}

// The reference is to a member pointer, so the object created here is stored for the next call.
// The finished connection is made only at creation; making it on each call would emit the signal
// once per earlier start.
QPropertyAnimation *PeerViewAnimation::geometryAnimation(QPropertyAnimation *&animation,
                                                         void (PeerViewAnimation::*done)())
{
    if (!animation) {
        animation = new QPropertyAnimation(m_seat, "geometry", this);
        animation->setDuration(kGeometryMs);
        connect(animation, &QPropertyAnimation::finished, this, [this, done] {
            // Cleared before the signal goes out, so a directly connected slot can start the next
            // motion at once.
            m_started = false;
            emit(this->*done)();
        });
    }
    return animation;
}

void PeerViewAnimation::startGeometry(QPropertyAnimation *animation, const QRect &target)
{
    m_started = true;
    // Read anew on each start, because the reused animation still holds the start of its previous
    // run.
    animation->setStartValue(m_seat->geometry());
    animation->setEndValue(target);
    animation->start();
}

void PeerViewAnimation::startFallAni(const QRect &target)
{
    // A request during another motion is dropped, not queued, and no finished signal follows for
    // it.
    if (m_started)
        return;
    startGeometry(geometryAnimation(m_fall, &PeerViewAnimation::fallAniFinished), target);
}

void PeerViewAnimation::startMoveAni(const QRect &target)
{
    if (m_started)
        return;
    startGeometry(geometryAnimation(m_move, &PeerViewAnimation::moveAniFinished), target);
}

void PeerViewAnimation::startRaiseAni()
{
    if (m_started)
        return;
    // The end is copied when the raise starts, so a later setRaiseEndRect() affects the next raise
    // only.
    startGeometry(geometryAnimation(m_raise, &PeerViewAnimation::raiseAniFinished), m_raiseEnd);
}

void PeerViewAnimation::setRaiseEndRect(const QRect &rect)
{
    m_raiseEnd = rect;
}

void PeerViewAnimation::stopAll()
{
    // Without this reset later starts would be refused for good. Fades and shrinks are left
    // running.
    m_started = false;
    // stop() emits no finished(), so a stopped motion reports nothing.
    for (QPropertyAnimation *animation : {m_fall, m_raise, m_move}) {
        if (animation && animation->state() == QAbstractAnimation::Running)
            animation->stop();
    }
}

QPropertyAnimation *
PeerViewAnimation::opacityAnimation(QPropertyAnimation *&animation, qreal from, qreal to, int ms)
{
    if (!animation) {
        animation = new QPropertyAnimation(m_effect, "opacity", this);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setDuration(ms);
    }
    return animation;
}

void PeerViewAnimation::disableEffect()
{
    m_effect->setEnabled(false);
}

void PeerViewAnimation::startAppearedAni()
{
    if (!m_appear) {
        opacityAnimation(m_appear, 0.0, 1.0, kAppearMs);
        connect(m_appear, &QPropertyAnimation::finished, this, [this] {
            disableEffect();
            emit appearedAniFinished();
        });
    }
    m_effect->setEnabled(true);
    m_appear->start();
}

void PeerViewAnimation::startHideAni()
{
    if (!m_hidingOpacity) {
        opacityAnimation(m_hidingOpacity, 0.99, 0.0, kFadeMs);
        connect(m_hidingOpacity, &QPropertyAnimation::finished, this,
                &PeerViewAnimation::onHidingOpacityAniFinished);
    }
    m_effect->setEnabled(true);
    m_hidingOpacity->start();
}

void PeerViewAnimation::onHidingOpacityAniFinished()
{
    // The fade is done; direction 0 now collapses the width, any other direction the height.
    const bool horizontal = m_seat->direction() == 0;
    QPropertyAnimation *&shrink = horizontal ? m_hidingWidth : m_hidingHeight;
    if (!shrink) {
        if (horizontal) {
            // Pins the height and leaves the width free to shrink. A seat of 160x120 gets maximum
            // 160x120 and minimum 0x120, then its minimum width runs from 160 to 0.
            m_seat->setMaximumSize(m_seat->size());
            m_seat->setMinimumSize(0, m_seat->height());
        } else {
            m_seat->setMinimumHeight(0);
        }
        shrink =
            new QPropertyAnimation(m_seat, horizontal ? "minimumWidth" : "minimumHeight", this);
        shrink->setStartValue(horizontal ? m_seat->maximumWidth() : m_seat->maximumHeight());
        shrink->setEndValue(0);
        shrink->setDuration(kShrinkMs);
        connect(shrink, &QPropertyAnimation::finished, this, [this] {
            disableEffect();
            emit hideAniFinished();
        });
    }
    shrink->start();
}

} // namespace LS
