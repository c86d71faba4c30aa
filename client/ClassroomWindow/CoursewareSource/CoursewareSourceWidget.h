#pragma once

#include "Common/ShadowDlg.h"
#include "CoursewareSourceInfo.h"

#include <QModelIndex>
#include <QPoint>
#include <QSharedPointer>
#include <QUrl>
#include <QVector>

QT_BEGIN_NAMESPACE
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedLayout;
QT_END_NAMESPACE

namespace LS {

class CoursewareHostConfig;
class CoursewareSourceTabBar;
class CustomWebEngineView;
class FileItem;
class FileSystemHttpHelper;
class FileSystemTableView;
class FileSystemWidget;
struct FSGetFileResponse;

// The dialog from which a courseware is chosen in class: a file of the cloud drive or,
// for the teacher, a web courseware picked on the page of an extension source.
class CoursewareSourceWidget : public ShadowDlg
{
    Q_OBJECT
public:
    explicit CoursewareSourceWidget(QWidget *parent = nullptr);

    void openWebCourseware(const QString &url, const QString &courseName);
    // The source pages' view, made on first use.
    CustomWebEngineView *webView();
    // The text key of the notice that refuses a file, or null when it may be opened.
    static const char *refusalOf(const FileItem &file, bool selfTeacher);

    FileSystemWidget *drivePage() const { return m_drive; }
    CoursewareSourceTabBar *tabBar() const { return m_tabBar; }
    QPushButton *leftTab() const { return m_leftTab; }
    QPushButton *rightTab() const { return m_rightTab; }
    QLabel *noResourcesLabel() const { return m_noResources; }
    QUrl currentSourceUrl() const { return m_sourceUrl; }
    bool hasWebView() const { return m_webView; }
    int currentTopPage() const;

public slots:
    void onOpenCoursewareSucceed();
    void onOpenCoursewareFailed();

signals:
    void fileSelected(const LS::FileItem *item);
    void webCoursewareSelected(QString url, QString courseName);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onIndexChanged(int id, bool checked);
    void onSourceUrlRecived(QString json);
    void slotFileSelected(QModelIndex index, LS::FileSystemTableView *curview);
    void slotFetchFileDone(QSharedPointer<LS::FSGetFileResponse> fileResp);
    void slotViewMouseMove(QPoint p);
    void onTabClicked(QString url);
    void onConfigUpdated(QVector<LS::CoursewareSourceInfo> sources);

private:
    void initUI();
    void createConnections();
    void setWebSourceEnabled();
    void onFileSelected(const FileItem *item);
    void toast(const char *id);

    FileSystemHttpHelper *m_fileHttp = nullptr;
    CoursewareHostConfig *m_hostConfig = nullptr;
    QUrl m_sourceUrl;
    CustomWebEngineView *m_webView = nullptr;
    FileSystemWidget *m_drive = nullptr;
    QStackedLayout *m_topStack = nullptr;
    QStackedLayout *m_sourceStack = nullptr;
    CoursewareSourceTabBar *m_tabBar = nullptr;
    QPushButton *m_leftTab = nullptr;
    QPushButton *m_rightTab = nullptr;
    QButtonGroup *m_topTabs = nullptr;
    QLabel *m_noResources = nullptr;
    // The release that ends a double-click: its first click has acted already.
    bool m_secondClick = false;
};

} // namespace LS
