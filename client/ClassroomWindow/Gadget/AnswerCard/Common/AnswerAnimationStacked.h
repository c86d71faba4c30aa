#pragma once

#include <QPointer>
#include <QStackedWidget>

class QParallelAnimationGroup;
class QPropertyAnimation;

namespace LS {

// A page stack that slides the new page in and the old one out.
class AnswerAnimationStacked : public QStackedWidget
{
    Q_OBJECT
public:
    enum AnimationState { Idle = 0, MovingRight = 1, MovingLeft = 2 };

    explicit AnswerAnimationStacked(QWidget *parent = nullptr);

    // The index switches at once; the slide follows. A higher index comes in from the
    // right, a lower one from the left.
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget *widget);
    void setCurrentIndexWithoutAni(int index);
    void removeWidget(QWidget *widget);

    AnimationState animationState() const { return m_state; }

    static constexpr int kSlideMs = 250;

private:
    void stopSlide();
    void hideOutgoing();

    AnimationState m_state = Idle;
    QParallelAnimationGroup *m_group = nullptr;
    QPropertyAnimation *m_incomingAni = nullptr;
    QPropertyAnimation *m_outgoingAni = nullptr;
    QPointer<QWidget> m_outgoing;
};

} // namespace LS
