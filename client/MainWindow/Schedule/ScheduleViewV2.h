#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace LS {

// A schedule page of the main window: the upcoming courses or the past ones.
// For now it is the page's title bar; the course lists come with the schedule pages.
class ScheduleViewV2 : public QFrame
{
    Q_OBJECT
public:
    enum ViewType { Future = 0, History = 1 };

    ScheduleViewV2(ViewType type, QWidget *parent = nullptr);

    ViewType viewType() const { return m_type; }
    bool needsRefresh() const { return m_needsRefresh; }
    void setNeedsRefresh(bool needed) { m_needsRefresh = needed; }
    int refreshCount() const { return m_refreshCount; }

    // Null unless this is the upcoming page and the user is monitoring staff.
    QPushButton *supervisionButton() const { return m_supervisionBtn; }

public slots:
    void Refresh();
    void jumpTo();

private slots:
    void onSupervisionBtnClicked();

private:
    ViewType m_type;
    QLabel *m_title = nullptr;
    QPushButton *m_supervisionBtn = nullptr;
    bool m_needsRefresh = true;
    int m_refreshCount = 0;
};

} // namespace LS
