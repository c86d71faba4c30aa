#pragma once

#include "CoursewareSourceInfo.h"

#include <QFrame>
#include <QList>
#include <QVector>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
QT_END_NAMESPACE

namespace LS {

class TabWidget;

// The row of extension-source tabs, centred, one checked at a time.
class CoursewareSourceTabBar : public QFrame
{
    Q_OBJECT
public:
    explicit CoursewareSourceTabBar(QWidget *parent = nullptr);

    const QList<TabWidget *> &tabs() const { return m_tabs; }

signals:
    void tabClicked(QString url);

public slots:
    // Builds one tab per source and shows the first.
    void updateTabs(QVector<LS::CoursewareSourceInfo> sources);

private slots:
    void onTabClicked(QAbstractButton *btn);

private:
    QHBoxLayout *m_layout = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<TabWidget *> m_tabs;
};

} // namespace LS
