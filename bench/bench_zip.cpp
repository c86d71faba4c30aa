// Unpacking a courseware package through LS::UncompressZipTask against a plain
// minizip loop (open entry, read 4096-byte blocks, write with stdio), each run doing
// both on the same package so they see the same machine load.

#include "MainWindow/Schedule/Cache/UncompressZipTask.h"

#include "PlainUnzip.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kFiles = 2000;
constexpr int kFolders = 20;
constexpr int kFileSize = 32 * 1024;

// Points at a QTemporaryDir local to main, which sets it before makePackage runs and keeps it
// alive until the results are printed.
QTemporaryDir *g_dir = nullptr;
QString g_zip;
qint64 g_packageSize = 0;
std::vector<double> g_ours;
std::vector<double> g_plain;

bool makePackage()
{
    // Deflate brings 64 MB of files down to a package of about 50 MB.
    g_zip = g_dir->filePath(QStringLiteral("package.zip"));
    // The index picks both folder and name: file 41 becomes slides/part1/page41.js, and each of
    // the 20 folders ends up with 100 files.
    g_packageSize = writeRandomZip(g_zip, kFiles, kFileSize, 42, [](int i) {
        return QStringLiteral("slides/part%1/page%2.js").arg(i % kFolders).arg(i);
    });
    // A negative size means the package could not be written, and main then stops before any
    // benchmark runs.
    return g_packageSize >= 0;
}

void BM_Unpack(benchmark::State &state)
{
    const QString oursDir = g_dir->filePath(QStringLiteral("ours"));
    const QString plainDir = g_dir->filePath(QStringLiteral("plain"));
    for (auto _ : state) {
        // Both trees are emptied outside the timed parts, so each run creates its files anew
        // instead of overwriting those of the run before.
        QDir(oursDir).removeRecursively();
        QDir(plainDir).removeRecursively();
        QDir().mkpath(oursDir);
        QDir().mkpath(plainDir);

        bool ok = false;
        const double plain =
            timed([&] { return plainExtract(g_zip, plainDir.toStdString()); }, &ok);
        if (!ok) {
            state.SkipWithError("plain extraction failed");
            return;
        }
        bool finished = false;
        const double ours = timed(
            [&] {
                LS::UncompressZipTask task(g_zip, oursDir);
                // The task is a local object destroyed by this scope, so nothing else may delete
                // it.
                task.setAutoDelete(false);
                // The flag is the task's result: a run() that returns without having emitted
                // taskFinished counts as a failure.
                QObject::connect(&task, &LS::UncompressZipTask::taskFinished,
                                 [&finished] { finished = true; });
                task.run();
                return finished;
            },
            &ok);
        if (!ok) {
            state.SkipWithError("unzip task failed");
            return;
        }
        g_plain.push_back(plain);
        g_ours.push_back(ours);
        // Only the task's own time is reported as the iteration time; the plain time is kept for
        // the ratio in main.
        state.SetIterationTime(ours);
    }
    // Counts unpacked bytes, 2000 * 32768 = 65,536,000 for each iteration.
    state.SetBytesProcessed(state.iterations() * qint64(kFiles) * kFileSize);
}

} // namespace

BENCHMARK(BM_Unpack)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops Qt log messages, so writing them to the console does not add to the timings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    if (!makePackage()) {
        fprintf(stderr, "could not build the package\n");
        return 1;
    }
    printf("package: %.1f MB, %d files, %.1f MB unpacked\n", g_packageSize / 1e6, kFiles,
           double(kFiles) * kFileSize / 1e6);
    benchmark::RunSpecifiedBenchmarks();
    const double ours = median(g_ours);
    const double plain = median(g_plain);
    printf("\n%-30s %10s %10s %8s\n", "median of runs (ms)", "ours", "baseline", "ratio");
    // The task's median is the divisor. A plain median of 900 ms against 1000 ms for the task
    // gives 0.90, which just meets the goal.
    if (ours > 0)
        printf("%-30s %10.1f %10.1f %8.2f  (baseline time / ours; goal >= 0.9)\n", "unpack package",
               ours * 1e3, plain * 1e3, plain / ours);
    return 0;
}
