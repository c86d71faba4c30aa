#include "ScheduleViewV2.h"

#include "Base/Locale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace LS {

ScheduleViewV2::ScheduleViewV2(ViewType type, QWidget *parent) : QFrame(parent), m_type(type)
{
    setObjectName(QStringLiteral("ScheduleView"));

    auto *titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("ScheduleViewTitleBar"));
    titleBar->setFixedHeight(46);
    m_title = new QLabel(
        Locale::GetInstance()->GetStringFromID(
            type == Future ? QStringLiteral("IDS_MY_COURSE") : QStringLiteral("IDS_HISTORY_CLASS")),
        titleBar);
    m_title->setObjectName(type == Future ? QStringLiteral("ScheduleViewFutureTitle")
                                          : QStringLiteral("ScheduleViewHistoryTitle"));
    m_title->setFixedSize(80, 28);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    titleLayout->addSpacing(30);
    titleLayout->addWidget(m_title);
    titleLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addStretch();
}

void ScheduleViewV2::Refresh()
{
    m_needsRefresh = false;
    ++m_refreshCount;
}

void ScheduleViewV2::jumpTo() {}

} // namespace LS
