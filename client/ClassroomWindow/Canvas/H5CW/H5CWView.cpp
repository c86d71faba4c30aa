/*
 * Shows a courseware page in a web view and keeps its page position in step with the room. Orders
 * go to the page as bridge scripts; its reports arrive in OnUrlRequest, where the init report
 * marks the window ready, releases the kept room state and then stores the page numbers. Room
 * commands that come earlier wait in m_pendingState, later ones are applied at once. Sync() writes
 * the stored numbers to the room if the window is operable and its state is ready. The overlay
 * above the page turns keys and clicks into page steps.
 */
#include "H5CWView.h"

#include "Base/log/LogExcerpt.h"
#include "H5CWSchemeHandler.h"
#include "H5CWToolbar.h"
#include "H5CWUrlInterceptor.h"

#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/PPT/CustomWebEngineView.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/WebAddress.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace LS {
namespace {

// The toolbar's gap to the window's bottom edge.
constexpr int kToolbarBottomGap = 10;

// Single bits, tested one by one in applyState: a flag of 0x03 would run CreateNew() and then
// CopyCurrent().
enum StateFlag : uchar { NewPage = 0x01, CopyPage = 0x02 };

// Page numbers arrive as text. "12" becomes 12, while a missing key or a text such as "abc"
// becomes 0; a total of 0 keeps IsStateReady() false.
int pageParameter(const QMap<QString, QString> &params, const QString &key)
{
    return params.value(key).toInt();
}

} // namespace

H5CWView::H5CWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
    // Neither is installed on a profile: pages of this kind report through their own
    // channel, and an installed interceptor would see every page of the profile.
    m_schemeHandler = new H5CWSchemeHandler(this);
    m_interceptor = new H5CWUrlInterceptor(this);

    m_webView = new CustomWebEngineView(this);
    SetContentWidget(m_webView);
    m_toolbar = new H5CWToolbar(this);
    m_toolbar->setEnabled(m_info.operable);

    // Parented to the widget that holds the web view once SetContentWidget has run, so that it is
    // the view's sibling and lies above it. Strong focus lets it receive the keys that eventFilter
    // handles.
    m_inputOverlay = new QWidget(m_webView->parentWidget());
    m_inputOverlay->setFocusPolicy(Qt::StrongFocus);
    m_inputOverlay->installEventFilter(this);
    m_inputOverlay->show();

    auto *layerBoard = new LayerBoardView(this);
    layerBoard->setId(short(GetId()));
    layerBoard->show();
    layerBoard->setProxyWidget(m_inputOverlay);
    m_boardView = layerBoard;
    connect(layerBoard, &BoardView::ready, this,
            &CoursewareBaseWidget::processPendingBoardCommands);

    connect(m_toolbar, &H5CWToolbar::signal_nextClicked, this, &H5CWView::OnNextClicked);
    connect(m_toolbar, &H5CWToolbar::signal_preClicked, this, &H5CWView::OnPrevClicked);
    connect(m_toolbar, &H5CWToolbar::signal_pageChanged, this, &H5CWView::OnPageChanged);
    connect(m_interceptor, &H5CWUrlInterceptor::signal_urlRequestInfo, this,
            &H5CWView::OnUrlRequest);

    // Lets the page start audio and video from its scripts: while the overlay takes the clicks,
    // the page itself sees no user gesture.
    m_webView->page()->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                                                false);
}

H5CWView::~H5CWView() = default;

// Null when m_boardView is null or is another kind of board, so callers have to check.
LayerBoardView *H5CWView::board() const
{
    return qobject_cast<LayerBoardView *>(m_boardView);
}

void H5CWView::loadCourseware()
{
    loadPage(QUrl(m_info.cw_ori_url));
}

