// Writing plus reading sync commands against Qt's JSON parser re-serialising the same texts.
// Our codec adds the field mapping on top of parsing and writing; the ratio printed at the
// end (ours / QJsonDocument, commands per second) should stay at 0.7 or above.

#include "SyncCmdSamples.h"

#include "Common/Sync/SyncCmdJson.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Measures three round trips over one fixed set of sync commands and prints how the first compares
// with the second. Corpus() builds the commands once and Texts() turns them into JSON once, so the
// runs share the same input. Each benchmark reports its item count, from which the library derives
// a rate; RatioReporter collects those rates by function name and main() divides them after the
// runs.
constexpr size_t kCorpusSize = 100000;

const std::vector<std::shared_ptr<LS::BaseCmd>> &Corpus()
{
    static const std::vector<std::shared_ptr<LS::BaseCmd>> corpus = [] {
        std::vector<std::shared_ptr<LS::BaseCmd>> all;
        all.reserve(kCorpusSize);
        // Seeds rise until the corpus is full, so the loop ends only if All() keeps yielding
        // commands.
        for (int seed = 0; all.size() < kCorpusSize; ++seed) {
            for (auto &cmd : SyncCmdSamples::All(seed)) {
                // The last batch may overshoot: with 30 commands per seed, 3333 seeds give 99990,
                // and the next adds just 10 of its 30.
                if (all.size() < kCorpusSize)
                    all.push_back(std::move(cmd));
            }
        }
        return all;
    }();
    return corpus;
}

const std::vector<QByteArray> &Texts()
{
    static const std::vector<QByteArray> texts = [] {
        std::vector<QByteArray> all;
        all.reserve(kCorpusSize);
        for (const auto &cmd : Corpus())
            all.push_back(LS::ConvertSyncCmdToJson(cmd.get()));
        return all;
    }();
    return texts;
}

void SyncCmdWriteRead(benchmark::State &state)
{
    const auto &corpus = Corpus();
    for (auto _ : state) {
        for (const auto &cmd : corpus) {
            // The text is written afresh for each command rather than taken from Texts(), so
            // writing is timed too.
            const QByteArray text = LS::ConvertSyncCmdToJson(cmd.get());
            benchmark::DoNotOptimize(LS::ConvertJsonToSyncCmd(text));
        }
    }
    // Three iterations count as 300000 items. This call also creates the items_per_second counter
    // that RatioReporter looks up.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(corpus.size()));
}

void QJsonDocumentParseSerialise(benchmark::State &state)
{
    const auto &texts = Texts();
    for (auto _ : state) {
        for (const QByteArray &text : texts)
            benchmark::DoNotOptimize(QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

// For reference: RapidJSON alone, which the codec uses underneath.
void RapidJsonParseSerialise(benchmark::State &state)
{
    const auto &texts = Texts();
    for (auto _ : state) {
        for (const QByteArray &text : texts) {
            rapidjson::Document doc;
            // Passing the length spares the parser from relying on a terminator.
            doc.Parse(text.constData(), size_t(text.size()));
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            doc.Accept(writer);
            // Copying into a QByteArray gives this run the same result type as toJson().
            benchmark::DoNotOptimize(QByteArray(buffer.GetString(), int(buffer.GetSize())));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}

BENCHMARK(SyncCmdWriteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(QJsonDocumentParseSerialise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RapidJsonParseSerialise)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the rates of the runs so that the ratio of this run can be printed.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // The function name leaves out suffixes such as the minimum time, so main() can look
            // up the plain name. Later runs overwrite earlier ones, which lets a median replace
            // single repetitions.
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                rates[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built before any benchmark starts; later calls return the same vectors.
    Corpus();
    Texts();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rates["SyncCmdWriteRead"];
    const double qt = reporter.rates["QJsonDocumentParseSerialise"];
    // A benchmark left out by a filter reads as 0 here, so no ratio is printed and nothing is
    // divided by zero. For example, 350000/s against 500000/s gives 0.70.
    if (ours > 0 && qt > 0) {
        std::printf("sync commands written and read: %.0f/s; QJsonDocument parse and serialise: "
                    "%.0f/s; ratio %.2f (goal >= 0.70)\n",
                    ours, qt, ours / qt);
    }
    benchmark::Shutdown();
    // The goal is only printed: a lower ratio still exits with 0.
    return 0;
}
