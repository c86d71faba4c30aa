/*
 * Builds a small popup with two stacked buttons and passes their clicks on as signals, leaving it
 * to the receiver to change the setting. A tick floats over the buttons outside the layout. Its
 * place is worked out from the stored configuration at each show, so a setting changed while the
 * popup is open moves the tick only at the next one.
 */
#include "ChangeModeWidget.h"

#include "GlobalConfig.h"

#include "Base/Locale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
namespace {

QPushButton *makeButton(const char *textId, QWidget *parent)
{
    auto *button =
        new QPushButton(Locale::GetInstance()->GetStringFromID(QLatin1String(textId)), parent);
    button->setObjectName(QStringLiteral("ChangeModeWidget_btn"));
    button->setFixedSize(70, 20);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ChangeModeWidget::ChangeModeWidget(MenuType type, QWidget *parent) : QFrame(parent), m_type(type)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setObjectName(QStringLiteral("ChangeModeWidget"));
    setFixedSize(80, 60);

    m_openBtn = makeButton("IDS_OPEN", this);
    m_closeBtn = makeButton("IDS_CLOSE_V2", this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(m_openBtn);
    layout->addWidget(m_closeBtn);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("ChangeModeWidget_icon"));
    m_icon->setFixedSize(12, 10);

    connect(m_openBtn, &QPushButton::clicked, this, &ChangeModeWidget::openBtnClicked);
    connect(m_closeBtn, &QPushButton::clicked, this, &ChangeModeWidget::closeBtnClicked);
}

bool ChangeModeWidget::modeEnabled() const
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    // Any type other than AutoGLMenu reads the DPI setting, so a third menu type needs its own
    // branch here.
    return m_type == AutoGLMenu ? config->IsAutoGLEnabled() : config->IsHighDpiScalingEnabled();
}

void ChangeModeWidget::showEvent(QShowEvent *event)
{
    // In the 60-pixel frame, y 14 puts the 10-pixel tick in the upper half, beside the open
    // button, and y 34 in the lower half, beside the close button.
    m_icon->move(53, modeEnabled() ? 14 : 34);
    m_icon->raise();
    QFrame::showEvent(event);
}

} // namespace LS
