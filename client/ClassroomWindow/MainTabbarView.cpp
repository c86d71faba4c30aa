/*
 * Keeps the courseware tabs in a hash by id and in a layout by order of insertion, and fades the
 * whole bar when it is left alone. A click on a cross does not remove the tab: the owner hears
 * tabClosed() and calls removeTab(), and the view stays in m_tabs until its shrinking ends and
 * removeTabView() drops it. The bar's width is worked out from m_tabs, so a change of the hash has
 * to be followed by updateWidthAndAddButton(). A single-shot timer starts the fade, and a graphics
 * effect on the bar marks it as faded or fading.
 */
#include "ClassroomWindow/MainTabbarView.h"

#include "Base/DebugUtility.h"
#include "ClassroomWindow/MainTabView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace LS {

namespace {

const int kMaxTabs = 10;
const int kTabSpacing = 10;
const int kFadeDelayMs = 1000;
const int kFadeMs = 150;
const double kFadedOpacity = 0.3;
const double kFadeStartOpacity = 0.99;

} // namespace

MainTabbarView::MainTabbarView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TabbarView"));
    setFixedHeight(35);

    m_addButton = new QPushButton(this);
    m_addButton->hide();
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_addButton->setFixedSize(26, 26);
    m_addButton->setObjectName(QStringLiteral("TabbarAddButton"));
    m_addButton->installEventFilter(this);
    m_addButton->setGraphicsEffect(MainTabView::createShadow(m_addButton));
    connect(m_addButton, &QPushButton::clicked, this, &MainTabbarView::added);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabArea = new QHBoxLayout;
    m_tabArea->setSpacing(kTabSpacing);
    m_tabArea->setContentsMargins(6, 0, 0, 0);
    layout->addLayout(m_tabArea);
    layout->addSpacing(10);
    layout->addWidget(m_addButton, 0, Qt::AlignVCenter);
    layout->addStretch();

    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setInterval(kFadeDelayMs);
    m_fadeTimer->setSingleShot(true);
    connect(m_fadeTimer, &QTimer::timeout, this, [this] { setOpacity(kFadedOpacity); });
}

void MainTabbarView::insertTab(short id, const QString &title, unsigned int flags)
{
    if (MainTabView *present = m_tabs.value(id)) {
        if (!m_closingIds.contains(id)) {
            qLogAssert(false, QStringLiteral("MainTabbarView::insertTab already contains id"));
            return;
        }
        // A stopped animation sends no end signal, so this view is not removed a second time when
        // its shrinking would have ended.
        present->stopAnimation();
        removeTabView(id, present);
    }

    const bool mainBoard = flags & 0x1;
    const bool mainCourseware = flags & 0x2;
    auto *tab = new MainTabView(mainBoard ? MainTabView::Small : MainTabView::Normal, this);
    tab->setText(title);
    if (!mainBoard && !mainCourseware)
        tab->setClosable(true);
    tab->setOperable(m_operable);
    tab->button()->installEventFilter(this);
    connect(tab, &MainTabView::closed, this, [this, id] { emit tabClosed(id); });
    connect(tab, &MainTabView::clicked, this, [this, id] {
        setCurrentTab(id);
        emit tabClicked(id);
    });
    connect(tab, &MainTabView::hideAnimationFinished, this,
            [this, id, tab] { removeTabView(id, tab); });

    m_tabs.insert(id, tab);
    m_tabArea->addWidget(tab);
    tab->startShowAnimation();
    updateWidthAndAddButton();
}

void MainTabbarView::removeTab(short id)
{
    MainTabView *tab = m_tabs.value(id);
    if (!tab)
        return;
    tab->startCloseAnimation();
    m_closingIds.append(id);
}

// Only the given view leaves: a newer tab may hold the id by the time an older one
// finishes shrinking.
void MainTabbarView::removeTabView(short id, MainTabView *tab)
{
    if (m_tabs.value(id) == tab)
        m_tabs.remove(id);
    m_tabArea->removeWidget(tab);
    tab->hide();
    // Deleted later because this can run inside a signal of the tab itself.
    tab->deleteLater();
    updateWidthAndAddButton();
}

