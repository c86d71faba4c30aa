/*
 * Checks that the PDF window, its board and its page toolbar agree on position, page index and
 * page count, using documents generated at run time. initTestCase writes the PDFs into a temporary
 * directory that the tests share, so it has to succeed before they run. openedView builds a shown
 * window, hands it a file through the download callback and waits for the board; the page tests
 * then scroll or type and compare what window and toolbar report. The page count test builds its
 * window itself, because one of its rows expects the document to be refused.
 */
#include "ClassroomWindow/Canvas/LoadFailPanel.h"
#include "ClassroomWindow/Canvas/PDF/PDFBoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFView.h"
#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "PdfMaker.h"
#include "SkinTestSupport.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace LS;

namespace {

// Sets no address: the tests pass the document's path to OnDownloadSucceed themselves. One flag
// drives both operable and pen_operable.
CoursewareInfo localPdf(bool operable)
{
    CoursewareInfo info;
    info.cw_id = 21;
    info.cw_zorder = 2;
    info.operable = operable;
    info.pen_operable = operable;
    info.cw_type = CW_PDF;
    info.cw_name = QStringLiteral("长文档.pdf");
    return info;
}

} // namespace

// The PDF window on documents of the test's own, opened straight from a file.
class PDFViewTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageBarFollowsEveryPageTop();
    void typedPageLandsOnItsTop();
    void declaredPageCountIsBounded_data();
    void declaredPageCountIsBounded();

private:
    std::unique_ptr<PDFView> openedView(const QString &file, bool operable);

    QTemporaryDir m_dir;
};

void PDFViewTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Test::makePdf(m_dir.filePath(QStringLiteral("long.pdf")), 40, QSizeF(400, 300)));
    QVERIFY(Test::makePdf(m_dir.filePath(QStringLiteral("ten.pdf")), 10, QSizeF(400, 400)));
    QVERIFY(Test::makeDeclaredPdf(m_dir.filePath(QStringLiteral("lying.pdf")), 3000000, 0));
    // Under 400 bytes for 3000000 declared pages: the count cannot be backed by content, which is
    // what the first row of declaredPageCountIsBounded relies on.
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("lying.pdf"))).size() < 400);
    QVERIFY(Test::makeDeclaredPdf(m_dir.filePath(QStringLiteral("many.pdf")), 5000, 8000));
}

// Gives null when the window is not exposed, the file is refused or the board is not ready within
// 2 s. QVERIFY ends in a plain return and cannot be used in a function that returns a value, so
// the callers check the pointer.
std::unique_ptr<PDFView> PDFViewTest::openedView(const QString &file, bool operable)
{
    std::unique_ptr<PDFView> view(new PDFView(ClassModeLive, localPdf(operable), nullptr));
    view->resize(400, 250);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    // As the base hands over a fetched file.
    view->OnDownloadSucceed(m_dir.filePath(file));
    if (!view->IsOpened())
        return nullptr;
    // Opened and ready are two states: the first is asked at once, the second is waited for, and
    // the callers read the page height only after it.
    if (!QTest::qWaitFor([&] { return view->GetPDFBoard()->isReady(); }, 2000))
        return nullptr;
    return view;
}

void PDFViewTest::pageBarFollowsEveryPageTop()
{
    const std::unique_ptr<PDFView> view = openedView(QStringLiteral("long.pdf"), true);
    QVERIFY(view);
    QCOMPARE(view->GetPageCount(), 40);
    PageToolbarView *bar = view->GetPageToolbar();
    QCOMPARE(bar->getTotalPage(), 40);
    const int height = view->GetPDFBoard()->getPageHeight();
    QVERIFY(height > 0);
    // Positions count pixels from the top of the document, indexes start at 0 and the bar at 1:
    // position 3 * height is index 3 and shows as 4.
    for (int page = 0; page < 40; ++page) {
        view->SetPDFPosition(page * height);
        QCOMPARE(view->GetPDFPosition(), page * height);
        QCOMPARE(view->GetCurrentPageIndex(), page);
        QCOMPARE(bar->getCurrentPage(), page + 1);
        // The last row of the page still belongs to it.
        if (page > 0) {
            // Page 0 is left out because its position would be -1. For page 3, position 3 * height
            // - 1 is the last row of index 2, which the bar shows as 3.
            view->SetPDFPosition(page * height - 1);
            QCOMPARE(bar->getCurrentPage(), page);
        }
    }
}

