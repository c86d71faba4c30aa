// Cost of one 1280x720 I420 frame through DisplayOneFrame to uploaded textures, against
// libyuv's plain I420Copy of the same frame. Needs a display with OpenGL (run under xvfb-run).
#include "Common/VideoDisplayOpenGLWidgetImpl.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

#include <benchmark/benchmark.h>
#include <libyuv/convert.h>

#include <vector>

namespace {

const int kWidth = 1280;
const int kHeight = 720;

struct Frame
{
    Frame()
    {
        for (int p = 0; p < 3; ++p) {
            const int w = p == 0 ? kWidth : kWidth / 2;
            const int h = p == 0 ? kHeight : kHeight / 2;
            data[p].resize(size_t(w) * size_t(h));
            for (size_t i = 0; i < data[p].size(); ++i)
                data[p][i] = uint8_t(i * 7 + p * 50);
            planes[p] = data[p].data();
            strides[p] = w;
        }
    }
    std::vector<uint8_t> data[3];
    const unsigned char *planes[3];
    int strides[3];
};

// Opens paintGL, so one frame can be taken through the upload without waiting for the screen.
class Surface : public LS::VideoDisplayOpenGLWidgetImpl
{
public:
    void uploadNow()
    {
        makeCurrent();
        paintGL();
        context()->functions()->glFinish();
        doneCurrent();
    }
};

void BM_I420Copy(benchmark::State &state)
{
    Frame frame;
    std::vector<uint8_t> y(size_t(kWidth) * kHeight), u(size_t(kWidth / 2) * kHeight / 2),
        v(size_t(kWidth / 2) * kHeight / 2);
    for (auto _ : state) {
        libyuv::I420Copy(frame.planes[0], frame.strides[0], frame.planes[1], frame.strides[1],
                         frame.planes[2], frame.strides[2], y.data(), kWidth, u.data(), kWidth / 2,
                         v.data(), kWidth / 2, kWidth, kHeight);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_I420Copy)->Unit(benchmark::kMicrosecond);

void BM_DisplayOneFrameToTexture(benchmark::State &state)
{
    Frame frame;
    // Small on screen, so the draw adds little to the copy and the upload.
    Surface surface;
    surface.resize(64, 36);
    surface.show();
    if (!QTest::qWaitForWindowExposed(&surface) || !surface.isValid()) {
        state.SkipWithError("no OpenGL surface");
        return;
    }
    for (auto _ : state) {
        surface.DisplayOneFrame(frame.planes, frame.strides, kWidth, kHeight);
        surface.uploadNow();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisplayOneFrameToTexture)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