void H5CWView::loadPage(const QUrl &url)
{
    // The address comes from a room record: a local file or another scheme would be shown
    // in a profile that also hosts the page bridge.
    if (!IsWebAddress(url)) {
        // Only the scheme is logged: the rest of the address may carry identity parameters.
        qWarning() << "H5CWView: not a web address, nothing loaded:" << url.scheme();
        // Also replaces a page loaded earlier, so that a refused address does not leave the old
        // one on show.
        m_webView->load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    m_webView->load(url);
}

// Bridge scripts. Only numbers are put into them.

void H5CWView::runScript(const QString &script)
{
    m_webView->page()->runJavaScript(script);
}

// Only asks the page to move. m_currentPage changes when the page reports back through
// OnStateChange, not here.
void H5CWView::GotoPage(int page)
{
    runScript(
        QStringLiteral("window.kwp_bridge.sendMessage('HANDLE_CHANGE_PAGE','goto', %1)").arg(page));
}

void H5CWView::GotoNext()
{
    runScript(QStringLiteral("window.kwp_bridge.sendMessage('HANDLE_CHANGE_PAGE','nextstep')"));
}

void H5CWView::GotoPrev()
{
    runScript(QStringLiteral("window.kwp_bridge.sendMessage('HANDLE_CHANGE_PAGE','prestep')"));
}

void H5CWView::CreateNew()
{
    runScript(QStringLiteral("window.kwp_bridge.sendMessage('HANDLE_NEW_SLIDE')"));
}

void H5CWView::CopyCurrent()
{
    runScript(QStringLiteral("window.kwp_bridge.sendMessage('HANDLE_COPY_SLIDE')"));
}

// The room's state of the window.

void H5CWView::Sync()
{
    Sync(0);
}

bool H5CWView::IsStateReady() const
{
    return m_ready && m_totalPages > 0;
}

void H5CWView::Sync(uchar flag)
{
    // Three reasons to stay silent: a kept state is being applied, the window is not operable, or
    // the page count is not known yet, which would put a record without pages into the room.
    if (m_applyingPending || !m_info.operable || !IsStateReady())
        return;
    H5CWSyncCommand state;
    state.to_uid = 0;
    state.cw_id = GetId();
    state.cw_zorder = GetZOrder();
    state.total_page = m_totalPages;
    state.curr_page = m_currentPage;
    state.flag = flag;
    WriteState(state);
}

void H5CWView::HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    keepOrApply(cmd);
    CoursewareBaseWidget::HandleInitSyncCmd(cmd);
}

void H5CWView::HandleSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    keepOrApply(cmd);
    CoursewareBaseWidget::HandleSyncCmd(cmd);
}

void H5CWView::keepOrApply(const std::shared_ptr<BaseCmd> &cmd)
{
    if (m_ready) {
        applyState(cmd.get());
        return;
    }
    // Only the room's latest state matters once the page is there.
    m_pendingState = cmd;
}

// While m_applyingPending is set, a Sync() reached from applyState returns at once. The kept
// command is dropped afterwards, so a second init report does not replay it.
void H5CWView::ApplyPendingSyncCmd()
{
    if (!m_pendingState)
        return;
    m_applyingPending = true;
    applyState(m_pendingState.get());
    m_applyingPending = false;
    m_pendingState.reset();
}

void H5CWView::HandleH5CWSyncCmd(H5CWSyncCommand *h5cw_sync_cmd)
{
    applyState(h5cw_sync_cmd);
}

// A null command or one of another type fails the cast and has no effect. The page is compared
// with the last one stored: a record for page 3 while 3 is current sends no jump, yet its flags
// are still acted on.
void H5CWView::applyState(const BaseCmd *cmd)
{
    const auto *state = dynamic_cast<const H5CWSyncCommand *>(cmd);
    if (!state)
        return;
    if (state->curr_page != m_currentPage)
        GotoPage(state->curr_page);
    if (state->flag & NewPage)
        CreateNew();
    if (state->flag & CopyPage)
        CopyCurrent();
}

// What the page reports.

