#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"

#include <memory>

namespace LS {

class LoadFailPanel;
class PageToolbarView;
class PDFBoardView;

// A PDF, or a word-processor document through the PDF the service converts it into,
// shown as a board of pages on which participants draw. Everybody stays at the same page
// and offset; a page bar shows the page and lets those who may operate jump to another.
class PDFView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    PDFView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);
    ~PDFView() override;

    bool OpenPDFFile(const QString &path);
    // 0-based; pages outside the document are ignored.
    void SetCurrentPage(int page);
    void SetPDFPosition(int position);
    int GetPDFPosition() const;

    bool IsOpened() const { return m_opened; }
    int GetPageCount() const { return m_pageCount; }
    int GetCurrentPageIndex() const { return m_currentPage; }
    PageToolbarView *GetPageToolbar() const { return m_pageToolbar; }
    PDFBoardView *GetPDFBoard() const { return m_pdfBoard; }

signals:
    void scrolled();

public slots:
    void SetOperable(bool operable) override;
    void HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void HandleSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void Sync() override;
    void OnCWConverted(QString url) override;
    void OnCacheMiss() override;
    void OpenFileOnDownloadSucceed(QString path) override;
    void tryOpenCacheFile() override;
    void OnScroll();
    void ApplyPendingSyncCmd();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A word-processor document whose PDF the service has not made yet.
    bool waitsForConversion() const;
    void OpenFile();
    // A document the reader refuses, laid over with the offer to fetch it again.
    void showLoadFailed();
    void onScrollValueChanged(int value);
    // Scrolls the board to the kept place at its present size.
    void showPlace();

    bool m_opened = false;
    bool m_applying = false;
    PDFReader m_reader;
    int m_pageCount = 0;
    int m_currentPage = 0;
    PageToolbarView *m_pageToolbar = nullptr;
    // The last position received before the board could show it.
    std::shared_ptr<BaseCmd> m_pendingCmd;
    // The place in the room's units, as last received or scrolled to here: what this window
    // writes, and what its board shows after every layout. Resizes never change it, so
    // they neither move it nor make it creep.
    int m_placePage = 0;
    int m_placeOffset = 0;
    PDFBoardView *m_pdfBoard = nullptr;
    LoadFailPanel *m_loadFailPanel = nullptr;
};

} // namespace LS
