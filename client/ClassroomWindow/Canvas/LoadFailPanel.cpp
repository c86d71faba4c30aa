/*
 * Stacks an icon, a message and a reload button in the middle of the panel and passes the button's
 * click on as signal_reload, leaving the reloading to whoever is connected.
 */
#include "LoadFailPanel.h"

#include "Base/Locale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

LoadFailPanel::LoadFailPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LoadFailPanel"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("LoadFailIcon"));
    icon->setFixedSize(230, 177);
    auto *tip =
        new QLabel(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_LOAD_FAILED")), this);
    // setTip finds the label by this object name, so both must change together; otherwise the
    // lookup returns null and is dereferenced.
    tip->setObjectName(QStringLiteral("LoadFailTip"));
    auto *reload =
        new QPushButton(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_RELOAD")), this);
    reload->setObjectName(QStringLiteral("CommonBtn1"));
    reload->setFixedSize(98, 36);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // This stretch and the one at the end share the spare height, which keeps the group vertically
    // centred.
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(tip, 0, Qt::AlignHCenter);
    layout->addSpacing(30);
    layout->addWidget(reload, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(reload, &QPushButton::clicked, this, &LoadFailPanel::signal_reload);
}

void LoadFailPanel::setTip(const QString &tip)
{
    findChild<QLabel *>(QStringLiteral("LoadFailTip"))->setText(tip);
}

} // namespace LS
