// Listing a cloud-drive folder of 5,000 files: from the bytes of the service's reply to
// the painted file table (parse, records, sort, model reset, paint), against parsing the
// same reply alone.
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "MainWindow/FileSystem/FileSystemTableModel.h"
#include "MainWindow/FileSystem/FileSystemTableView.h"

#include "Base/Locale.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Times two paths over the same synthetic JSON reply: the parser alone, and the parser followed by
// the model's slot and a synchronous repaint of a shown table. Each pass appends its elapsed time
// to a global vector, which main reads once the benchmarks have run to print medians and their
// ratio. The QApplication in main has to exist before the runs start, because the second path
// builds a widget.
const int kFiles = 5000;

QByteArray listing()
{
    static const char *const suffixes[] = {"pptx", "pdf", "docx", "mp4", "png", "mp3"};
    QJsonArray files;
    for (int i = 0; i < kFiles; ++i) {
        // The suffix cycles with i, so i = 7 takes index 1 and ends in "pdf".
        const QString name = QString::fromUtf8("第%1课 练习材料.%2").arg(i).arg(suffixes[i % 6]);
        files.append(QJsonObject{
            {"filepath", QString(QStringLiteral("/课件/") + name)},
            {"fileurl", QStringLiteral("https://cdn.example.org/drive/%1").arg(i)},
            {"transurl", QStringLiteral("https://cdn.example.org/trans/%1/index.html").arg(i)},
            {"trans_zip_url", QStringLiteral("https://cdn.example.org/trans/%1.zip").arg(i)},
            {"trans_status", i % 50 == 0 ? 1 : 2},
            {"create_time", 1700000000 - i * 37},
            {"file_size", 1048576 + i * 4099},
            {"upload_status", 2},
            {"trans_result_code", 0},
            {"public", false}});
    }
    return QJsonDocument(QJsonObject{{"code", 0},
                                     {"msg", "ok"},
                                     {"cd_dir", QStringLiteral("/课件/")},
                                     {"public", false},
                                     {"dirs", QJsonArray()},
                                     {"files", files}})
        .toJson(QJsonDocument::Compact);
}

// Milliseconds of every run, by benchmark; their medians give the ratio printed at the end.
std::vector<double> g_parseMs;
// Filled across every call of the benchmark function, so the library's shorter trial runs to
// settle the iteration count are in the median too.
std::vector<double> g_paintedMs;

double msSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

double median(std::vector<double> values)
{
    // Sorts its own copy, leaving the caller's order alone. An even count yields the upper middle
    // value: 1, 2, 3, 4 gives index 2, so 3.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ParseListing(benchmark::State &state)
{
    const QByteArray body = listing();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        {
            // The inner block destroys the response before the clock is read, so freeing the
            // records counts as parsing time.
            LS::FSCDResponse resp;
            LS::FileSystemHttpHelper::parseCDResp(body, &resp);
            benchmark::DoNotOptimize(resp.files.size());
        }
        g_parseMs.push_back(msSince(begin));
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ParseListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListingToPaintedTable(benchmark::State &state)
{
    const QByteArray body = listing();
    LS::FileSystemTableView view;
    view.resize(860, 560);
    view.show();
    // Handles the events pending after show() here, so they don't land in the first timed pass.
    QApplication::processEvents();
    LS::FileSystemTableModel *model = view.fileModel();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto resp = QSharedPointer<LS::FSCDResponse>::create();
        LS::FileSystemHttpHelper::parseCDResp(body, resp.data());
        // The reply as the service client hands it to the model.
        QMetaObject::invokeMethod(model, "slotCdReply", Qt::DirectConnection,
                                  Q_ARG(QSharedPointer<LS::FSCDResponse>, resp));
        // repaint() paints before it returns, whereas update() would only queue the work past the
        // clock reading. The direct connection above likewise finishes the slot first.
        view.viewport()->repaint();
        g_paintedMs.push_back(msSince(begin));
        // Checked after the time is stored, so it adds nothing to the measurement.
        if (model->rowCount() != kFiles)
            state.SkipWithError("the table does not hold the listing");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListingToPaintedTable)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin on construction; a value already
    // set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double parse = median(g_parseMs);
    // Stays 0 when a filter leaves out the parse benchmark, and the ratio would then divide by
    // zero.
    if (parse > 0)
        printf("\nmedian ms: reply to painted table %.1f, parsing the reply %.1f, ratio %.2f\n",
               median(g_paintedMs), parse, median(g_paintedMs) / parse);
    return 0;
}
