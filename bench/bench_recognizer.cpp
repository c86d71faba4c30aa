// Strokes per second and p99 latency per stroke through the recogniser, with and without a
// model, against a plain Arm NN EnqueueWorkload of the same input in the same run.

#include "IRecognizer.h"

#include <armnn/ArmNN.hpp>
#include <armnnTfLiteParser/ITfLiteParser.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using LS::Plugin::IRecognizer;
using LS::Plugin::RecognizerInput;
using LS::Plugin::RecognizerOutput;
using LS::Plugin::RecognizerPoint;
using Recognizer = std::unique_ptr<IRecognizer, DestroyRecognizerFunction>;

// The recognisers and the plain run both load from this one folder, so the two sides are compared
// on the same model.
const std::string kModelFolder = LS_RECOGNIZER_MODEL_DIR;

// A stroke through the corners, sampled every 2 units as the board does.
RecognizerInput polyline(const std::vector<RecognizerPoint> &corners)
{
    // Sampling restarts at each corner, so the last gap of a segment may be shorter than 2: (0,0)
    // to (200,100) is about 223.6 long, its last sample lies at 222, and the end corner follows
    // 1.6 later.
    std::vector<RecognizerPoint> points;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const RecognizerPoint a = corners[i];
        const RecognizerPoint b = corners[i + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // The end of a segment is left out because the next segment starts with it, so no corner
        // is stored twice. Two equal corners give length 0, the loop body does not run and nothing
        // is divided by zero.
        for (double d = 0; d < length; d += 2)
            points.push_back({a.x + (b.x - a.x) * d / length, a.y + (b.y - a.y) * d / length});
    }
    // Adds the one corner that no segment starts with. `corners` must not be empty, since back()
    // needs an element.
    points.push_back(corners.back());
    // Width and height stay 0 until withBox fills them in.
    return {0, 0, points};
}

RecognizerInput circle(double radius)
{
    std::vector<RecognizerPoint> corners;
    // One step per 2 units of circumference: radius 80 gives int(251.3) = 251 steps.
    const int steps = int(2 * M_PI * radius / 2);
    // The loop includes i == steps, a full turn, so the last corner falls on the first and the
    // stroke is closed.
    for (int i = 0; i <= steps; ++i) {
        const double angle = 2 * M_PI * i / steps;
        corners.push_back({radius + radius * std::cos(angle), radius + radius * std::sin(angle)});
    }
    return polyline(corners);
}

RecognizerInput withBox(RecognizerInput input)
{
    // The starting bounds lie far outside the strokes used here, so the first point replaces all
    // four.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const RecognizerPoint &p : input.points) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    // Moves the top left of the bounds to the origin. The triangle below has minimum (100,100), so
    // its corner (300,273) becomes (200,173) and the box is 200 by 173.
    for (RecognizerPoint &p : input.points)
        p = {p.x - minX, p.y - minY};
    input.width = maxX - minX;
    input.height = maxY - minY;
    return input;
}

// Strokes the model has to look at.
std::vector<RecognizerInput> closedStrokes()
{
    return {withBox(polyline({{200, 100}, {300, 273}, {100, 273}, {200, 100}})),
            withBox(polyline({{0, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}})),
            withBox(circle(80))};
}

// What a user draws: geometry settles the open strokes, the model the closed ones.
std::vector<RecognizerInput> mixedStrokes()
{
    // Three closed and three open strokes, so a run that cycles through them gives both kinds
    // equal weight.
    std::vector<RecognizerInput> strokes = closedStrokes();
    strokes.push_back(withBox(polyline({{0, 0}, {200, 100}})));
    strokes.push_back(withBox(polyline({{0, 200}, {200, 0}, {140, 0}})));
    strokes.push_back(withBox(polyline({{0, 0}, {200, 0}, {200, 150}})));
    return strokes;
}

struct Fixture
{
    // A null pointer never calls its deleter, so these empty handles can be destroyed even when
    // main returns early.
    Recognizer withoutModel{nullptr, nullptr};
    Recognizer withModel{nullptr, nullptr};

    // The plain run: the same model and input size, nothing of ours around it.
    armnn::IRuntimePtr runtime{nullptr, nullptr};
    armnn::NetworkId network = 0;
    armnn::BindingPointInfo input;
    armnn::BindingPointInfo output;
    std::vector<float> inputData;
    std::vector<float> outputData;
};

// Set only while the benchmarks run; the benchmark functions take no argument of their own through
// which main could pass it.
Fixture *fixture = nullptr;

void reportLatency(benchmark::State &state, std::vector<double> &nanoseconds)
{
    // Sorts the caller's samples in place, so their order in time is lost.
    std::sort(nanoseconds.begin(), nanoseconds.end());
    // With 1000 samples this picks index 990; with a single sample, index 0. The list must hold at
    // least one sample, or size() - 1 wraps around.
    const size_t index = std::min(nanoseconds.size() - 1, size_t(nanoseconds.size() * 0.99));
    state.counters["p99_us"] = nanoseconds[index] / 1000.0;
    state.SetItemsProcessed(int64_t(state.iterations()));
}

