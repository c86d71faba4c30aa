#pragma once

#include <QObject>

QT_BEGIN_NAMESPACE
class QPropertyAnimation;
class QSequentialAnimationGroup;
QT_END_NAMESPACE

namespace LS {

class MainTabView;

// Grows a courseware tab in and shrinks it out by animating its minimum width.
class MainTabAnimation : public QObject
{
    Q_OBJECT

public:
    explicit MainTabAnimation(MainTabView *tab);

    void startShowAni();
    void startHideAni();
    // A stopped animation leaves the tab as it is; its end steps do not run.
    void stopAll();

signals:
    void showAniFinished();
    void hideAniFinished();

private:
    void prepare();
    void finish();
    void useIn(QSequentialAnimationGroup *group);

    QSequentialAnimationGroup *m_showGroup = nullptr;
    QSequentialAnimationGroup *m_hideGroup = nullptr;
    QPropertyAnimation *m_widthAnimation = nullptr;
    MainTabView *m_tab = nullptr;
};

} // namespace LS
