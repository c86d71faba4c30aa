#include "ClassroomWindow/Canvas/PDF/PDFBoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFBook.h"
#include "ClassroomWindow/Canvas/PDF/PDFPage.h"
#include "ClassroomWindow/Canvas/PDF/PDFPageRenderer.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"
#include "IPDFReader.h"
#include "PdfMaker.h"
#include "Rgb888.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QRandomGenerator>
#include <QScopeGuard>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

using namespace LS;

namespace {

// A render result whose pixels are freed however the test leaves.
struct Rendered
{
    explicit Rendered(const Plugin::PDFPageImage &image) : image(image) {}
    ~Rendered() { delete[] image.pixels; }
    Rendered(const Rendered &) = delete;
    Rendered &operator=(const Rendered &) = delete;

    QRgb pixel(double fx, double fy) const
    {
        const int x = qBound(0, int(fx * image.width), image.width - 1);
        const int y = qBound(0, int(fy * image.height), image.height - 1);
        const unsigned char *p = image.pixels + y * image.bytesPerLine + x * 3;
        return qRgb(p[0], p[1], p[2]);
    }

    Plugin::PDFPageImage image;
};

bool isDark(QRgb c)
{
    return qGray(c) < 64;
}

bool isWhite(QRgb c)
{
    return qGray(c) > 240;
}

// A board of a document of its own, shown at a given size.
struct Board
{
    Board(const QString &path, const QSize &size)
    {
        opened = reader && reader->open(path.toUtf8().toStdString());
        if (!opened)
            return;
        view.reset(new PDFBoardView(reader, nullptr));
        const auto pageSize = reader->pageSize();
        view->setPageDetail(reader->pageCount(), pageSize.first / pageSize.second);
        view->resize(size);
        view->show();
        opened = QTest::qWaitForWindowExposed(view.get()) && waitForImages();
    }

    PDFBook *book() const { return view->getBook(); }

    // Scrolls and waits for the rendering that follows a rest. A plain wait of the rest's length
    // is not enough on a loaded machine: qWait may return before the book's timer has run.
    void scrollTo(int value)
    {
        view->setBookPosition(value);
        const auto *refresh = book()->findChild<QTimer *>();
        QVERIFY(refresh);
        QVERIFY(QTest::qWaitFor([refresh] { return !refresh->isActive(); }, 5000));
        QVERIFY(waitForImages());
    }

    // Every page of the window holds its image at the width drawn.
    bool imagesReady() const
    {
        for (int index : book()->getRenderedPages()) {
            const PDFPage *page = book()->getPageImage(index);
            if (!page->isValid() || page->getWidth() != book()->getPixelWidth())
                return false;
        }
        return true;
    }
    bool waitForImages() const
    {
        return QTest::qWaitFor([this] { return imagesReady(); }, 5000);
    }

    QList<int> rendered() const
    {
        QList<int> pages = book()->getRenderedPages().values();
        std::sort(pages.begin(), pages.end());
        return pages;
    }

    PDFReader reader;
    std::unique_ptr<PDFBoardView> view;
    bool opened = false;
};

// Pages of one grey level each (page i at 20 * i) at whatever width is asked for. A page's
// render can be held back until the test lets it go, as a slow page of a real document would.
class HeldReader : public Plugin::IPDFReader
{
public:
    static int grey(int page) { return 20 * page; }

    bool open(const std::string &) override { return true; }
    int pageCount() override { return 10; }
    std::pair<float, float> pageSize() override { return {400.0f, 400.0f}; }
    Plugin::PDFPageImage renderPage(int page, int width, int height) override
    {
        const std::atomic<bool> never{false};
        return renderPageUnlessAborted(page, width, height, never);
    }
    Plugin::PDFPageImage
    renderPageUnlessAborted(int page, int width, int, const std::atomic<bool> &) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (page == m_held) {
                m_waiting = true;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_held != page; });
                m_waiting = false;
            }
        }
        Plugin::PDFPageImage image;
        image.width = width;
        image.height = width;
        image.bytesPerLine = 3 * width;
        image.pixels = new unsigned char[size_t(3) * width * width];
        std::memset(image.pixels, grey(page), size_t(3) * width * width);
        return image;
    }

    void hold(int page)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = page;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = -1;
        m_changed.notify_all();
    }
    bool waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = -1;
    bool m_waiting = false;
};

