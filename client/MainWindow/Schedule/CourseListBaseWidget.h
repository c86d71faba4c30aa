#pragma once

#include "TipPanel.h"

#include <QFrame>
#include <QSharedPointer>

class QStackedWidget;

namespace LS {

class CourseHttpHelper;
class CourseTreeWidget;
class NetStatusListener;
struct CreateTrialResponse;
struct JoinCourseResponse;

// A course list under a schedule page's title bar: a tip panel stacked over the tree
// of every course and, once a keyword is searched, a tree of the matching courses.
// It follows the refresh results of its data and carries out what the page's code
// box hands down.
class CourseListBaseWidget : public QFrame
{
    Q_OBJECT
public:
    enum CourseListState {
        Intact = 0,
        Filtered = 1,
        NetError = 2,
    };
    Q_ENUM(CourseListState)

    explicit CourseListBaseWidget(QWidget *parent = nullptr);

    void refresh();
    void setTipPanelButtonDisabled(bool disabled);
    void setCurrentTreeWidget(const CourseTreeWidget *tree);
    CourseTreeWidget *getFilterTree();

    // The toast of a trial refused for being asked too often; minuteId names the
    // minutes ("IDS_SHORT_MINUTE" here, "IDS_MINUTE" on the page's own button).
    static QString trialTooFrequentText(int tryInterval, const char *minuteId);
    // What to show for a refused request: the service's message, else the text of its
    // code.
    static QString refusalText(int code, const QString &msg);
    // What to show for a failed transfer: its error text, else the network notice.
    static QString netErrorText(const QString &msg);

    CourseListState status() const { return m_status; }
    TipPanel *tipPanel() const { return m_tipPanel; }
    QStackedWidget *stack() const { return m_stack; }
    CourseTreeWidget *intactTree() const { return m_intactTree; }
    CourseTreeWidget *filterTree() const { return m_filterTree; }

public slots:
    virtual void refreshImpl() = 0;
    virtual void procEditRequest(const QString &text);
    virtual void filter(const QString &keyword) = 0;
    virtual void jumpTo();
    virtual void raiseIntactTree();
    virtual void raiseFilterTree();
    virtual void resetTree();
    virtual void createFilterTree() = 0;
    virtual void createIntactTree() = 0;
    virtual void setNoClassTipPanel() = 0;

    void OnTryClicked();
    void OnJoinCourseReply(QSharedPointer<LS::JoinCourseResponse> resp);
    void OnJoinCourseNetError(int code, QString msg);
    void OnCreateTrialReply(QSharedPointer<LS::CreateTrialResponse> resp);
    void OnCreateTrialNetError(int code, QString msg);
    void slotFiltResultChanged(int count);
    void slotFilterStateChanged(int state);
    void onRefreshDone();
    void onRefreshNetError(int code, QString msg);
    void onRespondError(int code);

signals:
    void statusChanged(LS::CourseListBaseWidget::CourseListState state);
    void closeTrialEntrance();
    void openTrialEntrance();

protected:
    void resizeEvent(QResizeEvent *event) override;

    void setStatus(CourseListState status);
    // Sets the tip panel to that type and brings it to the front.
    void showTipPanel(TipPanel::PanelType type);
    // Puts a newly made tree in the stack.
    void addTree(CourseTreeWidget *tree);
    void toast(const QString &text);

    QStackedWidget *m_stack = nullptr;
    TipPanel *m_tipPanel = nullptr;
    CourseHttpHelper *m_courseHttp = nullptr;
    NetStatusListener *m_netListener = nullptr;
    CourseListState m_status = Intact;
    CourseTreeWidget *m_intactTree = nullptr;
    CourseTreeWidget *m_filterTree = nullptr;

private:
    void showNetErrorPanel();
    void reopenTrialEntrance();
};

} // namespace LS
