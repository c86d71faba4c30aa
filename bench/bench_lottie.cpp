// Frames per second the Lottie render thread prepares, against rlottie's renderSync of the
// same frames in a plain loop.
#include "Common/BatchRenderer.h"
#include "Common/ILottie.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>

#include <benchmark/benchmark.h>
#include <rlottie.h>

#include <vector>

namespace {

// Both benchmarks step through frames 0 to 59 and count 60 items per iteration, so their rates
// compare directly.
const int kFrames = 60;

// A file that cannot be opened gives an empty array, which the plain loop meets as a failed parse.
QByteArray animationData()
{
    QFile file(QStringLiteral(LS_BENCH_DIR "/lottie/bench400.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

class Animator : public LS::ILottie
{
public:
    explicit Animator(const QByteArray &content) : m_content(content) {}
    // The end frame is inclusive: 60 frames starting at 0 end at 59.
    int getEndFrame() const override { return kFrames - 1; }
    int getStartFrame() const override { return 0; }
    QByteArray getSourceContent() const override { return m_content; }

private:
    QByteArray m_content;
};

void BM_RlottieRenderSync(benchmark::State &state)
{
    const QByteArray json = animationData();
    auto animation = rlottie::Animation::loadFromData(std::string(json.constData(), json.size()),
                                                      std::string(), std::string(), false);
    if (!animation) {
        state.SkipWithError("animation cannot be parsed");
        return;
    }
    size_t width = 0;
    size_t height = 0;
    animation->size(width, height);
    // One buffer serves every frame, so the timed loop allocates no pixels.
    std::vector<uint32_t> buffer(width * height);
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            // The last argument is bytes per line, four for each 32-bit pixel: a width of 400
            // gives 1600.
            rlottie::Surface surface(buffer.data(), width, height, width * 4);
            animation->renderSync(size_t(frame), surface, false);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RlottieRenderSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The consumer hands each frame back as soon as it is ready, as a view painting at full speed
// would; the thread prepares the next ones meanwhile.
void BM_RenderThread(benchmark::State &state)
{
    Animator animator(animationData());
    BatchRenderer *renderer = BatchRenderer::instance();
    QSemaphore ready;
    // The direct connection runs the lambda on the emitting thread. This thread runs no event loop
    // while it waits, so a queued call would never arrive.
    QObject::connect(
        renderer, &BatchRenderer::frameReady, renderer,
        [&ready](LS::ILottie *, int) { ready.release(); }, Qt::DirectConnection);
    renderer->registerAnimator(&animator);
    renderer->start();
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            // A release that comes before acquire stays counted in the semaphore, so no wake-up is
            // lost. One meant for another frame only causes another look.
            while (!renderer->getFrame(&animator, frame))
                ready.acquire();
            renderer->frameRendered(&animator, frame);
            // The position lives outside the timed loop and wraps from 59 to 0, so each iteration
            // carries on where the last one ended.
            frame = (frame + 1) % kFrames;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    // The animator and the semaphore are locals, so the shared renderer has to let go of both
    // before this function returns.
    renderer->deregisterAnimator(&animator);
    QObject::disconnect(renderer, &BatchRenderer::frameReady, renderer, nullptr);
}
BENCHMARK(BM_RenderThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