template<typename Call> void timed(benchmark::State &state, Call call)
{
    std::vector<double> nanoseconds;
    // Room for every iteration up front keeps push_back from reallocating in the middle of a run.
    nanoseconds.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        // Only the call lies between the two clock readings; storing the sample is left out of the
        // latency, though it still counts in the library's own iteration time.
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto end = std::chrono::steady_clock::now();
        nanoseconds.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    reportLatency(state, nanoseconds);
}

// Without a model the recogniser prints a line for every stroke it cannot settle; it still
// pays for the writes, but they do not bury the report.
class SilencedStdout
{
public:
    SilencedStdout()
    {
        // Text already buffered must go out before the descriptor changes, or it would end up in
        // /dev/null.
        std::cout.flush();
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~SilencedStdout()
    {
        // Flushes while descriptor 1 still points at /dev/null; after the dup2 below, leftover
        // lines would land in the report.
        std::cout.flush();
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    // Member initialisers run before the constructor's body, so this duplicates the real stdout
    // before dup2 replaces it.
    int m_saved = dup(STDOUT_FILENO);
};

void executeStrokes(benchmark::State &state,
                    IRecognizer &recognizer,
                    const std::vector<RecognizerInput> &strokes)
{
    size_t next = 0;
    // Restored when this function returns, before the library prints the result of the run.
    SilencedStdout silenced;
    timed(state, [&] {
        RecognizerOutput output;
        recognizer.execute(strokes[next], output);
        benchmark::DoNotOptimize(output.type);
        // Wraps to the first stroke after the last, so with six strokes the indexes go 0 to 5 and
        // then 0 again.
        next = (next + 1) % strokes.size();
    });
}

void BM_Execute_NoModel_Mixed(benchmark::State &state)
{
    executeStrokes(state, *fixture->withoutModel, mixedStrokes());
}

void BM_Execute_Model_Mixed(benchmark::State &state)
{
    executeStrokes(state, *fixture->withModel, mixedStrokes());
}

void BM_Execute_Model_Closed(benchmark::State &state)
{
    executeStrokes(state, *fixture->withModel, closedStrokes());
}

void BM_ArmNN_EnqueueWorkload(benchmark::State &state)
{
    // The tensors only point at the fixture's buffers, so they are built once, outside the timing,
    // and the vectors must not be resized while they are in use.
    const armnn::InputTensors inputs{
        {fixture->input.first,
         armnn::ConstTensor(fixture->input.second, fixture->inputData.data())}};
    const armnn::OutputTensors outputs{
        {fixture->output.first, armnn::Tensor(fixture->output.second, fixture->outputData.data())}};
    timed(state, [&] {
        fixture->runtime->EnqueueWorkload(fixture->network, inputs, outputs);
        benchmark::DoNotOptimize(fixture->outputData.data());
    });
}

bool loadPlainNetwork(Fixture &f)
{
    armnnTfLiteParser::ITfLiteParserPtr parser = armnnTfLiteParser::ITfLiteParser::Create();
    armnn::INetworkPtr network =
        parser->CreateNetworkFromBinaryFile((kModelFolder + "/shape.tflite").c_str());
    f.input = parser->GetNetworkInputBindingInfo(0, parser->GetSubgraphInputTensorNames(0)[0]);
    f.output = parser->GetNetworkOutputBindingInfo(0, parser->GetSubgraphOutputTensorNames(0)[0]);
    f.runtime = armnn::IRuntime::Create(armnn::IRuntime::CreationOptions());
    armnn::IOptimizedNetworkPtr optimized =
        armnn::Optimize(*network, {armnn::Compute::CpuRef}, f.runtime->GetDeviceSpec());
    std::string error;
    // LoadNetwork takes over the optimised network and writes the id that EnqueueWorkload later
    // needs. A null result from Optimize is caught first.
    if (!optimized || f.runtime->LoadNetwork(f.network, std::move(optimized), error, {}) !=
                          armnn::Status::Success)
        return false;
    // The buffers are sized from the model's own tensor shapes, as EnqueueWorkload reads and
    // writes them through bare pointers.
    f.inputData.assign(f.input.second.GetNumElements(), 1.0f);
    f.outputData.assign(f.output.second.GetNumElements(), 0.0f);
    return true;
}

} // namespace

BENCHMARK(BM_Execute_NoModel_Mixed);
BENCHMARK(BM_Execute_Model_Mixed);
BENCHMARK(BM_Execute_Model_Closed);
BENCHMARK(BM_ArmNN_EnqueueWorkload);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Fixture f;
    // The recogniser's runtime comes first: the CpuRef backend stays registered with it.
    f.withoutModel = Recognizer(createRecognizer(), destroyRecognizer);
    f.withModel = Recognizer(createRecognizer(), destroyRecognizer);
    // Only withModel gets init; withoutModel is left as created, and that is the whole difference
    // between the two.
    if (!f.withModel->init(kModelFolder) || !loadPlainNetwork(f)) {
        std::fprintf(stderr, "cannot load the model in %s\n", kModelFolder.c_str());
        return 1;
    }
    fixture = &f;
    benchmark::RunSpecifiedBenchmarks();
    fixture = nullptr;
    // Drops the plain runtime while both recognisers are still alive; they go when `f` leaves
    // scope.
    f.runtime.reset();
    benchmark::Shutdown();
    return 0;
}
