/*
 * Keeps the upcoming and the history view up to date after a course ends or a login resumes. The
 * view on display is refreshed at once, while the other is only marked and catches up when
 * setCurrentView() switches to it. Each handler does nothing while a view it needs is not set.
 */
#include "ScheduleViewManager.h"

#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/ScheduleViewV2.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include "Common/ToastWidget.h"

#include "Base/Locale.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace LS {

ScheduleViewManager::ScheduleViewManager(QObject *parent) : QObject(parent)
{
    connect(CourseDataHolder::getInstance(), &CourseDataHolder::courseOver, this,
            &ScheduleViewManager::onCourseOver);
    connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::loginResponseNotify,
            this, &ScheduleViewManager::onloginNotify);
}

bool ScheduleViewManager::isResumedLogin(const QString &msgData)
{
    // Malformed JSON gives an empty object and so false. So does a login with reconnect 1 but no
    // start_seq, whose missing value would otherwise read 0.
    const QJsonObject object = QJsonDocument::fromJson(msgData.toUtf8()).object();
    // A value that is not a number reads 0, but both keys must be there.
    return object.contains(QStringLiteral("start_seq")) &&
           object.contains(QStringLiteral("reconnect")) &&
           object.value(QStringLiteral("start_seq")).toInt() == 0 &&
           object.value(QStringLiteral("reconnect")).toInt() == 1;
}

void ScheduleViewManager::setCurrentView(QWidget *view)
{
    if (!m_futureView || !m_historyView)
        return;
    // A widget other than the upcoming view counts as the history, null included.
    m_currentView = view == m_futureView ? m_futureView : m_historyView;
    if (m_currentView->needsRefresh())
        m_currentView->Refresh();
}

void ScheduleViewManager::onCourseOver()
{
    if (!m_historyView)
        return;
    if (m_currentView == m_historyView)
        m_historyView->Refresh();
    else
        m_historyView->setNeedsRefresh(true);
}

void ScheduleViewManager::onloginNotify(QString msgData)
{
    if (!isResumedLogin(msgData) || !m_futureView || !m_historyView || !m_currentView)
        return;
    ToastWidget::Display(
        m_currentView,
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_SCHEDULE_REFRESH")), 3000);
    m_currentView->Refresh();
    (m_currentView == m_futureView ? m_historyView : m_futureView)->setNeedsRefresh(true);
}

} // namespace LS
