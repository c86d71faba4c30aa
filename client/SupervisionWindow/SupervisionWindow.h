/*
 * Declares the window that presents running classes page by page, with a subject chooser, a tile
 * list and a page selector. Its public handlers take results, such as a page of courses, the
 * subjects or a service address, and apply them to the window. Temporary states, such as the wait
 * mask and the empty state, come as show and hide pairs.
 */
#pragma once

#include "Common/ShadowDlg.h"
#include "Http/Course/SupervisionCourseInfo.h"

#include <QList>
#include <QVector>

class QComboBox;
class QFrame;

namespace LS {

// Names suffice here because the class holds only pointers and references to these types.
// SupervisionCourseInfo is passed by value in a list, so its header is included.
class ClassroomLauncher;
class SupervisionCourseManager;
class SupervisionHttpHelper;
class SupervisionListView;
class SupervisionPageSelector;
class SupervisionPeekerService;
struct SubjectInfo;

// The window in which monitoring staff page through the running classes and watch a live
// thumbnail of each; a click on a tile enters that class. At most one exists.
class SupervisionWindow : public ShadowDlg
{
public:
    explicit SupervisionWindow(QWidget *parent = nullptr);
    ~SupervisionWindow() override;

    static void showSupervisionWindow();
    static void closeSupervisionWindow();
    static SupervisionWindow *currentSupervisionWindow();
    static bool supervisionWindowExist();

    static int windowTopSpacing() { return 50; }
    static int windowTitleBarHeight() { return 34; }
    static int windowBottomSpacing() { return 0; }

    // Without a Q_OBJECT macro in this class, these handlers can be connected by member pointer or
    // lambda, but not by SLOT() strings.
    void showNetErrorAndClose();
    void onPageMateChanged(int currentPage, int totalPage, QList<SupervisionCourseInfo> courses);
    void initSubjectCombox(const QVector<SubjectInfo> &subjects);
    void onSubjectAction(int index);
    void onFetchServiceHostFinished(const QString &address);
    void onCourseSelected(const QString &courseId);
    void onEnterRoomFailed(const QString &detail);
    void showWaitEnterRoomMask();
    void hideWaitEnterRoomMask();
    void showEmptyStateWidget();
    void hideEmptyStateWidget();
    void showInitLoadingState();
    void hideInitLoadingState();
    void moveSubWidget();

    bool isInitialLoading() const { return m_initialLoading; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Sees events only of objects on which this window was installed as a filter; returning true
    // keeps an event from its target.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUI();
    void createConnections();
    void toast(const QString &text);
    void showSelector();

    QComboBox *m_subjectChooser = nullptr;
    SupervisionListView *m_listView = nullptr;
    SupervisionPageSelector *m_pageSelector = nullptr;
    SupervisionCourseManager *m_courseManager = nullptr;
    SupervisionPeekerService *m_peekerService = nullptr;
    SupervisionHttpHelper *m_http = nullptr;
    ClassroomLauncher *m_launcher = nullptr;
    QFrame *m_emptyState = nullptr;
    QFrame *m_waitMask = nullptr;
    bool m_initialLoading = true;
};

} // namespace LS
