/*
 * Creates all four pages up front, keeps them in a map keyed by navigation type and shows one at a
 * time in a stack. A switch looks the page up by key, starts or stops device detection to match,
 * restyles the title bar and only then brings the page to the front. The schedule manager holds
 * both schedule views and is told which one is current.
 */
#include "ContentWidget.h"

#include "MainWindow/FileSystem/FileSystemWidget.h"
#include "MainWindow/NavType.h"
#include "MainWindow/Schedule/ScheduleViewManager.h"
#include "MainWindow/Schedule/ScheduleViewV2.h"

#include "ClassroomWindow/DeviceDetect/DeviceDetectView.h"
#include "Common/CommonTitleBar.h"

#include "Base/ServerConfig.h"

#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace LS {

ContentWidget::ContentWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ContentWidget"));

    auto *future = new ScheduleViewV2(ScheduleViewV2::Future, this);
    auto *history = new ScheduleViewV2(ScheduleViewV2::History, this);
    auto *drive = new FileSystemWidget(this);
    drive->setTitle();
    auto *devices = new DeviceDetectView(this);
    m_pages.insert(NavFutureSchedule, future);
    m_pages.insert(NavHistorySchedule, history);
    m_pages.insert(NavCloudDisk, drive);
    m_pages.insert(NavDeviceDetect, devices);

    m_titleBar = new CommonTitleBar(this);
    m_titleBar->setFixedHeight(36);
    m_titleBar->setObjectName(QStringLiteral("ContentWidgetTitle"));
    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The map iterates in key order, not creation order, so stack indexes follow the NavType
    // values; pages are therefore selected by widget, never by index.
    for (QWidget *page : qAsConst(m_pages))
        m_stack->addWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_stack);

    m_stack->setCurrentWidget(future);
    m_titleBar->SetTitle(getContentTitle(QString()));

    connect(devices, &DeviceDetectView::deviceDetectedFlagChanged, this,
            &ContentWidget::deviceDetectedFlagChanged);

    m_scheduleViewManager = new ScheduleViewManager(this);
    m_scheduleViewManager->setFutureView(future);
    m_scheduleViewManager->setHistoryView(history);
    m_scheduleViewManager->setCurrentView(future);
    history->Refresh();
}

QWidget *ContentWidget::currentPage() const
{
    return m_stack->currentWidget();
}

// Production returns the text unchanged, while other environments append their name in capitals.
// The calls in this class pass an empty text, so the bar shows just the environment name, such as
// "TEST" for "test", or nothing in production.
QString ContentWidget::getContentTitle(const QString &text) const
{
    const ServerConfig *config = ServerConfig::GetInstance();
    if (config->GetEnv() == ServerConfig::PD)
        return text;
    return text + config->GetEnvStr().toUpper();
}

void ContentWidget::setTitleObjectName(const QString &name)
{
    m_titleBar->setObjectName(name);
    // Style sheet rules that select by object name are not applied again on a rename, so the bar
    // is unpolished and polished to pick up the new look.
    m_titleBar->style()->unpolish(m_titleBar);
    m_titleBar->style()->polish(m_titleBar);
}

void ContentWidget::transTo(int type)
{
    QWidget *target = m_pages.value(type);
    // A type without a page gives null, and the current page, title and detection state stay as
    // they were.
    if (!target)
        return;
    m_titleBar->SetTitle(getContentTitle(QString()));
    // The cast relies on the constructor having stored a DeviceDetectView under this key.
    auto *devices = static_cast<DeviceDetectView *>(m_pages.value(NavDeviceDetect));
    switch (type) {
    case NavFutureSchedule:
    case NavHistorySchedule:
        m_scheduleViewManager->setCurrentView(target);
        devices->Stop();
        setTitleObjectName(QStringLiteral("ContentWidgetTitle"));
        break;
    case NavCloudDisk:
        devices->Stop();
        setTitleObjectName(QStringLiteral("ContentWidgetTitleV2"));
        break;
    case NavDeviceDetect:
        devices->Refresh();
        setTitleObjectName(QStringLiteral("ContentWidgetTitle"));
        break;
    }
    m_stack->setCurrentWidget(target);
}

void ContentWidget::forwardToSchedule()
{
    // Acts on the upcoming schedule page directly, whichever page is in front; this method itself
    // does not call transTo().
    static_cast<ScheduleViewV2 *>(m_pages.value(NavFutureSchedule))->jumpTo();
}

} // namespace LS