// A view of a HeldReader's ten pages at 400 x 300, shown with its first page drawn; null
// when it is not.
std::unique_ptr<PDFBoardView> shownHeldView(PDFReader &reader)
{
    std::unique_ptr<PDFBoardView> view(new PDFBoardView(reader, nullptr));
    view->setPageDetail(10, 1.0);
    view->resize(400, 300);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()) ||
        !QTest::qWaitFor([&] { return view->getBook()->getPageImage(0)->isValid(); }, 5000))
        return nullptr;
    return view;
}

QImage randomImage(QImage::Format format, int width, int height)
{
    QImage image(width, height, format);
    QRandomGenerator random(width * 31 + height);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | (format == QImage::Format_RGB32 ? 0xff000000u : 0u);
    }
    return image;
}

} // namespace

class PDFBookTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void plugin_data();
    void plugin();
    void openFails_data();
    void openFails();

    void renderedPages_data();
    void renderedPages();
    void scrollBurstRendersOnceAfterRest();
    void separators_data();
    void separators();
    void resizeKeepsRelativePosition();
    void pageAndOffset_data();
    void pageAndOffset();
    void everyPageTopNamesItsPage();
    void readyOnceWhenShown();
    void grab();

    void rgb888AsQtConverts_data();
    void rgb888AsQtConverts();
    void pagePixelsAsThePluginRendersThem();
    void heldRenderLeavesTheInterfaceFree_data();
    void heldRenderLeavesTheInterfaceFree();
    void pageWantedAgainAfterItsLateResultWasDropped_data();
    void pageWantedAgainAfterItsLateResultWasDropped();
    void closeDuringARenderDoesNotWaitForIt_data();
    void closeDuringARenderDoesNotWaitForIt();

private:
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
};

void PDFBookTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Test::makePdf(path("square10.pdf"), 10, QSizeF(400, 400)));
    QVERIFY(Test::makePdf(path("a4.pdf"), 3, QSizeF(595, 842)));
    QVERIFY(Test::makePdf(path("one.pdf"), 1, QSizeF(400, 300)));
    QVERIFY(Test::makePdf(path("two.pdf"), 2, QSizeF(400, 300)));
    QVERIFY(Test::makePdf(path("tall999.pdf"), 10, QSizeF(1000, 999)));
    QVERIFY(Test::makePdf(path("long.pdf"), 40, QSizeF(400, 300)));
    QVERIFY(Test::makePdf(path("第一课 分数.pdf"), 2, QSizeF(300, 400)));
    QFile text(path("notes.pdf"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("%PDF-1.4 this is only text\n");
    text.close();
    QFile empty(path("empty.pdf"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
}

void PDFBookTest::plugin_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pages");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("square, first page") << "square10.pdf" << 10 << 1.0 << 0 << 300 << 300;
    QTest::newRow("square, a later page") << "square10.pdf" << 10 << 1.0 << 3 << 250 << 250;
    QTest::newRow("A4 portrait") << "a4.pdf" << 3 << 595.0 / 842 << 2 << 595 << 842;
    QTest::newRow("landscape, odd width") << "one.pdf" << 1 << 4.0 / 3 << 0 << 333 << 250;
    QTest::newRow("CJK file name") << "第一课 分数.pdf" << 2 << 0.75 << 1 << 300 << 400;
}

void PDFBookTest::plugin()
{
    QFETCH(QString, file);
    QFETCH(int, pages);
    QFETCH(double, ratio);
    QFETCH(int, page);
    QFETCH(int, width);
    QFETCH(int, height);

    PDFReader reader;
    QVERIFY(reader);
    QVERIFY(reader->open(m_dir.filePath(file).toUtf8().toStdString()));
    QCOMPARE(reader->pageCount(), pages);
    QCOMPARE(reader->pageCount(), pages);
    const auto size = reader->pageSize();
    QVERIFY(qAbs(size.first / size.second - ratio) < 1e-3);

    const Rendered rendered(reader->renderPage(page, width, -1));
    QVERIFY(rendered.image.pixels);
    QCOMPARE(rendered.image.width, width);
    QVERIFY(qAbs(rendered.image.height - height) <= 1);
    QVERIFY(rendered.image.bytesPerLine >= 3 * width);
    // The page's own mark, where it was drawn, and white beside it.
    const QRectF mark = Test::markRect(page);
    QVERIFY(isDark(rendered.pixel(mark.center().x(), mark.center().y())));
    QVERIFY(isWhite(rendered.pixel(mark.center().x(), mark.bottom() + 0.05)));
    QVERIFY(isWhite(rendered.pixel(0.75, mark.center().y())));

    // Pages beyond the document and senseless widths give no image.
    for (const auto &args :
         {std::make_pair(-1, width), std::make_pair(pages, width), std::make_pair(page, 0)}) {
        const Rendered none(reader->renderPage(args.first, args.second, -1));
        QVERIFY(!none.image.pixels);
    }
}

void PDFBookTest::openFails_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << "absent.pdf";
    QTest::newRow("text named .pdf") << "notes.pdf";
    QTest::newRow("empty") << "empty.pdf";
    QTest::newRow("folder") << ".";
}

void PDFBookTest::openFails()
{
    QFETCH(QString, file);
    PDFReader reader;
    QVERIFY(reader);
    QVERIFY(!reader->open(m_dir.filePath(file).toUtf8().toStdString()));
    QCOMPARE(reader->pageCount(), 0);
    const Rendered none(reader->renderPage(0, 100, -1));
    QVERIFY(!none.image.pixels);
    // A failed open leaves no document behind: a good one opens afterwards.
    QVERIFY(reader->open(path("one.pdf").toUtf8().toStdString()));
    QCOMPARE(reader->pageCount(), 1);
}

void PDFBookTest::renderedPages_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("pages");
    // 10 square pages 400 px high; the view shows 300 px.
    QTest::newRow("top") << 0 << QList<int>{0, 1};
    QTest::newRow("inside the first page") << 399 << QList<int>{0, 1};
    QTest::newRow("middle, at a page's top") << 1600 << QList<int>{3, 4, 5};
    QTest::newRow("middle, inside a page") << 1750 << QList<int>{3, 4, 5};
    QTest::newRow("last page") << 3600 << QList<int>{8, 9};
    QTest::newRow("end of the range") << 3700 << QList<int>{8, 9};
}

void PDFBookTest::renderedPages()
{
    QFETCH(int, value);
    QFETCH(QList<int>, pages);
    Board board(path("square10.pdf"), QSize(400, 300));
    QVERIFY(board.opened);
    QCOMPARE(board.book()->getPageHeight(), 400);
    QCOMPARE(board.rendered(), (QList<int>{0, 1}));

    board.scrollTo(value);
    QCOMPARE(board.view->getBookPosition(), value);
    QCOMPARE(board.rendered(), pages);
    for (int i = 0; i < board.book()->getPageCount(); ++i) {
        const PDFPage *page = board.book()->getPageImage(i);
        QCOMPARE(page->isValid(), pages.contains(i));
        // Rendered at the width drawn: the view's width at this screen's pixel ratio.
        QCOMPARE(board.book()->getPixelWidth(), qRound(400 * board.view->devicePixelRatioF()));
        if (page->isValid())
            QCOMPARE(page->getWidth(), board.book()->getPixelWidth());
    }
}

void PDFBookTest::scrollBurstRendersOnceAfterRest()
{
    Board board(path("square10.pdf"), QSize(400, 300));
    QVERIFY(board.opened);
    const QList<int> atTop{0, 1};
    QCOMPARE(board.rendered(), atTop);

    // Small steps every 20 ms for half a second: nothing renders meanwhile.
    for (int step = 1; step <= 25; ++step) {
        board.view->setBookPosition(step * 80);
        QTest::qWait(20);
        QCOMPARE(board.rendered(), atTop);
    }
    QElapsedTimer sinceLastStep;
    sinceLastStep.start();
    QTRY_VERIFY_WITH_TIMEOUT(board.rendered() != atTop, 1000);
    QVERIFY(sinceLastStep.elapsed() >= 90);
    QCOMPARE(board.rendered(), (QList<int>{4, 5, 6}));
}

