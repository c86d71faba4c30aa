/*
 * Slides a tab open or shut by animating its minimum width. One width animation serves both
 * directions and is moved into the show or hide group before each run. prepare() hides the tab's
 * contents and frees its width, and finish() fixes the width reached and brings the contents back.
 */
#include "ClassroomWindow/MainTabAnimation.h"

#include "ClassroomWindow/MainTabView.h"
#include "ClassroomWindow/MainTabbarView.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>

namespace LS {

namespace {

const int kAnimationMs = 250;
const int kCollapsedWidth = 30;

MainTabbarView *tabbarOf(MainTabView *tab)
{
    // Null when the tab's parent is not a tab bar; the close button is then left alone.
    return qobject_cast<MainTabbarView *>(tab->parentWidget());
}

} // namespace

MainTabAnimation::MainTabAnimation(MainTabView *tab)
    : QObject(tab)
    , m_showGroup(new QSequentialAnimationGroup(this))
    , m_hideGroup(new QSequentialAnimationGroup(this))
    , m_widthAnimation(new QPropertyAnimation(tab, "minimumWidth", this))
    , m_tab(tab)
{
    m_widthAnimation->setDuration(kAnimationMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_showGroup, &QAbstractAnimation::finished, this, [this] {
        finish();
        emit showAniFinished();
    });
    // finished() comes only from a run that reaches its end, not from stop(), so an interrupted
    // hide does not hide the tab. The signal goes out once the tab has settled.
    connect(m_hideGroup, &QAbstractAnimation::finished, this, [this] {
        finish();
        m_tab->hide();
        emit hideAniFinished();
    });
}

void MainTabAnimation::startShowAni()
{
    stopAll();
    prepare();
    useIn(m_showGroup);
    m_widthAnimation->setStartValue(kCollapsedWidth);
    // prepare() has just set the maximum to the tab's current size, so the width on entry is the
    // one it opens to.
    m_widthAnimation->setEndValue(m_tab->maximumWidth());
    m_showGroup->start();
}

void MainTabAnimation::startHideAni()
{
    stopAll();
    prepare();
    useIn(m_hideGroup);
    m_widthAnimation->setStartValue(m_tab->maximumWidth());
    m_widthAnimation->setEndValue(kCollapsedWidth);
    m_hideGroup->start();
}

void MainTabAnimation::stopAll()
{
    m_showGroup->stop();
    m_hideGroup->stop();
}

void MainTabAnimation::useIn(QSequentialAnimationGroup *group)
{
    if (m_widthAnimation->group() == group)
        return;
    // An animation belongs to one group at a time, so it is taken out of the old one first.
    if (QAnimationGroup *old = m_widthAnimation->group())
        old->takeAnimation(old->indexOfAnimation(m_widthAnimation));
    group->addAnimation(m_widthAnimation);
}

void MainTabAnimation::prepare()
{
    m_tab->setGraphicsEffect(MainTabView::createShadow(m_tab));
    // With its contents hidden the tab's preferred width drops below the animated
    // minimum, so the layout gives it exactly the animated width.
    m_tab->setMaximumSize(m_tab->size());
    // Lifts a width fixed by an earlier finish() while holding the height.
    m_tab->setMinimumSize(0, m_tab->height());
    m_tab->button()->hide();
    if (QPushButton *close = m_tab->closeButton()) {
        if (tabbarOf(m_tab))
            close->hide();
    }
}

void MainTabAnimation::finish()
{
    // The minimum now holds the animation's end value: the full width after showing, 30 after
    // hiding.
    m_tab->setFixedWidth(m_tab->minimumWidth());
    m_tab->button()->show();
    if (QPushButton *close = m_tab->closeButton()) {
        if (MainTabbarView *bar = tabbarOf(m_tab))
            close->setVisible(bar->operable());
    }
}

} // namespace LS
