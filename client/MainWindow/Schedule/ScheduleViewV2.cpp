#include "ScheduleViewV2.h"

#include "ClassroomWindow/ClassroomLauncher.h"
#include "Common/ToastWidget.h"
#include "SupervisionWindow/SupervisionWindow.h"
#include "UserConfig.h"

#include "Base/Locale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    const UserConfig *user = UserConfig::Get();
    if (type == Future && user && user->GetMonitorRole() != 0) {
        m_supervisionBtn = new QPushButton(titleBar);
        m_supervisionBtn->setObjectName(QStringLiteral("ScheduleView_supervision"));
        m_supervisionBtn->setFixedSize(30, 30);
        m_supervisionBtn->setCursor(Qt::PointingHandCursor);
        m_supervisionBtn->setToolTip(
            Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_COURSE_SUPERVISION")));
        connect(m_supervisionBtn, &QPushButton::clicked, this,
                &ScheduleViewV2::onSupervisionBtnClicked);
        titleLayout->addWidget(m_supervisionBtn);
        titleLayout->addSpacing(23);
    }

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

void ScheduleViewV2::onSupervisionBtnClicked()
{
    if (ClassroomLauncher::currentClassroomIsOwn()) {
        ToastWidget::Display(
            this, Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_LEAVE_CLASS_TIP")),
            3000);
        return;
    }
    SupervisionWindow::showSupervisionWindow();
}

} // namespace LS