void H5CWView::OnUrlRequest(QString type, QMap<QString, QString> param_map)
{
    // QMap iterates in key order, so the log lists the parameters sorted by key, not as the
    // request had them.
    QStringList params;
    for (auto it = param_map.cbegin(); it != param_map.cend(); ++it)
        params << it.key() + QLatin1Char('=') + it.value();
    qInfo().noquote() << "H5CWView::OnUrlRequest, Receive url request:" << LogExcerpt::of(type)
                      << LogExcerpt::of(params.join(QLatin1Char('&')));
    // A command that stands where a URL's host does arrives lower-cased.
    const bool init = type.compare(QLatin1String("SEND_PLAYER_INIT"), Qt::CaseInsensitive) == 0;
    // Readiness comes first: the kept state is compared with the old m_currentPage, before
    // OnStateChange below stores the number from this report.
    if (init)
        OnLoadFinished();
    if (init || type.compare(QLatin1String("SEND_PLAYER_PAGE"), Qt::CaseInsensitive) == 0)
        OnStateChange(pageParameter(param_map, QStringLiteral("totalPage")),
                      pageParameter(param_map, QStringLiteral("activePage")),
                      param_map.value(QStringLiteral("slideId")));
}

void H5CWView::OnLoadFinished()
{
    m_ready = true;
    ApplyPendingSyncCmd();
}

// Stores the numbers before Sync() reads them. A total of 5000 is kept as 1000 and 12 stays 12; a
// total of 0 is kept as well.
void H5CWView::OnStateChange(int total_pages, int curr_page, QString slide_uuid)
{
    // The count comes from the page; it sizes the page edit's validator.
    m_totalPages = qMin(total_pages, kMaxPages);
    m_currentPage = curr_page;
    m_slideId = slide_uuid;
    m_toolbar->SetTotalPages(m_totalPages);
    m_toolbar->SetCurrentPage(m_currentPage);
    Sync();
}

// Input.

void H5CWView::OnNextClicked()
{
    GotoNext();
}

void H5CWView::OnPrevClicked()
{
    GotoPrev();
}

void H5CWView::OnPageChanged(int page_num)
{
    GotoPage(page_num);
}

void H5CWView::OnCreateNewClicked()
{
    // Sent before the page is told, so the record carries the page numbers from before the change;
    // the new ones follow with the page's next report.
    Sync(NewPage);
    CreateNew();
}

void H5CWView::OnCopyClicked()
{
    Sync(CopyPage);
    CopyCurrent();
}

// Acts on releases only, so one click is one step. QObject::eventFilter returns false, so the
// overlay still gets the event after the page has been turned.
bool H5CWView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_inputOverlay && m_info.operable) {
        if (event->type() == QEvent::KeyRelease) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Right:
            case Qt::Key_Down:
                GotoNext();
                break;
            case Qt::Key_Left:
            case Qt::Key_Up:
                GotoPrev();
                break;
            default:
                break;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
            if (button == Qt::LeftButton)
                GotoNext();
            else if (button == Qt::RightButton)
                GotoPrev();
        }
    }
    return QObject::eventFilter(watched, event);
}

void H5CWView::SetOperable(bool operable)
{
    m_toolbar->setEnabled(operable);
    CoursewareBaseWidget::SetOperable(operable);
}

// Loading a blank page unloads the courseware and so ends its scripts and media, while the widget
// itself lives on.
void H5CWView::CloseContext()
{
    m_webView->load(QUrl(QStringLiteral("about:blank")));
}

bool H5CWView::toolBarShouldFaded() const
{
    return true;
}

// The overlay is sized by hand to cover the whole window. In a window of 800 x 600, a toolbar of
// 300 x 40 lands at x = (800 - 300) / 2 = 250 and y = 600 - 40 - 10 = 550.
void H5CWView::resizeEvent(QResizeEvent *event)
{
    m_inputOverlay->setGeometry(0, 0, width(), height());
    CoursewareBaseWidget::resizeEvent(event);
    // Over the overlay and the board, so that its buttons can be reached.
    m_toolbar->move((width() - m_toolbar->width()) / 2,
                    height() - m_toolbar->height() - kToolbarBottomGap);
    m_toolbar->raise();
}

} // namespace LS
