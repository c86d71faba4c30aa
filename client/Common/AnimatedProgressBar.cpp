/*
 * Glides the bar to a new value by animating its inherited value property.
 */
#include "AnimatedProgressBar.h"

#include <QPropertyAnimation>

namespace LS {
namespace {

const int kAnimationMs = 300;

} // namespace

AnimatedProgressBar::AnimatedProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    // The property writes through QProgressBar's own setter, so the animation's steps do not
    // re-enter setValue below.
    m_valueAni = new QPropertyAnimation(this, "value", this);
    m_valueAni->setDuration(kAnimationMs);
}

void AnimatedProgressBar::setValue(int value)
{
    m_valueAni->setStartValue(QProgressBar::value());
    m_valueAni->setEndValue(value);
    if (m_valueAni->state() != QAbstractAnimation::Running)
        m_valueAni->start();
}

} // namespace LS