// Deletes the views at once and without shrinking, so it must not be reached from a signal of one
// of these tabs. tabClosed() is not sent.
void MainTabbarView::removeAllTabs()
{
    m_currentTab = 0;
    for (MainTabView *tab : qAsConst(m_tabs)) {
        tab->stopAnimation();
        m_tabArea->removeWidget(tab);
        delete tab;
    }
    m_tabs.clear();
    updateWidthAndAddButton();
}

// Takes the same way as a click on the cross: tabClosed() goes out and the owner decides. It also
// works for tabs without a cross.
void MainTabbarView::closeTab(short id)
{
    if (MainTabView *tab = m_tabs.value(id))
        emit tab->closed();
}

void MainTabbarView::setCurrentTab(short id)
{
    if (id == m_currentTab)
        return;
    if (MainTabView *current = m_tabs.value(m_currentTab))
        current->setSelected(false);
    m_currentTab = id;
    if (MainTabView *next = m_tabs.value(id))
        next->setSelected(true);
}

void MainTabbarView::setOperable(bool operable)
{
    m_operable = operable;
    m_addButton->setVisible(operable && m_tabs.size() < kMaxTabs);
    for (MainTabView *tab : qAsConst(m_tabs))
        tab->setOperable(operable);
    setAttribute(Qt::WA_TransparentForMouseEvents, !operable);
}

bool MainTabbarView::isReachedTabMax() const
{
    return m_tabs.size() >= kMaxTabs;
}

// Stops only a fade still waiting for its timer; an effect already on the bar stays until the
// pointer enters or setOpacity(1.0) takes it off.
void MainTabbarView::lockOpacity()
{
    m_opacityLocked = true;
    m_fadeTimer->stop();
}

void MainTabbarView::unlockOpacity()
{
    m_opacityLocked = false;
    if (!graphicsEffect() && !m_fadeTimer->isActive())
        m_fadeTimer->start();
}

// Takes the effect off for 1.0. Other values install a new effect that replaces the old one, so
// the fade starts at 0.99 even if the bar was already faded.
void MainTabbarView::setOpacity(double value)
{
    if (qFuzzyCompare(value, 1.0)) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    // A child of the effect, so it ends with the effect when the bar is entered again.
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(kFadeMs);
    // Just below opaque: a fully opaque effect paints its source directly, which the
    // tabs' own shadow effects cannot draw into.
    fade->setStartValue(kFadeStartOpacity);
    fade->setEndValue(value);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainTabbarView::enterEvent(QEvent *event)
{
    setGraphicsEffect(nullptr);
    m_fadeTimer->stop();
    QFrame::enterEvent(event);
}

void MainTabbarView::leaveEvent(QEvent *event)
{
    startFadeTimer();
    QFrame::leaveEvent(event);
}

void MainTabbarView::showEvent(QShowEvent *event)
{
    startFadeTimer();
    QFrame::showEvent(event);
}

// A running timer is left alone, so repeated events do not push the fade further away.
void MainTabbarView::startFadeTimer()
{
    if (!m_opacityLocked && !m_fadeTimer->isActive())
        m_fadeTimer->start();
}

bool MainTabbarView::eventFilter(QObject *watched, QEvent *event)
{
    // Only reported, not consumed: the press still reaches the watched title or add button.
    if (event->type() == QEvent::MouseButtonPress)
        emit clicked();
    return QFrame::eventFilter(watched, event);
}

// Counts tabs at their full size even while they are growing or shrinking, so the bar does not
// follow the animation. One Small and one Normal tab give 38 + 70 + 152 = 260. With no tabs, or
// with ten, the add button is hidden.
void MainTabbarView::updateWidthAndAddButton()
{
    int width = 6 + 32;
    for (MainTabView *tab : qAsConst(m_tabs))
        width += tab->tabSize().width() + kTabSpacing;
    setFixedWidth(width);
    const int count = m_tabs.size();
    m_addButton->setVisible(m_operable && count >= 1 && count < kMaxTabs);
}

} // namespace LS