void PDFBookTest::separators_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("separator");
    QTest::newRow("one page") << "one.pdf" << false;
    QTest::newRow("two pages") << "two.pdf" << true;
}

void PDFBookTest::separators()
{
    QFETCH(QString, file);
    QFETCH(bool, separator);
    Board board(m_dir.filePath(file), QSize(400, 300));
    QVERIFY(board.opened);
    PDFBook *book = board.book();
    const int height = book->getPageHeight();
    QCOMPARE(height, 300);

    QImage drawn(book->getBookWidth(), book->getBookHeight(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    book->draw(&painter);
    painter.end();
    const QColor grey(QStringLiteral("#808080"));
    QCOMPARE(drawn.pixelColor(200, height - 1) == grey, separator);
    QVERIFY(drawn.pixelColor(200, height - 2) != grey);
    // The page itself is painted from its image: its mark is there.
    const QRectF mark = Test::markRect(0);
    QVERIFY(isDark(drawn.pixel(int(mark.center().x() * 400), int(mark.center().y() * height))));
}

void PDFBookTest::resizeKeepsRelativePosition()
{
    Board board(path("square10.pdf"), QSize(400, 300));
    QVERIFY(board.opened);
    QCOMPARE(board.view->getBookHeight(), 4000);
    board.scrollTo(1000);
    QCOMPARE(board.rendered(), (QList<int>{1, 2, 3}));

    board.view->resize(800, 300);
    QCOMPARE(board.view->getBookHeight(), 8000);
    QCOMPARE(board.view->getBookPosition(), 2000);
    // Rendered anew at the new width, asked for at once without waiting for the timer.
    QCOMPARE(board.rendered(), (QList<int>{1, 2, 3}));
    QVERIFY(board.waitForImages());
    const PDFPage *page = board.book()->getPageImage(2);
    QCOMPARE(page->getWidth(), 800);

    // Refreshing at the same width renders nothing again.
    const qint64 key = page->getImage().cacheKey();
    board.view->refresh();
    QTest::qWait(160);
    QCOMPARE(page->getImage().cacheKey(), key);
}

void PDFBookTest::pageAndOffset_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QList<int>>("rendered");
    // Pages 999 px high.
    QTest::newRow("inside page 2") << 2000 << 2 << 2 << QList<int>{1, 2, 3};
    QTest::newRow("top of page 2") << 1998 << 2 << 0 << QList<int>{1, 2, 3};
    QTest::newRow("last row of page 1") << 1997 << 1 << 998 << QList<int>{0, 1, 2};
    QTest::newRow("top") << 0 << 0 << 0 << QList<int>{0, 1};
}

void PDFBookTest::pageAndOffset()
{
    QFETCH(int, value);
    QFETCH(int, page);
    QFETCH(int, offset);
    QFETCH(QList<int>, rendered);
    Board board(path("tall999.pdf"), QSize(1000, 300));
    QVERIFY(board.opened);
    QCOMPARE(board.view->getPageHeight(), 999);
    board.scrollTo(value);
    QCOMPARE(board.view->getPage(), page);
    QCOMPARE(board.view->getPageOffset(), offset);
    QCOMPARE(board.rendered(), rendered);

    // A drawing's place survives the trip through page-relative offsets.
    const QPointF point(30, 2500);
    const BoardOffset found = board.view->convertPositionToOffset(point, -1);
    QCOMPARE(int(found.page), 2);
    QCOMPARE(found.x, 30.0);
    QCOMPARE(found.y, 2500.0 - 2 * 999);
    QCOMPARE(board.view->convertOffsetToPosition(found), point);
    const BoardOffset onPage = board.view->convertPositionToOffset(point, 1);
    QCOMPARE(int(onPage.page), 1);
    QCOMPARE(onPage.y, 2500.0 - 999);
}

void PDFBookTest::everyPageTopNamesItsPage()
{
    Board board(path("long.pdf"), QSize(400, 250));
    QVERIFY(board.opened);
    const int height = board.view->getPageHeight();
    QCOMPARE(height, 300);
    for (int page = 0; page < 40; ++page) {
        board.view->setBookPosition(page * height);
        QCOMPARE(board.view->getBookPosition(), page * height);
        QCOMPARE(board.view->getPage(), page);
        QCOMPARE(board.view->getPageOffset(), 0);
    }
}

void PDFBookTest::readyOnceWhenShown()
{
    // Laid out while its window is hidden, as a board in a background tab is.
    PDFReader reader;
    QVERIFY(reader->open(path("two.pdf").toUtf8().toStdString()));
    QWidget window;
    window.resize(400, 300);
    auto *view = new PDFBoardView(reader, &window);
    QSignalSpy ready(view, &BoardView::ready);
    view->resize(400, 300);
    QVERIFY(!view->isReady());
    QCOMPARE(ready.count(), 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->isReady());
    QCOMPARE(ready.count(), 1);
    view->resize(300, 200);
    window.hide();
    window.show();
    QCOMPARE(ready.count(), 1);
}

void PDFBookTest::grab()
{
    Board board(path("a4.pdf"), QSize(480, 360));
    QVERIFY(board.opened);
    const int height = board.view->getPageHeight();
    board.scrollTo(height - 120);
    const QImage image = board.view->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/pdf-board.png")));
    // The separator between the first two pages crosses the view 119 px down.
    QCOMPARE(image.pixelColor(100, 119), QColor(QStringLiteral("#808080")));
}

void PDFBookTest::rgb888AsQtConverts_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("padding"); // bytes after each row of the copy
    QTest::newRow("the renderer's format") << int(QImage::Format_RGB32) << 400 << 0;
    QTest::newRow("odd width, padded rows") << int(QImage::Format_RGB32) << 333 << 5;
    QTest::newRow("another format") << int(QImage::Format_ARGB32_Premultiplied) << 97 << 3;
}

