// A 24-megapixel JPEG photograph converted to PNG, and reduced to a JPEG of 2048 pixels.

#include "BenchPhoto.h"
#include "execution/images/ImageConversion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& photo()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("photo-24mp.jpg"));
        if (!quorvane::bench::writeBenchJpeg(file, 6000, 4000))
            qFatal("cannot write the benchmark photograph");
        return file;
    }();
    return path;
}

void convert(benchmark::State& state, const char* extension, std::optional<int> maxPixelSide)
{
    const QString output = folder().filePath(QStringLiteral("out.") + QLatin1String(extension));
    const auto type = quorvane::imageOutputType(output);
    // The photograph is made once, before the first timed conversion.
    const QString& source = photo();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(output);
        state.ResumeTiming();
        quorvane::convertImageFile(source, output, type, maxPixelSide);
    }
    state.counters["bytes"] = double(QFile(output).size());
}

void jpegToPng(benchmark::State& state)
{
    convert(state, "png", std::nullopt);
}
void jpegToReducedJpeg(benchmark::State& state)
{
    convert(state, "jpg", 2048);
}

} // namespace

BENCHMARK(jpegToPng)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(jpegToReducedJpeg)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
