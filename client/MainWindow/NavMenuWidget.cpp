/*
 * Builds the options pop-up as a column of push buttons inside a fixed-size inner frame and turns
 * their clicks into the widget's own signals. Either layout function first calls
 * resetInternalFrame, then addEntry for each row, and connects the new buttons last. In the larger
 * layout two entries open side menus, which are created on the first press and shown or hidden
 * from eventFilter. A choice made in a side menu comes back as one of four signals and closes the
 * pop-up.
 */
#include "NavMenuWidget.h"

#include "Base/Locale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

// Starts with the three-entry layout, so both display-mode button pointers stay null until
// initWinUI is called.
NavMenuWidget::NavMenuWidget(QWidget *parent) : QFrame(parent)
{
    initMacUI();
}

// The side menus have no parent, so Qt's child cleanup does not reach them. Deleting a null
// pointer is harmless if one was never opened.
NavMenuWidget::~NavMenuWidget()
{
    delete m_autoGLMenu;
    delete m_highDPIMenu;
}

// Either layout replaces whatever the menu showed before.
QFrame *NavMenuWidget::resetInternalFrame(QSize size)
{
    // The old layout has to go first: a QWidget does not accept a new layout while one is still
    // installed.
    delete layout();
    delete m_internal;
    // The buttons died with the inner frame. Entries the next layout does not create stay null,
    // and modeMenuFor relies on that.
    m_clearCacheBtn = m_logoutBtn = m_aboutBtn = nullptr;
    m_compatibleModeBtn = m_dpiScalingBtn = nullptr;

    m_internal = new QFrame(this);
    m_internal->setObjectName(QStringLiteral("NavMenuWidget_internal"));
    m_internal->setFixedSize(size);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_internal, 0, Qt::AlignCenter);

    auto *inner = new QVBoxLayout(m_internal);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    // Together with the stretch each layout function adds after its entries, this centres the
    // rows: 3 x 30 leaves 12 pixels above and below in a height of 114, and 5 x 30 does the same
    // in 174.
    inner->addStretch();
    return m_internal;
}

