#include "PDFView.h"

#include "ClassroomWindow/Canvas/Base/CoursewareCacheSolver.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/LoadFailPanel.h"
#include "ClassroomWindow/Canvas/PDF/PDFBoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFBook.h"
#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "IPDFReader.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <limits>

namespace LS {

PDFView::PDFView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
    // The bar joins the window once there is a document to page through; before, it
    // would stand over the download and converting panels with no pages to show.
    m_pageToolbar = new PageToolbarView(this);
    m_pageToolbar->hide();
    cacheSolver()->setAutoDownloadCache(true);
    tryOpenCacheFile();
}

PDFView::~PDFView()
{
    if (m_pdfBoard) {
        // Tearing the board down moves its slider: nothing may be sent for that.
        m_pdfBoard->verticalScrollBar()->disconnect();
        // The board's book reads through the reader, which goes before the children do.
        delete m_pdfBoard;
        m_pdfBoard = nullptr;
        m_boardView = nullptr;
    }
    if (m_pendingCmd) {
        qWarning().noquote() << m_info.cw_name +
                                    QStringLiteral(" : pending sync event not processed!!");
        m_pendingCmd.reset();
    }
}

bool PDFView::waitsForConversion() const
{
    return GetType() == CW_WORD && m_info.cw_conv_url.isEmpty();
}

void PDFView::tryOpenCacheFile()
{
    if (waitsForConversion())
        CreateConvertPanel();
    else
        fetchCache();
}

void PDFView::OnCacheMiss()
{
    OpenFile();
}

void PDFView::OpenFile()
{
    if (waitsForConversion()) {
        CreateConvertPanel();
        return;
    }
    DownloadFile(GetType() == CW_WORD ? m_info.cw_conv_url : m_info.cw_ori_url);
}

void PDFView::OpenFileOnDownloadSucceed(QString path)
{
    if (OpenPDFFile(path)) {
        m_pdfBoard->refresh();
        return;
    }
    // A missing plug-in has its own notice and a reload could not help.
    if (m_reader)
        showLoadFailed();
}

void PDFView::showLoadFailed()
{
    if (!m_loadFailPanel) {
        m_loadFailPanel = new LoadFailPanel(this);
        // A fresh copy of the file, in case the one we have was damaged on the way.
        connect(m_loadFailPanel, &LoadFailPanel::signal_reload, this, [this] {
            m_loadFailPanel->hide();
            OpenFile();
        });
    }
    m_loadFailPanel->setGeometry(rect());
    m_loadFailPanel->show();
    m_loadFailPanel->raise();
}

void PDFView::resizeEvent(QResizeEvent *event)
{
    CoursewareBaseWidget::resizeEvent(event);
    if (m_loadFailPanel)
        m_loadFailPanel->setGeometry(rect());
}

void PDFView::OnCWConverted(QString url)
{
    CoursewareBaseWidget::OnCWConverted(url);
    cacheSolver()->onCoursewareUpdated(&m_info);
}

bool PDFView::OpenPDFFile(const QString &path)
{
    // A second copy of the file (fetched again after a newer description) changes
    // nothing: the board and what is drawn on it stay.
    if (m_opened)
        return true;
    if (!m_reader || !m_reader->open(path.toUtf8().toStdString()))
        return false;
    // Every page takes some bytes of the file: a document declaring more pages than it has
    // bytes is damaged or lying, and would open as pages upon pages of nothing.
    if (m_reader->pageCount() > QFileInfo(path).size()) {
        qWarning() << "PDF declares" << m_reader->pageCount() << "pages in"
                   << QFileInfo(path).size() << "bytes, refused";
        return false;
    }
    // Read before the board exists: once it lays out, its own thread renders through the reader.
    const int pageCount = m_reader.pageCount();
    const std::pair<float, float> pageSize = m_reader->pageSize();

    auto *board = new PDFBoardView(m_reader, this);
    m_pdfBoard = board;
    m_boardView = board;
    board->setId(static_cast<short>(GetId()));
    board->setPageDetail(pageCount,
                         pageSize.second > 0 ? double(pageSize.first) / pageSize.second : 0.0);
    connect(board, &BoardView::ready, this, &PDFView::ApplyPendingSyncCmd);
    connect(board, &BoardView::ready, this, &CoursewareBaseWidget::processPendingBoardCommands);
    connect(board, &BoardView::laidOut, this, [this] {
        if (!m_pendingCmd && m_pdfBoard->isReady())
            showPlace();
    });
    SetContentWidget(board);
    m_pageToolbar->show();
    SetBottomBar(m_pageToolbar);
    // Laid out at the window's size at once (a first layout at a passing size would
    // scale a position applied on it with rounding), the bar over the board.
    QResizeEvent layout(size(), size());
    CoursewareBaseWidget::resizeEvent(&layout);

    connect(this, &PDFView::scrolled, this, &PDFView::OnScroll, Qt::UniqueConnection);
    connect(m_pageToolbar, &PageToolbarView::currentPageChanged, this,
            [this](int page) { SetCurrentPage(page - 1); });
    connect(board->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PDFView::onScrollValueChanged);

    SetOperable(m_info.operable);
    SetPenOperable(m_info.pen_operable);
    m_pageCount = pageCount;
    m_pageToolbar->setTotalPage(m_pageCount);
    m_pageToolbar->setCurrentPage(m_currentPage + 1);
    m_opened = true;
    return true;
}

