/*
 * Offers a pop-up menu that reports each choice through a signal and carries out none of the
 * actions itself. One of two init functions fills it, and the later call replaces the earlier
 * entries.
 */
#pragma once

#include "MainWindow/ChangeModeWidget.h"

#include <QFrame>

class QPushButton;

namespace LS {

// The options pop-up of the navigation bar: clear the cache, log out, about.
// The extended layout adds two display-mode entries with on/off sub-menus.
class NavMenuWidget : public QFrame
{
    Q_OBJECT
public:
    explicit NavMenuWidget(QWidget *parent = nullptr);
    ~NavMenuWidget() override;

    // Each init function destroys the existing buttons, so pointers taken from the accessors must
    // be fetched again afterwards.
    void initMacUI();
    void initWinUI();
    void setClearCacheBtnEnabled(bool enabled);
    ChangeModeWidget *menuForType(ChangeModeWidget::MenuType type) const;
    // Creates the side menu on the first call and returns the same one later, unlike menuForType,
    // which may return null.
    ChangeModeWidget *autoGLModeMenu();
    ChangeModeWidget *highDPIModeMenu();

    QPushButton *clearCacheBtn() const { return m_clearCacheBtn; }
    QPushButton *logoutBtn() const { return m_logoutBtn; }
    QPushButton *aboutBtn() const { return m_aboutBtn; }
    // Null in the three-entry layout, as is dpiScalingBtn().
    QPushButton *compatibleModeBtn() const { return m_compatibleModeBtn; }
    QPushButton *dpiScalingBtn() const { return m_dpiScalingBtn; }

signals:
    void clearCacheClicked();
    void logoutClicked();
    void aboutClicked();
    void autoGLOpened();
    void autoGLClosed();
    void highDPIOpened();
    void highDPIClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QFrame *resetInternalFrame(QSize size);
    QPushButton *addEntry(const char *textId, bool pointingHand);
    ChangeModeWidget *createModeMenu(ChangeModeWidget::MenuType type, int yOffset);
    ChangeModeWidget *modeMenuFor(QObject *button) const;

    QFrame *m_internal = nullptr;
    QPushButton *m_clearCacheBtn = nullptr;
    QPushButton *m_logoutBtn = nullptr;
    QPushButton *m_aboutBtn = nullptr;
    QPushButton *m_compatibleModeBtn = nullptr;
    QPushButton *m_dpiScalingBtn = nullptr;
    // Both side menus are parentless windows owned by this widget and deleted in its destructor.
    ChangeModeWidget *m_autoGLMenu = nullptr;
    ChangeModeWidget *m_highDPIMenu = nullptr;
};

} // namespace LS
