#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

namespace LS {

class HandupItem;
class HandupView;

// Plays the hand-up entries' animations one at a time, in the order they were asked
// for. While the pointer rests on the list (hide-locked) fading out is held back and
// only entries waiting to appear are played.
class HandupItemAnimationsSequence : public QObject
{
    Q_OBJECT

public:
    explicit HandupItemAnimationsSequence(HandupView *view);

    void enqueue(HandupItem *item);
    bool isShouldDirectPlay(const HandupItem *item) const;
    void playNext();
    void playNextShowAnimation();
    void removeItem(HandupItem *item);
    void lockAllHideAnimation() { m_hideLocked = true; }
    void clear();

private slots:
    void onItemPlayFinished(LS::HandupItem *item);
    void onItemObjectDestroyed(QObject *object);

private:
    QList<HandupItem *> m_queue;
    QSet<HandupItem *> m_queued;
    // Every entry the sequence watches, under its QObject address, so that its end can
    // be matched once only the QObject is left of it.
    QHash<QObject *, HandupItem *> m_objects;
    bool m_hideLocked = false;
};

} // namespace LS
