// What the main thread pays to draw the first-run window's illustrations, which animate (see
// README.md).
//
//   bench_onboarding_art [benchmark flags]
//
// Each scene is laid out at the size the window gives it and drawn whole into an image, as one frame
// of its animation; a symbol alone is drawn at the size the scenes use most.

#include "ui/foundation/Symbols.h"
#include "ui/onboarding/art/OnboardingArt.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

void BM_SceneFrame(benchmark::State& state)
{
    const auto step = static_cast<OnboardingStep>(state.range(0));
    OnboardingArt art(step, OnboardingStatus{}, 0);
    art.resize(520, 600);
    QImage frame(art.size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        art.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SceneFrame)
    ->ArgName("step")
    ->Arg(int(OnboardingStep::welcome))
    ->Arg(int(OnboardingStep::finder))
    ->Arg(int(OnboardingStep::rosace))
    ->Arg(int(OnboardingStep::intelligence))
    ->Arg(int(OnboardingStep::firstTidy))
    ->Unit(benchmark::kMicrosecond);

void BM_SymbolPaint(benchmark::State& state)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(0, 0, 24, 24), QStringLiteral("doc.text"), Qt::black);
    }
}
BENCHMARK(BM_SymbolPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
