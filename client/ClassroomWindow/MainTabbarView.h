#pragma once

#include <QFrame>
#include <QHash>
#include <QVector>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QPushButton;
class QTimer;
QT_END_NAMESPACE

namespace LS {

class MainTabView;

// The row of courseware tabs at the top of the canvas, keyed by courseware id, with
// the add button that opens the courseware source picker. The bar fades out a second
// after the pointer has left it. It only reports clicks; its owner acts on them.
class MainTabbarView : public QFrame
{
    Q_OBJECT

public:
    explicit MainTabbarView(QWidget *parent = nullptr);

    // flags: bit 0 the class's main whiteboard (a small tab), bit 1 the course's main
    // courseware; a tab with neither can be closed.
    void insertTab(short id, const QString &title, unsigned int flags);
    void removeTab(short id);
    void removeAllTabs();
    void closeTab(short id);
    void setCurrentTab(short id);
    short getCurrentTab() const { return m_currentTab; }
    void setOperable(bool operable);
    bool operable() const { return m_operable; }
    bool isReachedTabMax() const;
    void lockOpacity();
    void unlockOpacity();
    void setOpacity(double value);

signals:
    void added();
    void tabClosed(short id);
    void tabClicked(short id);
    void clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeTabView(short id, MainTabView *tab);
    void updateWidthAndAddButton();
    void startFadeTimer();

    short m_currentTab = 0;
    bool m_operable = true;
    QHBoxLayout *m_tabArea = nullptr;
    QPushButton *m_addButton = nullptr;
    QHash<short, MainTabView *> m_tabs;
    QTimer *m_fadeTimer = nullptr;
    bool m_opacityLocked = false;
    QVector<short> m_closingIds;
};

} // namespace LS
