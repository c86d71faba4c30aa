// Lines per second through the file log, as every qInfo reaches it, against a plain buffered
// write that formats the same lines itself, and the time a caller spends in one log call.
#include "Base/log/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char kFile[] = "client/ClassroomWindow/ClassroomWindow.cpp";
const int kLine = 1234;
const QString kMessage = QStringLiteral("onUserStateChanged uid: 1234567 state: 23 room: 998877");
// Where qInfo's message goes: Qt hands it to the installed handler with its location.
const QMessageLogContext kContext(kFile, kLine, "void onUserStateChanged()", "default");

void LogAsQtDoes()
{
    qt_message_output(QtInfoMsg, kContext, kMessage);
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
            LogAsQtDoes();
        log->UnInit(); // waits until the writer has written and flushed everything
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// The same lines formatted in the loop as plain code would, the local time turned into text
// once a second as ours does, and written on the calling thread through the file's buffer.
void BM_PlainBufferedWrite(benchmark::State &state)
{
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto start = Clock::now();
        QFile out(dir.filePath(QStringLiteral("plain.txt")));
        out.open(QIODevice::WriteOnly);
        qint64 second = -1;
        QByteArray prefix;
        for (int i = 0; i < lines; ++i) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (now / 1000 != second) {
                second = now / 1000;
                prefix = QDateTime::fromMSecsSinceEpoch(second * 1000)
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss."))
                             .toUtf8();
            }
            QByteArray line = prefix;
            line += QByteArray::number(now % 1000).rightJustified(3, '0');
            line += "[INFO]:File:(";
            line += kFile;
            line += ") Line:(";
            line += QByteArray::number(kLine);
            line += ")  ";
            line += kMessage.toUtf8();
            line += "\r\n";
            out.write(line);
        }
        out.close();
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
            LogAsQtDoes();
            nanos[size_t(i)] =
                std::chrono::duration<double, std::nano>(Clock::now() - start).count();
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
