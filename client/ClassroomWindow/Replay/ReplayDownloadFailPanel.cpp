/*
 * Stacks an icon, two tips and a reload button in the middle of the frame. The panel keeps no
 * state and neither starts a download nor hides itself: a click is passed on as signal_reload, and
 * the rest is up to the receiver.
 */
#include "ReplayDownloadFailPanel.h"

#include "Base/LocaleText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
ReplayDownloadFailPanel::ReplayDownloadFailPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ReplayDownloadFailPanel"));
    setAttribute(Qt::WA_StyledBackground);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ReplayDownloadFailPanelIcon"));
    icon->setFixedSize(96, 96);
    auto *tip1 = new QLabel(text("IDS_LOADING_FAILED"), this);
    tip1->setObjectName(QStringLiteral("ReplayDownloadFailPanelTip1"));
    auto *tip2 = new QLabel(text("IDS_CHECK_NETWORK_TIP"), this);
    tip2->setObjectName(QStringLiteral("ReplayDownloadFailPanelTip2"));
    auto *reload = new QPushButton(text("IDS_RELOAD"), this);
    reload->setObjectName(QStringLiteral("CommonBtn1"));
    reload->setFixedSize(98, 36);
    reload->setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the block
    // centred vertically at any panel size.
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(32);
    layout->addWidget(tip1, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(tip2, 0, Qt::AlignHCenter);
    layout->addSpacing(52);
    layout->addWidget(reload, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Signal to signal: the checked flag that clicked carries is dropped.
    connect(reload, &QPushButton::clicked, this, &ReplayDownloadFailPanel::signal_reload);
}

} // namespace LS