void PDFView::onScrollValueChanged(int value)
{
    m_currentPage = m_pdfBoard->getBook() ? m_pdfBoard->getBook()->pageAt(value) : 0;
    m_pageToolbar->setCurrentPage(m_currentPage + 1);
    // A new size moves the slider to keep the page and the place on it; every client does
    // that for itself, and the place stays the room's.
    if (m_applying || m_pdfBoard->isResizing())
        return;
    m_placePage = m_pdfBoard->getPage();
    m_placeOffset = TransformYToStandard(m_pdfBoard->getPageOffset());
    if (m_info.operable)
        emit scrolled();
}

void PDFView::OnScroll()
{
    Sync();
}

void PDFView::SetOperable(bool operable)
{
    m_pageToolbar->setEnabled(operable);
    CoursewareBaseWidget::SetOperable(operable);
}

void PDFView::Sync()
{
    PDFSyncCommand cmd;
    cmd.cw_id = GetId();
    cmd.cw_zorder = GetZOrder();
    // Not read back from the board: one resized while hidden shows the place at its old size
    // until it is shown again.
    cmd.page = m_placePage;
    cmd.offset = m_placeOffset;
    WriteState(cmd);
}

void PDFView::HandleSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    if (const auto *place = dynamic_cast<const PDFSyncCommand *>(cmd.get())) {
        m_placePage = place->page;
        m_placeOffset = place->offset;
        // Until the board is laid out it has no place to scroll to: keep the last one.
        if (!m_opened || !m_pdfBoard->isReady())
            m_pendingCmd = cmd;
        else
            showPlace();
    }
    CoursewareBaseWidget::HandleSyncCmd(cmd);
}

void PDFView::HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    HandleSyncCmd(cmd);
    CoursewareBaseWidget::HandleInitSyncCmd(cmd);
}

void PDFView::ApplyPendingSyncCmd()
{
    if (!m_pendingCmd)
        return;
    m_pendingCmd.reset();
    showPlace();
}

void PDFView::showPlace()
{
    if (!m_pdfBoard)
        return;
    const QScopedValueRollback<bool> applying(m_applying, true);
    const qint64 target =
        TransformYFromStandard(m_placeOffset) + qint64(m_placePage) * m_pdfBoard->getPageHeight();
    SetPDFPosition(int(
        qBound<qint64>(std::numeric_limits<int>::min(), target, std::numeric_limits<int>::max())));
}

void PDFView::SetCurrentPage(int page)
{
    if (page < 0 || page >= m_pageCount || !m_pdfBoard)
        return;
    SetPDFPosition(page * m_pdfBoard->getPageHeight());
}

void PDFView::SetPDFPosition(int position)
{
    if (m_pdfBoard && m_pdfBoard->getBookPosition() != position)
        m_pdfBoard->setBookPosition(position);
}

int PDFView::GetPDFPosition() const
{
    return m_pdfBoard ? m_pdfBoard->getBookPosition() : 0;
}

void PDFView::paintEvent(QPaintEvent *event)
{
    CoursewareBaseWidget::paintEvent(event);
    // The dark ground shows until the board covers the window, and stays when the
    // document cannot be opened.
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#4f5058")));
    painter.setBrush(QColor(QStringLiteral("#3c3c3c")));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}

} // namespace LS
