#pragma once

#include <QFrame>
#include <QSharedPointer>

class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class QTimer;

namespace LS {

class AppStatusListener;
class CourseHttpHelper;
class CourseListBaseWidget;
class CustomEditBox;
class ScheduleEditBox;
struct CreateTrialResponse;

// A schedule page of the main window: a title bar over the course list, either the
// upcoming courses (invitation code, trial class, supervision) or the past ones
// (course id for replays, keyword search). Both reload on demand and after a wake
// or a relogin.
class ScheduleViewV2 : public QFrame
{
    Q_OBJECT
public:
    enum ViewType { Future = 0, History = 1 };

    ScheduleViewV2(ViewType type, QWidget *parent = nullptr);

    ViewType viewType() const { return m_type; }
    bool needsRefresh() const { return m_needsRefresh; }
    void setNeedsRefresh(bool needed) { m_needsRefresh = needed; }

    CourseListBaseWidget *listWidget() const { return m_list; }
    ScheduleEditBox *codeBox() const { return m_codeBox; }
    // Null on the upcoming page.
    CustomEditBox *searchBox() const { return m_searchBox; }
    QPushButton *refreshButton() const { return m_refreshBtn; }
    // Null on the past page.
    QPushButton *trialButton() const { return m_triesBtn; }
    // Null unless this is the upcoming page and the user is monitoring staff.
    QPushButton *supervisionButton() const { return m_supervisionBtn; }

public slots:
    void Refresh();
    void jumpTo();
    void openTrialClassEntrance();
    void closeTrialClassEntrance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onFilterEdited(QString txt);
    void onRefreshBtnClicked();
    void onRefreshTimeout();
    void onInviteCodeEntered();
    void onShowAniFinished();
    void onHideAniFinished();
    void slotFilterEditFocusIn();
    void slotInviteEditFocusIn();
    void onListStatusChanged(int status);
    void onTriesBtnClicked();
    void onCreateTrialDone(QSharedPointer<LS::CreateTrialResponse> pResp);
    void onCreateTrialNetError(int code, QString msg);
    void onSupervisionBtnClicked();

private:
    QFrame *createTitleBar();
    QPushButton *createTitleButton(const QString &objectName, const char *tooltipId);
    void createWidthAnimations();
    void setTrialEntranceEnabled(bool enabled);
    void toast(const QString &text);

    ViewType m_type;
    ScheduleEditBox *m_codeBox = nullptr;
    QPushButton *m_refreshBtn = nullptr;
    QLabel *m_title = nullptr;
    CourseListBaseWidget *m_list = nullptr;
    CourseHttpHelper *m_courseHttp = nullptr;
    CustomEditBox *m_searchBox = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QParallelAnimationGroup *m_expandAni = nullptr;
    QParallelAnimationGroup *m_shrinkAni = nullptr;
    QPushButton *m_triesBtn = nullptr;
    QPushButton *m_supervisionBtn = nullptr;
    AppStatusListener *m_appStatusListener = nullptr;
    bool m_needsRefresh = true;
};

} // namespace LS
