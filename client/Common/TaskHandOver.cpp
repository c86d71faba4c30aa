#include "TaskHandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace LS {
namespace {

// Owns the task from the moment it is posted: the queue deletes the event on the task's own
// thread, after delivery or unread, and the task goes with it. Nothing touches the task after
// its event is deleted, so deleting it there is safe even just after its own event().
class HandOverEvent : public QEvent
{
public:
    HandOverEvent(QObject *task, std::function<void()> emitResult)
        : QEvent(type()), m_task(task), m_emitResult(std::move(emitResult))
    {
    }
    ~HandOverEvent() override { delete m_task; }

    static QEvent::Type type()
    {
        static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }

    void emitResult()
    {
        if (m_emitResult) {
            const std::function<void()> emitOnce = std::move(m_emitResult);
            m_emitResult = nullptr;
            emitOnce();
        }
    }

private:
    QObject *m_task;
    std::function<void()> m_emitResult;
};

} // namespace

void TaskHandOver::finish(QObject *task, std::function<void()> emitResult)
{
    if (task->thread() == QThread::currentThread()) {
        emitResult();
        return;
    }
    QCoreApplication::postEvent(task, new HandOverEvent(task, std::move(emitResult)));
}

bool TaskHandOver::deliver(QEvent *event)
{
    if (event->type() != HandOverEvent::type())
        return false;
    static_cast<HandOverEvent *>(event)->emitResult();
    return true;
}

} // namespace LS
