// Lines per second through the file log against a plain buffered write of the same
// lines, and the time a caller spends in one log call.
#include "Base/log/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString kText = QStringLiteral(
    "File:(client/ClassroomWindow/ClassroomWindow.cpp) Line:(1234)  onUserStateChanged uid: "
    "1234567 state: 23 room: 998877");

QString FormattedLine()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
           + QStringLiteral("[INFO]:") + kText + QStringLiteral("\r\n");
}

// Every log call of a run, start to file written and closed.
void BM_LogToFile(benchmark::State &state)
{
    const int lines = int(state.range(0));
    LS::Log *log = LS::Log::GetInstance();
    log->SetKey(QStringLiteral("Bench"));
    for (auto _ : state) {
        log->Init();
        const auto start = Clock::now();
        for (int i = 0; i < lines; ++i)
            log->LogMsg(LS::LOG_LEVEL_INFO, kText);
        log->UnInit(); // waits until the writer has written and flushed everything
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// The same lines, formatted beforehand, written through one buffered stream.
void BM_PlainBufferedWrite(benchmark::State &state)
{
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    QStringList formatted;
    for (int i = 0; i < lines; ++i)
        formatted << FormattedLine();
    for (auto _ : state) {
        const auto start = Clock::now();
        QFile file(dir.filePath(QStringLiteral("plain.txt")));
        file.open(QIODevice::WriteOnly);
        QTextStream stream(&file);
        stream.setCodec("utf-8");
        for (const QString &line : qAsConst(formatted))
            stream << line;
        stream.flush();
        file.close();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// Time spent inside each call on the calling thread while the writer drains.
void BM_LogCallLatency(benchmark::State &state)
{
    const int calls = int(state.range(0));
    LS::Log *log = LS::Log::GetInstance();
    log->SetKey(QStringLiteral("Bench"));
    std::vector<double> nanos(size_t(calls), 0.0);
    for (auto _ : state) {
        log->Init();
        for (int i = 0; i < calls; ++i) {
            const auto start = Clock::now();
            log->LogMsg(LS::LOG_LEVEL_INFO, kText);
            nanos[size_t(i)] = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        }
        log->UnInit();
    }
    std::sort(nanos.begin(), nanos.end());
    state.counters["p50_ns"] = nanos[nanos.size() / 2];
    state.counters["p99_ns"] = nanos[nanos.size() * 99 / 100];
    state.counters["max_ns"] = nanos.back();
}

} // namespace

BENCHMARK(BM_LogToFile)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBufferedWrite)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogCallLatency)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Keep the log files away from the user's own data.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
