// A 24-megapixel JPEG photograph converted to PNG, and reduced to a JPEG of 2048 pixels; and the
// parts of the PNG conversion apart: decoding the JPEG, and writing the PNG on one thread and on
// all of them, beside Qt's own PNG writer at zlib's level 3.

#include "BenchPhoto.h"
#include "execution/images/ImageConversion.h"
#include "execution/images/PngEncoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The photograph: $QUORVANE_BENCH_PHOTO when set (a camera's or ImageMagick's JPEG), else one
// made by the program.
const QString& photo()
{
    static const QString path = [] {
        const QString given = qEnvironmentVariable("QUORVANE_BENCH_PHOTO");
        if (!given.isEmpty())
            return given;
        const QString file = folder().filePath(QStringLiteral("photo-24mp.jpg"));
        if (!quorvane::bench::writeBenchJpeg(file, 6000, 4000))
            qFatal("cannot write the benchmark photograph");
        return file;
    }();
    return path;
}

const QImage& decodedPhoto()
{
    static const QImage image = QImageReader(photo()).read();
    return image;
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

void decodeJpeg(benchmark::State& state)
{
    const QString& source = photo();
    for (auto _ : state) {
        QImageReader reader(source);
        benchmark::DoNotOptimize(reader.read());
    }
}

// Argument: the threads (0: as many as processors).
void encodePng(benchmark::State& state)
{
    const QImage& image = decodedPhoto();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto pieces = quorvane::encodePngPieces(image, {}, int(state.range(0)));
        bytes = 0;
        for (const QByteArray& piece : *pieces)
            bytes += piece.size();
    }
    state.counters["bytes"] = double(bytes);
}

void qtPngWriter(benchmark::State& state)
{
    const QImage& image = decodedPhoto();
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setCompression(31); // zlib's level 3
        writer.write(image);
        bytes = data.size();
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(jpegToPng)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(jpegToReducedJpeg)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(decodeJpeg)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(encodePng)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime()
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0);
BENCHMARK(qtPngWriter)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
