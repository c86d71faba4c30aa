/*
 * Plays the fade-in or the fade-and-fold of one entry with a single animation group that is reused
 * for both. The direction is stored first and start() acts on it later; each start goes through
 * rearm(), which resets the entry's height limits and decides which of the two finished signals
 * the group's end will raise.
 */
#include "HandupItemAnimations.h"

#include "ClassroomWindow/Canvas/HandupView/HandupItem.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace LS {

namespace {

constexpr int kDurationMs = 200;

} // namespace

HandupItemAnimations::HandupItemAnimations(HandupItem *item)
    : QObject(item)
    , m_item(item)
    , m_group(new QParallelAnimationGroup(this))
    , m_heightAnimation(new QPropertyAnimation(item, "maximumHeight"))
    , m_fadeAnimation(new QPropertyAnimation(item->opacityEffect(), "opacity"))
{
    m_heightAnimation->setDuration(kDurationMs);
    m_fadeAnimation->setDuration(kDurationMs);
    m_group->addAnimation(m_heightAnimation);
    m_group->addAnimation(m_fadeAnimation);
}

void HandupItemAnimations::start()
{
    if (m_direction == Hide)
        startHideAnimation();
    else if (m_direction == Show)
        startShowAnimation();
}

void HandupItemAnimations::rearm(void (HandupItemAnimations::*signal)())
{
    if (m_group->state() == QAbstractAnimation::Running)
        m_group->stop();
    // Without this the earlier direction's connection would stay, and the end of hiding would also
    // report a finished show, which starts the entry's display timer again.
    disconnect(m_group, &QAbstractAnimation::finished, this, nullptr);
    connect(m_group, &QAbstractAnimation::finished, this, signal);
    m_item->setMaximumHeight(HandupItem::itemSize().height());
    m_item->setMinimumHeight(0);
}

void HandupItemAnimations::startShowAnimation()
{
    qInfo() << "startShowAnimation";
    rearm(&HandupItemAnimations::showAnimationFinished);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    // Appearing is a fade only; the entry takes its full height at once.
    if (m_group->indexOfAnimation(m_heightAnimation) >= 0) {
        m_group->removeAnimation(m_heightAnimation);
        m_heightAnimation->setParent(this); // the group gave up its ownership
    }
    // KeepWhenStopped, because the same group is needed again for hiding.
    m_group->start(QAbstractAnimation::KeepWhenStopped);
}

// Both animations run for 200 ms side by side: after 100 ms the height limit is 16 of 32 and the
// opacity 0.5.
void HandupItemAnimations::startHideAnimation()
{
    qInfo() << "startHideAnimation";
    rearm(&HandupItemAnimations::hideAnimationFinished);
    const int height = HandupItem::itemSize().height();
    m_heightAnimation->setStartValue(height);
    m_heightAnimation->setEndValue(0);
    m_fadeAnimation->setStartValue(1.0);
    m_fadeAnimation->setEndValue(0.0);
    // A show before this took the height animation out of the group; adding it back also hands its
    // ownership to the group again.
    if (m_group->indexOfAnimation(m_heightAnimation) < 0)
        m_group->addAnimation(m_heightAnimation);
    m_group->start(QAbstractAnimation::KeepWhenStopped);
}

} // namespace LS
