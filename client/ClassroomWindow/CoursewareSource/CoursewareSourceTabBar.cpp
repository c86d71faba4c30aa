/*
 * Rebuilds the row of tabs from a list of sources and reports the address of the chosen one.
 * updateTabs keeps the layout, the button group and m_tabs in step; a click runs from the group
 * through onTabClicked to tabClicked.
 */
#include "CoursewareSourceTabBar.h"

#include "TabWidget.h"

#include <QButtonGroup>
#include <QHBoxLayout>

namespace LS {

CoursewareSourceTabBar::CoursewareSourceTabBar(QWidget *parent)
    : QFrame(parent), m_layout(new QHBoxLayout(this)), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("CoursewareSourceTabBar"));
    setFixedSize(650, 36);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(60);
    m_group->setExclusive(true);
    connect(m_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CoursewareSourceTabBar::onTabClicked);
}

void CoursewareSourceTabBar::updateTabs(QVector<CoursewareSourceInfo> sources)
{
    // takeAt hands over the item, so it is deleted here. The tab itself goes later, as its own
    // click may still be running, and is hidden until then.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            m_group->removeButton(qobject_cast<QAbstractButton *>(widget));
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_tabs.clear();

    m_layout->addStretch();
    m_layout->addStretch();
    for (const CoursewareSourceInfo &source : qAsConst(sources)) {
        auto *tab = new TabWidget(source, this);
        // Inserting before the last stretch keeps the tabs centred and in source order.
        m_layout->insertWidget(m_layout->count() - 1, tab);
        m_group->addButton(tab);
        m_tabs.append(tab);
    }
    if (m_tabs.isEmpty())
        return;
    // Checking in code is no click, so the first page is asked for here.
    m_tabs.first()->setChecked(true);
    emit tabClicked(m_tabs.first()->url());
}

void CoursewareSourceTabBar::onTabClicked(QAbstractButton *btn)
{
    auto *tab = qobject_cast<TabWidget *>(btn);
    if (tab && tab->isChecked())
        emit tabClicked(tab->url());
}

} // namespace LS
