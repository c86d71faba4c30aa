#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"

#include <QMap>
#include <QString>

#include <memory>

QT_BEGIN_NAMESPACE
class QUrl;
QT_END_NAMESPACE

namespace LS {

class CustomWebEngineView;
class H5CWSchemeHandler;
class H5CWSyncCommand;
class H5CWToolbar;
class H5CWUrlInterceptor;
class LayerBoardView;

// A web courseware window: an interactive page with pages of its own in a web view, a
// transparent paged board over it, and the page's position (total, current page, slide
// id) kept in the room as the window's state record. The page is driven by bridge
// scripts; it reports through bridge requests.
class H5CWView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    // More pages than this from a page are taken as this many.
    static constexpr int kMaxPages = 1000;

    H5CWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);
    ~H5CWView() override;

    // Loads the courseware's address into the page.
    virtual void loadCourseware();

    // Writes the state record; flag 1: a page was just created, 2: the page was copied.
    void Sync(uchar flag);
    void GotoPage(int page);
    void GotoNext();
    void GotoPrev();
    void CreateNew();
    void CopyCurrent();
    // Applies the state kept while the page was not ready, without writing it back.
    void ApplyPendingSyncCmd();

    // Once the page has reported its pages.
    bool IsStateReady() const override;

    int totalPages() const { return m_totalPages; }
    int currentPage() const { return m_currentPage; }
    QString slideId() const { return m_slideId; }
    bool isReady() const { return m_ready; }
    CustomWebEngineView *webView() const { return m_webView; }
    H5CWToolbar *toolbar() const { return m_toolbar; }
    QWidget *inputOverlay() const { return m_inputOverlay; }
    H5CWUrlInterceptor *urlInterceptor() const { return m_interceptor; }
    H5CWSchemeHandler *schemeHandler() const { return m_schemeHandler; }
    LayerBoardView *board() const;

public slots:
    void SetOperable(bool operable) override;
    void HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void HandleSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void Sync() override;
    void CloseContext() override;
    bool toolBarShouldFaded() const override;

    void OnNextClicked();
    void OnPrevClicked();
    void OnPageChanged(int page_num);
    void OnCreateNewClicked();
    void OnCopyClicked();
    void OnUrlRequest(QString type, QMap<QString, QString> param_map);
    void OnLoadFinished();
    void OnStateChange(int total_pages, int curr_page, QString slide_uuid);
    void HandleH5CWSyncCmd(LS::H5CWSyncCommand *h5cw_sync_cmd);

protected:
    // Loads the page when the address is a web address, a blank page otherwise.
    void loadPage(const QUrl &url);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void runScript(const QString &script);
    void keepOrApply(const std::shared_ptr<BaseCmd> &cmd);
    void applyState(const BaseCmd *cmd);

    int m_totalPages = 0;
    int m_currentPage = 0;
    QString m_slideId;
    bool m_ready = false;
    bool m_applyingPending = false;
    std::shared_ptr<BaseCmd> m_pendingState;
    CustomWebEngineView *m_webView = nullptr;
    H5CWSchemeHandler *m_schemeHandler = nullptr;
    H5CWUrlInterceptor *m_interceptor = nullptr;
    QWidget *m_inputOverlay = nullptr;
    H5CWToolbar *m_toolbar = nullptr;
};

} // namespace LS
