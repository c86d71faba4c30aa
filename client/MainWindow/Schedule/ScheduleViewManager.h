#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace LS {

class ScheduleViewV2;

// Knows which schedule page is current and keeps both up to date: a page marked
// stale reloads when it becomes current, and a resumed push login reloads them.
class ScheduleViewManager : public QObject
{
    Q_OBJECT
public:
    explicit ScheduleViewManager(QObject *parent = nullptr);

    // True for a login answer that reports a resumed login.
    static bool isResumedLogin(const QString &msgData);

    void setFutureView(ScheduleViewV2 *view) { m_futureView = view; }
    void setHistoryView(ScheduleViewV2 *view) { m_historyView = view; }
    void setCurrentView(QWidget *view);
    ScheduleViewV2 *currentView() const { return m_currentView; }

public slots:
    void onCourseOver();
    void onloginNotify(QString msgData);

private:
    ScheduleViewV2 *m_futureView = nullptr;
    ScheduleViewV2 *m_historyView = nullptr;
    ScheduleViewV2 *m_currentView = nullptr;
};

} // namespace LS
