#pragma once

#include <QFrame>
#include <QMap>

class QStackedWidget;

namespace LS {

class CommonTitleBar;
class ScheduleViewManager;

// The main window's page stack (upcoming schedule, course history, cloud drive,
// device detection) under a title bar that names a test environment.
class ContentWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ContentWidget(QWidget *parent = nullptr);

    void transTo(int type);
    QString getContentTitle(const QString &text) const;
    void setTitleObjectName(const QString &name);

    QWidget *page(int type) const { return m_pages.value(type); }
    QWidget *currentPage() const;
    CommonTitleBar *titleBar() const { return m_titleBar; }
    ScheduleViewManager *scheduleViewManager() const { return m_scheduleViewManager; }

signals:
    void deviceDetectedFlagChanged();

public slots:
    void forwardToSchedule();

private:
    QMap<int, QWidget *> m_pages;
    CommonTitleBar *m_titleBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    ScheduleViewManager *m_scheduleViewManager = nullptr;
};

} // namespace LS
