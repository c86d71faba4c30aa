/*
 * Switches the page of a QStackedWidget at once and then slides the old and new pages across side
 * by side. Two position animations run in one group, and m_outgoing holds the page that must be
 * hidden afterwards. Each new switch first ends a slide still running, so at most two pages move
 * at a time.
 */
#include "AnswerAnimationStacked.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace LS {

AnswerAnimationStacked::AnswerAnimationStacked(QWidget *parent) : QStackedWidget(parent)
{
    m_group = new QParallelAnimationGroup(this);
    m_incomingAni = new QPropertyAnimation(this);
    m_incomingAni->setPropertyName("pos");
    m_incomingAni->setDuration(kSlideMs);
    m_outgoingAni = new QPropertyAnimation(this);
    m_outgoingAni->setPropertyName("pos");
    m_outgoingAni->setDuration(kSlideMs);
    m_group->addAnimation(m_incomingAni);
    m_group->addAnimation(m_outgoingAni);
    connect(m_outgoingAni, &QPropertyAnimation::finished, this,
            &AnswerAnimationStacked::hideOutgoing);
    connect(m_group, &QParallelAnimationGroup::finished, this, [this] { m_state = Idle; });
}

void AnswerAnimationStacked::setCurrentIndex(int index)
{
    if (index == currentIndex() || index < 0 || index >= count())
        return;
    // Settles a running slide first, so that the page read as previous next is back in its place.
    stopSlide();
    QWidget *previous = currentWidget();
    const bool toHigher = index > currentIndex();
    QStackedWidget::setCurrentIndex(index);
    QWidget *incoming = currentWidget();
    if (!previous || !incoming || !isVisible())
        return;

    // The page that was current slides out, whichever page comes in, so a jump over
    // several pages never flashes a page in between.
    const QRect area = contentsRect();
    // At a width of 400, going to a higher index moves the new page from x = 400 to 0 and the old
    // one from 0 to -400. A lower index turns the signs round.
    const QPoint shift(toHigher ? area.width() : -area.width(), 0);
    incoming->setGeometry(area);
    previous->setGeometry(area);
    // The base class hid this page when the index changed, so it must be shown again to be seen
    // sliding out.
    previous->show();
    m_outgoing = previous;
    m_incomingAni->setTargetObject(incoming);
    m_incomingAni->setStartValue(area.topLeft() + shift);
    m_incomingAni->setEndValue(area.topLeft());
    m_outgoingAni->setTargetObject(previous);
    m_outgoingAni->setStartValue(area.topLeft());
    m_outgoingAni->setEndValue(area.topLeft() - shift);
    // Puts the new page at its starting point before the first frame, so it does not appear in its
    // final place first.
    incoming->move(area.topLeft() + shift);
    m_state = toHigher ? MovingLeft : MovingRight;
    m_group->start();
}

void AnswerAnimationStacked::setCurrentWidget(QWidget *widget)
{
    const int index = indexOf(widget);
    if (index >= 0)
        setCurrentIndex(index);
}

void AnswerAnimationStacked::setCurrentIndexWithoutAni(int index)
{
    stopSlide();
    QStackedWidget::setCurrentIndex(index);
    if (QWidget *page = currentWidget())
        page->setGeometry(contentsRect());
}

void AnswerAnimationStacked::removeWidget(QWidget *widget)
{
    // Ends the slide before the page leaves the stack, or the animation would go on moving it.
    if (widget && widget == m_outgoing)
        stopSlide();
    QStackedWidget::removeWidget(widget);
}

void AnswerAnimationStacked::stopSlide()
{
    if (m_group->state() == QAbstractAnimation::Stopped)
        return;
    // stop() does not emit finished, so the clean-up tied to that signal has to be done here by
    // hand.
    m_group->stop();
    hideOutgoing();
    if (QWidget *page = currentWidget())
        page->setGeometry(contentsRect());
    m_state = Idle;
}

void AnswerAnimationStacked::hideOutgoing()
{
    if (m_outgoing && m_outgoing != currentWidget())
        m_outgoing->hide();
    m_outgoing.clear();
}

} // namespace LS
