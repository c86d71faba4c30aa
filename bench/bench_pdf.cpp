// The cost of a PDF page as the client gets it, at the width the board draws it, against
// pdftoppm rendering the same pages of the same documents at the same width in the same run;
// and the longest the interface thread stalls while a board of each document turns its pages.
// The documents are real manuals that scripts/bench.sh fetches (LS_BENCH_PDF_DIR); none is
// part of the tree.

#include "Base/InstallSettings.h"
#include "ClassroomWindow/Canvas/PDF/PDFBoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFBook.h"
#include "ClassroomWindow/Canvas/PDF/PDFPage.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"
#include "IPDFReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Pages from the start of each document: enough to meet its text, tables and figures.
const int kPages = 12;

QStringList g_documents;
QString g_pdftoppm;
int g_width = 1512;

struct Cost
{
    double wall = 0;
    double cpu = 0;
};

std::vector<Cost> g_ours;
std::vector<Cost> g_baseline;
std::vector<double> g_stalls;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template<typename Work> Cost measure(int who, Work work)
{
    const double cpu = cpuSeconds(who);
    const auto begin = std::chrono::steady_clock::now();
    if (!work())
        return Cost{-1, -1};
    return Cost{std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
                cpuSeconds(who) - cpu};
}

bool renderOurs(const QString &path)
{
    LS::PDFReader reader;
    if (!reader || !reader->open(path.toUtf8().toStdString()))
        return false;
    const int pages = std::min(kPages, reader->pageCount());
    for (int i = 0; i < pages; ++i) {
        LS::PDFPage page(i);
        page.generate(reader->renderPage(i, g_width, -1));
        if (!page.isValid() || page.getWidth() != g_width)
            return false;
    }
    return true;
}

bool renderBaseline(const QString &path)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(g_pdftoppm,
                  {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QString::number(kPages), QStringLiteral("-scale-to-x"), QString::number(g_width),
                   QStringLiteral("-scale-to-y"), QStringLiteral("-1"), path});
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

void BM_PdfPages(benchmark::State &state)
{
    for (auto _ : state) {
        Cost ours;
        Cost baseline;
        for (const QString &path : qAsConst(g_documents)) {
            const Cost theirs = measure(RUSAGE_CHILDREN, [&] { return renderBaseline(path); });
            const Cost mine = measure(RUSAGE_SELF, [&] { return renderOurs(path); });
            if (theirs.wall < 0 || mine.wall < 0) {
                state.SkipWithError(qPrintable(QStringLiteral("cannot render ") + path));
                return;
            }
            baseline.wall += theirs.wall;
            baseline.cpu += theirs.cpu;
            ours.wall += mine.wall;
            ours.cpu += mine.cpu;
        }
        g_ours.push_back(ours);
        g_baseline.push_back(baseline);
        state.SetIterationTime(ours.wall);
    }
    state.SetItemsProcessed(state.iterations() * kPages * g_documents.size());
}

// Turns a board of the document page by page, each turn waiting for the page to be shown, and
// returns the longest gap between the ticks of a 1 ms timer on the interface thread.
double longestStall(const QString &path)
{
    LS::PDFReader reader;
    if (!reader || !reader->open(path.toUtf8().toStdString()))
        return -1;
    const int pages = std::min(kPages, reader->pageCount());
    const auto size = reader->pageSize();
    LS::PDFBoardView view(reader, nullptr);
    view.setPageDetail(pages, size.first / size.second);
    // As wide as the board draws, at a screen's height.
    view.resize(g_width, g_width * 9 / 16);
    view.show();
    LS::PDFBook *book = view.getBook();
    const auto shown = [&](int page) {
        const LS::PDFPage *image = book->getPageImage(page);
        return image->isValid() && image->getWidth() == book->getPixelWidth();
    };
    if (!QTest::qWaitFor([&] { return view.isReady() && shown(0); }, 60000))
        return -1;

    // An event loop of its own: polling for the page would sleep on this thread between looks.
    QEventLoop loop;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    int page = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
        if (!shown(page))
            return;
        if (++page == pages) {
            loop.quit();
            return;
        }
        view.setBookPosition(page * view.getPageHeight());
    });
    QTimer::singleShot(120000, &loop, [&] {
        page = -1;
        loop.quit();
    });
    sinceTick.start();
    ticks.start();
    loop.exec();
    if (page < 0)
        return -1;
    return longest / 1e6;
}

void BM_PageTurns(benchmark::State &state)
{
    for (auto _ : state) {
        double longest = 0;
        for (const QString &path : qAsConst(g_documents)) {
            const double stall = longestStall(path);
            if (stall < 0) {
                state.SkipWithError(qPrintable(QStringLiteral("cannot turn ") + path));
                return;
            }
            longest = std::max(longest, stall);
        }
        g_stalls.push_back(longest);
        state.SetIterationTime(longest / 1e3);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

BENCHMARK(BM_PdfPages)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageTurns)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    LS::InstallSettings::SetFrameworksDir(QStringLiteral(LS_PDF_PLUGIN_DIR));
    if (qEnvironmentVariableIsSet("LS_BENCH_PDF_WIDTH"))
        g_width = qEnvironmentVariableIntValue("LS_BENCH_PDF_WIDTH");
    const QDir folder(qEnvironmentVariable("LS_BENCH_PDF_DIR"));
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        g_documents << file.absoluteFilePath();
    g_pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (g_documents.isEmpty() || g_pdftoppm.isEmpty()) {
        printf("no documents in LS_BENCH_PDF_DIR or no pdftoppm: nothing measured\n");
        return 0;
    }
    printf("%d documents, the first %d pages of each, %d px wide\n", int(g_documents.size()),
           kPages, g_width);
    benchmark::RunSpecifiedBenchmarks();
    std::vector<double> wall;
    std::vector<double> cpu;
    for (size_t i = 0; i < g_ours.size(); ++i) {
        wall.push_back(g_ours[i].wall / g_baseline[i].wall);
        cpu.push_back(g_ours[i].cpu / g_baseline[i].cpu);
    }
    printf("\n%-34s %10s %10s\n", "median of runs", "wall", "CPU");
    printf("%-34s %10.2f %10.2f  (ours / pdftoppm; goal <= 1.5)\n", "page at the drawn width",
           median(wall), median(cpu));
    if (!g_stalls.empty())
        printf("%-34s %10.1f %10s  (ms, median of runs; goal <= 16.7)\n",
               "longest interface stall on turns", median(g_stalls), "");
    return 0;
}