// The plug-in converts its renderer's image once, straight into the buffer it hands over: the
// bytes must be those of the conversion it made before through an intermediate image.
void PDFBookTest::rgb888AsQtConverts()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, padding);
    const QImage image = randomImage(QImage::Format(format), width, 7);
    const QImage expected = image.convertToFormat(QImage::Format_RGB888);
    const int bytesPerLine = 3 * width + padding;
    std::vector<unsigned char> copy(size_t(bytesPerLine) * 7, 0xee);
    Plugin::copyToRgb888(image, copy.data(), bytesPerLine);
    for (int y = 0; y < 7; ++y) {
        const QByteArray row(reinterpret_cast<const char *>(copy.data()) + y * bytesPerLine,
                             3 * width);
        QCOMPARE(row,
                 QByteArray(reinterpret_cast<const char *>(expected.constScanLine(y)), 3 * width));
    }
}

// What the book shows is what the plug-in renders at that width, pixel for pixel.
void PDFBookTest::pagePixelsAsThePluginRendersThem()
{
    Board board(path("a4.pdf"), QSize(333, 300));
    QVERIFY(board.opened);
    board.scrollTo(board.view->getPageHeight());
    PDFReader direct;
    QVERIFY(direct->open(path("a4.pdf").toUtf8().toStdString()));
    for (int index : board.rendered()) {
        const QImage shown = board.book()->getPageImage(index)->getImage();
        QCOMPARE(shown.width(), board.book()->getPixelWidth());
        const Rendered rendered(direct->renderPage(index, shown.width(), -1));
        QVERIFY(rendered.image.pixels);
        const QImage expected(rendered.image.pixels, rendered.image.width, rendered.image.height,
                              rendered.image.bytesPerLine, QImage::Format_RGB888);
        QCOMPARE(shown.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != expected.pixel(x, y);
        }
        QCOMPARE(differing, 0);
    }
}

void PDFBookTest::heldRenderLeavesTheInterfaceFree_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("width"); // of page 5 at the end; 0: no image
    QTest::newRow("page stays in view") << "" << 400;
    QTest::newRow("scrolled away") << "scroll" << 0;
    QTest::newRow("resized") << "resize" << 800;
}