void PDFViewTest::typedPageLandsOnItsTop()
{
    const std::unique_ptr<PDFView> view = openedView(QStringLiteral("ten.pdf"), true);
    QVERIFY(view);
    const int height = view->GetPDFBoard()->getPageHeight();
    // The argument is an index from 0, so 4 lands on 4 * height and the bar shows 5.
    view->SetCurrentPage(4);
    QCOMPARE(view->GetPDFPosition(), 4 * height);
    QCOMPARE(view->GetPageToolbar()->getCurrentPage(), 5);
    // Pages outside the document change nothing.
    view->SetCurrentPage(10);
    // With ten pages the valid indexes are 0 to 9; 10 and -1 are the nearest ones outside on
    // either side.
    view->SetCurrentPage(-1);
    QCOMPARE(view->GetPDFPosition(), 4 * height);

    // Typed into the bar, as a person does.
    auto *edit = view->GetPageToolbar()->findChild<QLineEdit *>();
    QVERIFY(edit);
    view->GetPageToolbar()->show();
    edit->setFocus();
    // Selecting first lets the typed 7 replace the number in the field instead of joining it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The typed number counts from 1, so 7 means index 6 and position 6 * height.
    QCOMPARE(view->GetPDFPosition(), 6 * height);
    QCOMPARE(view->GetPageToolbar()->getCurrentPage(), 7);
    QCOMPARE(view->GetCurrentPageIndex(), 6);
}

void PDFViewTest::declaredPageCountIsBounded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pages"); // 0: refused
    QTest::newRow("more pages than bytes") << "lying.pdf" << 0;
    QTest::newRow("more pages than shown") << "many.pdf" << 1000;
}

void PDFViewTest::declaredPageCountIsBounded()
{
    QFETCH(QString, file);
    QFETCH(int, pages);
    Test::applySkin();
    // Clears the application's style sheet on every way out, including a failed check and the
    // early return of the refused row, so that the skin does not reach later tests.
    const auto plainStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    std::unique_ptr<PDFView> view(new PDFView(ClassModeLive, localPdf(true), nullptr));
    view->resize(640, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->OnDownloadSucceed(m_dir.filePath(file));
    // May be null in a window that has not failed, hence the null checks in both branches below.
    auto *failed = view->findChild<LoadFailPanel *>();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    if (pages == 0) {
        // Refused like a damaged file.
        QVERIFY(!view->IsOpened());
        QVERIFY(!view->GetPDFBoard());
        QVERIFY(failed && failed->isVisible());
        QCOMPARE(failed->geometry(), view->rect());
        QVERIFY(view->grab().save(QStringLiteral(LS_GRAB_DIR "/pdf-view-refused.png")));
        return;
    }
    QVERIFY(view->IsOpened());
    QVERIFY(!failed || !failed->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return view->GetPDFBoard()->isReady(); }, 2000));
    QCOMPARE(view->GetPageCount(), pages);
    QCOMPARE(view->GetPageToolbar()->getTotalPage(), pages);
    PDFBoardView *board = view->GetPDFBoard();
    const int height = board->getPageHeight();
    QVERIFY(height > 0);
    QCOMPARE(board->getBookHeight(), pages * height);
    QVERIFY(board->verticalScrollBar()->maximum() > 0);
    // The last page can be reached, and nothing lies beyond it.
    view->SetCurrentPage(pages - 1);
    QCOMPARE(view->GetPDFPosition(), (pages - 1) * height);
    QCOMPARE(view->GetPageToolbar()->getCurrentPage(), pages);
    // One past the last index: with 1000 pages the position stays at 999 * height.
    view->SetCurrentPage(pages);
    QCOMPARE(view->GetPDFPosition(), (pages - 1) * height);
}

// The class is declared in this source only, so the suite is handed out as a plain QObject. It has
// no parent, and the caller has to delete it.
QObject *createPDFViewTest()
{
    return new PDFViewTest;
}

#include "tst_pdfview.moc"
