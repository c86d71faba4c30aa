// Applying an update patch of 20,000 entries: the updater's unpacking (each file straight to
// its name inside the patch folder, which as a whole is the temporary) against a plain minizip
// loop on the same patch in the same run, and the copy of the unpacked tree over an installed
// bundle (every file replaced, one sync before the replaced files go).

#include "Base/FileUtility.h"
#include "ZipUtility.h"

#include "PlainUnzip.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kEntries = 20000;
constexpr int kFolders = 200;
constexpr int kFileSize = 2048;

QTemporaryDir *g_dir = nullptr;
QString g_zip;
qint64 g_patchSize = 0;
std::vector<double> g_unpack;
std::vector<double> g_plain;
std::vector<double> g_install;

bool makePatch()
{
    g_zip = g_dir->filePath(QStringLiteral("patches/patch_2.0.4.zip"));
    QDir().mkpath(QFileInfo(g_zip).path());
    g_patchSize = writeRandomZip(g_zip, kEntries, kFileSize, 7, [](int i) {
        return i % 50 == 0
                   ? QStringLiteral("Contents/MacOS/tool%1").arg(i)
                   : QStringLiteral("Contents/Resources/res%1/file%2.dat").arg(i % kFolders).arg(i);
    });
    return g_patchSize >= 0;
}

// What earlier runs left unsynced is not charged to the next timed step.
void settle()
{
    LS::FileUtility::SyncToDisk(g_dir->path());
}

void BM_ApplyPatch(benchmark::State &state)
{
    const QString plainDir = g_dir->filePath(QStringLiteral("plain"));
    const QString bundle = g_dir->filePath(QStringLiteral("bundle"));
    for (auto _ : state) {
        QDir(plainDir).removeRecursively();
        QDir(g_dir->filePath(QStringLiteral("patches/patch_2.0.4"))).removeRecursively();
        QDir().mkpath(plainDir);
        settle();

        bool ok = false;
        const double plain =
            timed([&] { return plainExtract(g_zip, plainDir.toStdString()); }, &ok);
        if (!ok) {
            state.SkipWithError("plain extraction failed");
            return;
        }
        settle();
        QString outDir;
        const double unpack =
            timed([&] { return LS::ZipUtility::ZipUncompress(g_zip, outDir); }, &ok);
        if (!ok) {
            state.SkipWithError("unpacking failed");
            return;
        }
        // The bundle holds every file from the run before, so each one is replaced.
        settle();
        const double install =
            timed([&] { return LS::FileUtility::UpdateFile(outDir, bundle); }, &ok);
        if (!ok) {
            state.SkipWithError("copy into the bundle failed");
            return;
        }
        g_plain.push_back(plain);
        g_unpack.push_back(unpack);
        g_install.push_back(install);
        state.SetIterationTime(unpack + install);
    }
}

} // namespace

BENCHMARK(BM_ApplyPatch)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    // On the disk the programs run from, not in a memory file system where a sync costs nothing.
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench_patch-XXXXXX")));
    g_dir = &dir;
    if (!dir.isValid() || !makePatch()) {
        fprintf(stderr, "could not build the patch\n");
        return 1;
    }
    printf("patch: %.1f MB, %d entries, %.1f MB unpacked\n", g_patchSize / 1e6, kEntries,
           double(kEntries) * kFileSize / 1e6);
    benchmark::RunSpecifiedBenchmarks();
    const double unpack = median(g_unpack);
    const double plain = median(g_plain);
    const double install = median(g_install);
    printf("\n%-36s %10s %10s %8s\n", "median of runs (ms)", "ours", "baseline", "ratio");
    if (unpack > 0) {
        printf("%-36s %10.1f %10.1f %8.2f  (baseline time / ours; goal >= 0.9)\n", "unpack patch",
               unpack * 1e3, plain * 1e3, plain / unpack);
        printf("%-36s %10.1f %10.1f %8.2f  (unpack and copy into the bundle)\n", "apply patch",
               (unpack + install) * 1e3, plain * 1e3, plain / (unpack + install));
    }
    return 0;
}