QPushButton *NavMenuWidget::addEntry(const char *textId, bool pointingHand)
{
    auto *button =
        new QPushButton(Locale::GetInstance()->GetStringFromID(QLatin1String(textId)), m_internal);
    button->setObjectName(QStringLiteral("NavMenuWidget_btn"));
    button->setFixedSize(96, 30);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    if (pointingHand)
        button->setCursor(Qt::PointingHandCursor);
    // The cast holds because resetInternalFrame has installed a QVBoxLayout, so that call must
    // come before the first entry.
    static_cast<QVBoxLayout *>(m_internal->layout())->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

void NavMenuWidget::initMacUI()
{
    setAttribute(Qt::WA_TranslucentBackground);
    resetInternalFrame(QSize(110, 114));
    m_clearCacheBtn = addEntry("IDS_CLEAR_CACHE", true);
    m_logoutBtn = addEntry("IDS_QUIT_ACCOUNT", true);
    m_aboutBtn = addEntry("IDS_ABOUT_US", true);
    static_cast<QVBoxLayout *>(m_internal->layout())->addStretch();

    connect(m_clearCacheBtn, &QPushButton::clicked, this, &NavMenuWidget::clearCacheClicked);
    connect(m_logoutBtn, &QPushButton::clicked, this, &NavMenuWidget::logoutClicked);
    connect(m_aboutBtn, &QPushButton::clicked, this, &NavMenuWidget::aboutClicked);
}

void NavMenuWidget::initWinUI()
{
    setAttribute(Qt::WA_TranslucentBackground);
    resetInternalFrame(QSize(106, 174));
    m_dpiScalingBtn = addEntry("IDS_SYSTEM_DPI_SCALING", false);
    m_compatibleModeBtn = addEntry("IDS_COMPATIBLE_MODE", false);
    m_clearCacheBtn = addEntry("IDS_CLEAR_CACHE", true);
    m_aboutBtn = addEntry("IDS_ABOUT_US", true);
    m_logoutBtn = addEntry("IDS_QUIT_ACCOUNT", true);
    static_cast<QVBoxLayout *>(m_internal->layout())->addStretch();

    // These two entries have no clicked connection; they act only through eventFilter, on press
    // and on leave.
    for (QPushButton *button : {m_dpiScalingBtn, m_compatibleModeBtn}) {
        button->setAttribute(Qt::WA_Hover);
        button->installEventFilter(this);
    }
    connect(m_clearCacheBtn, &QPushButton::clicked, this, &NavMenuWidget::clearCacheClicked);
    connect(m_logoutBtn, &QPushButton::clicked, this, &NavMenuWidget::logoutClicked);
    connect(m_aboutBtn, &QPushButton::clicked, this, &NavMenuWidget::aboutClicked);
}

// The state lives in the button alone, so rebuilding the layout brings a newly made button with
// its own default state.
void NavMenuWidget::setClearCacheBtnEnabled(bool enabled)
{
    if (m_clearCacheBtn)
        m_clearCacheBtn->setEnabled(enabled);
}

// Only looks a menu up: the result is null until the matching menu has been opened once.
ChangeModeWidget *NavMenuWidget::menuForType(ChangeModeWidget::MenuType type) const
{
    switch (type) {
    case ChangeModeWidget::AutoGLMenu:
        return m_autoGLMenu;
    case ChangeModeWidget::HighDPIMenu:
        return m_highDPIMenu;
    }
    return nullptr;
}

ChangeModeWidget *NavMenuWidget::createModeMenu(ChangeModeWidget::MenuType type, int yOffset)
{
    auto *menu = new ChangeModeWidget(type, nullptr);
    menu->setAttribute(Qt::WA_Hover);
    menu->installEventFilter(this);
    menu->move(x() + width(), y() + yOffset);
    const bool autoGL = type == ChangeModeWidget::AutoGLMenu;
    // The signal goes out before the pop-up closes, so a directly connected slot runs while it is
    // still open.
    connect(menu, &ChangeModeWidget::openBtnClicked, this, [this, autoGL] {
        if (autoGL)
            emit autoGLOpened();
        else
            emit highDPIOpened();
        close();
    });
    connect(menu, &ChangeModeWidget::closeBtnClicked, this, [this, autoGL] {
        if (autoGL)
            emit autoGLClosed();
        else
            emit highDPIClosed();
        close();
    });
    return menu;
}

ChangeModeWidget *NavMenuWidget::autoGLModeMenu()
{
    if (!m_autoGLMenu)
        m_autoGLMenu = createModeMenu(ChangeModeWidget::AutoGLMenu, 30);
    return m_autoGLMenu;
}

ChangeModeWidget *NavMenuWidget::highDPIModeMenu()
{
    if (!m_highDPIMenu)
        m_highDPIMenu = createModeMenu(ChangeModeWidget::HighDPIMenu, 3);
    return m_highDPIMenu;
}

ChangeModeWidget *NavMenuWidget::modeMenuFor(QObject *button) const
{
    // Without the null test, a null argument would match the unset button pointers of the smaller
    // layout.
    if (button && button == m_compatibleModeBtn)
        return m_autoGLMenu;
    if (button && button == m_dpiScalingBtn)
        return m_highDPIMenu;
    return nullptr;
}

bool NavMenuWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool leave = type == QEvent::Leave || type == QEvent::HoverLeave;
    if (watched == m_autoGLMenu || watched == m_highDPIMenu) {
        // Other events go on to the side menu as usual; a leave event hides it and is consumed
        // here.
        if (!leave)
            return false;
        static_cast<QWidget *>(watched)->hide();
        return true;
    }
    if (type == QEvent::MouseButtonPress) {
        ChangeModeWidget *menu = nullptr;
        if (watched == m_compatibleModeBtn)
            menu = autoGLModeMenu();
        else if (watched == m_dpiScalingBtn)
            menu = highDPIModeMenu();
        // The press is not consumed, so the button still gets it after its menu has been shown.
        if (menu && menu->isHidden())
            menu->show();
    } else if (leave) {
        if (ChangeModeWidget *menu = modeMenuFor(watched))
            menu->hide();
    }
    return QFrame::eventFilter(watched, event);
}

void NavMenuWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
}

} // namespace LS