// Page 5's render is held back on the rendering thread; the interface goes on meanwhile, and
// what arrives late is shown only when it still fits what is on screen.
void PDFBookTest::heldRenderLeavesTheInterfaceFree()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, width);
    HeldReader held;
    PDFReader reader(QSharedPointer<Plugin::IPDFReader>(&held, [](Plugin::IPDFReader *) {}));
    // The view does not wait for its rendering thread; the reader here is not the thread's to
    // keep, so its render ends before the reader goes.
    const auto rendersEnd = qScopeGuard([] { PDFPageRenderer::waitForClosed(); });
    const std::unique_ptr<PDFBoardView> view = shownHeldView(reader);
    QVERIFY(view);
    // Gone before the view, whose rendering thread it may still hold when a check fails.
    const auto releaseAtEnd = qScopeGuard([&] { held.release(); });
    PDFBook *book = view->getBook();
    const PDFPage *page = book->getPageImage(5);
    // Noted after the book has taken each result.
    QList<QPair<int, int>> delivered;
    bool validOnDelivery = false;
    connect(
        book->findChild<PDFPageRenderer *>(), &PDFPageRenderer::rendered, book,
        [&](int index, int at) {
            delivered.append({index, at});
            // Whether the book took the held render when it came.
            if (index == 5 && at == 400)
                validOnDelivery = page->isValid() && page->getWidth() == at;
        },
        Qt::QueuedConnection);

    held.hold(5);
    view->setBookPosition(5 * 400);
    QTRY_VERIFY_WITH_TIMEOUT(held.waiting(), 5000);
    bool fired = false;
    QTimer::singleShot(20, book, [&] { fired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fired, 5000);
    QVERIFY(!page->isValid());

    if (meanwhile == QLatin1String("scroll")) {
        view->setBookPosition(0);
        QTRY_COMPARE_WITH_TIMEOUT(book->getRenderedPages(), (QSet<int>{0, 1}), 5000);
    } else if (meanwhile == QLatin1String("resize")) {
        view->resize(800, 300);
        QCOMPARE(book->getPixelWidth(), 800);
    }
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(delivered.contains(qMakePair(5, 400)), 5000);
    QCOMPARE(validOnDelivery, width == 400);
    if (width == 0) {
        QVERIFY(!page->isValid());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(page->isValid() && page->getWidth() == width, 5000);
    // Shown where page 5 lies in the view.
    const QImage image = view->grab().toImage();
    const QPoint inside = view->mapFromScene(QPointF(width / 2, 5 * view->getPageHeight() + 10));
    QCOMPARE(qGray(image.pixel(inside)), HeldReader::grey(5));
}

void PDFBookTest::closeDuringARenderDoesNotWaitForIt_data()
{
    QTest::addColumn<QString>("page");
    // The plug-in can stop between the fills; a picture is one operator it draws to the end.
    QTest::newRow("600 fills") << "fills";
    QTest::newRow("one 9000 px picture") << "picture";
}

// A heavy page is being rendered when its board closes (the window went): closing never waits
// for the render, whatever the page holds. The render stops or ends on its own thread, which
// then lets go of the reader.
void PDFBookTest::closeDuringARenderDoesNotWaitForIt()
{
    QFETCH(QString, page);
    const QString heavy = path("heavy-") + page + QStringLiteral(".pdf");
    QVERIFY(page == QLatin1String("fills") ? Test::makeHeavyPdf(heavy, 600)
                                           : Test::makePicturePdf(heavy, 9000));
    auto reader = std::make_unique<PDFReader>();
    QVERIFY(*reader && (*reader)->open(heavy.toUtf8().toStdString()));
    // The whole render at the board's width, as long as this machine takes now.
    QElapsedTimer whole;
    whole.start();
    QVERIFY(Rendered((*reader)->renderPage(0, 800, -1)).image.pixels);
    const qint64 wholeMs = whole.elapsed();
    qInfo() << "the heavy page renders in" << wholeMs << "ms";

    std::unique_ptr<PDFBoardView> view(new PDFBoardView(*reader, nullptr));
    view->setPageDetail(1, 0.75);
    view->resize(800, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // The render starts as the view is first laid out: well into it, with most of it to come.
    QTest::qWait(int(wholeMs / 20));
    QVERIFY(!view->getBook()->getPageImage(0)->isValid());
    QElapsedTimer closing;
    closing.start();
    view.reset();
    const qint64 closeMs = closing.elapsed();
    qInfo() << "closing during the render took" << closeMs << "ms";
    // Bound by what the render has left, so that a loaded machine slows both alike.
    QVERIFY2(closeMs < wholeMs / 2,
             qPrintable(
                 QStringLiteral("closing took %1 ms of a %2 ms render").arg(closeMs).arg(wholeMs)));

    // The window's reader goes with it; the rendering thread frees it once it is done.
    const QWeakPointer<Plugin::IPDFReader> plugin = reader->shared();
    reader.reset();
    QTRY_VERIFY_WITH_TIMEOUT(plugin.isNull(), int(5 * wholeMs) + 5000);
}

void PDFBookTest::pageWantedAgainAfterItsLateResultWasDropped_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("scrolled away and back") << "scroll";
    QTest::newRow("resized and back") << "resize";
}

// Page 5's render at 400 px comes back when the view no longer wants it and is dropped; then the
// view comes back to page 5 at 400 px. Page 5 must be rendered again: its image is gone. (The
// rendering thread is no longer busy with it once it has handed it over: both happen under one
// lock.)
void PDFBookTest::pageWantedAgainAfterItsLateResultWasDropped()
{
    QFETCH(QString, meanwhile);
    HeldReader held;
    PDFReader reader(QSharedPointer<Plugin::IPDFReader>(&held, [](Plugin::IPDFReader *) {}));
    const auto rendersEnd = qScopeGuard([] { PDFPageRenderer::waitForClosed(); });
    const std::unique_ptr<PDFBoardView> view = shownHeldView(reader);
    QVERIFY(view);
    PDFBook *book = view->getBook();
    const PDFPage *page = book->getPageImage(5);
    auto *renderer = book->findChild<PDFPageRenderer *>();
    QVERIFY(renderer);

    // After the book's own connection: delivered once the book has dealt with the result.
    bool dropped = false;
    connect(
        renderer, &PDFPageRenderer::rendered, book,
        [&](int index, int at) {
            // Not taken: the page holds no image at 400 px (the thread may have rendered it
            // at the new width meanwhile).
            if (index == 5 && at == 400)
                dropped = !page->isValid() || page->getWidth() != 400;
        },
        Qt::QueuedConnection);
    // Lets the rendering thread go before its end is waited for.
    const auto releaseAll = qScopeGuard([&] { held.release(); });

    held.hold(5);
    view->setBookPosition(5 * 400);
    QTRY_VERIFY_WITH_TIMEOUT(held.waiting(), 5000);
    if (meanwhile == QLatin1String("scroll")) {
        view->setBookPosition(0);
        QTRY_COMPARE_WITH_TIMEOUT(book->getRenderedPages(), (QSet<int>{0, 1}), 5000);
    } else {
        view->resize(800, 300);
        QCOMPARE(book->getPixelWidth(), 800);
    }
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(dropped, 5000);

    if (meanwhile == QLatin1String("scroll")) {
        view->setBookPosition(5 * 400);
        QTRY_COMPARE_WITH_TIMEOUT(book->getRenderedPages(), (QSet<int>{4, 5, 6}), 5000);
    } else {
        view->resize(400, 300);
        QCOMPARE(book->getPixelWidth(), 400);
        QCOMPARE(book->getRenderedPages(), (QSet<int>{4, 5, 6}));
    }
    // Page 5 is asked for first: by the time its neighbours are shown, it is too.
    const auto shownAt400 = [&](int index) {
        const PDFPage *other = book->getPageImage(index);
        return other->isValid() && other->getWidth() == 400;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shownAt400(4) && shownAt400(6), 5000);
    QVERIFY(shownAt400(5));
}

QObject *createPDFBookTest()
{
    return new PDFBookTest;
}

#include "tst_pdfbook.moc"
