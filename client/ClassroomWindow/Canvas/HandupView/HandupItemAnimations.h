#pragma once

#include <QObject>

class QParallelAnimationGroup;
class QPropertyAnimation;

namespace LS {

class HandupItem;

// The two animations of one hand-up entry: a fade, and for hiding also a fold to
// height 0. The direction is chosen before the entry is queued and run when the
// list's sequence starts it.
class HandupItemAnimations : public QObject
{
    Q_OBJECT

public:
    enum Direction { Show = 0, Hide = 1 };

    explicit HandupItemAnimations(HandupItem *item);

    void start();
    void startShowAnimation();
    void startHideAnimation();
    void shouldStartShowAnimation() { m_direction = Show; }
    void shouldStartHideAnimation() { m_direction = Hide; }
    int state() const { return m_direction; }

signals:
    void showAnimationFinished();
    void hideAnimationFinished();

private:
    // Stops a running group and routes its next `finished` to `signal` only.
    void rearm(void (HandupItemAnimations::*signal)());

    HandupItem *m_item;
    QParallelAnimationGroup *m_group;
    QPropertyAnimation *m_heightAnimation;
    QPropertyAnimation *m_fadeAnimation;
    int m_direction = Show;
};

} // namespace LS
