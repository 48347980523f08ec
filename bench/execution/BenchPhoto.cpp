#include "BenchPhoto.h"

#include <QImageWriter>
#include <cmath>
#include <cstdint>

namespace quorvane::bench {

QImage benchPhoto(int width, int height, int scene)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 12345 + std::uint32_t(scene) * 7919u;
    // Scene 0 is the benchmark's photograph as it always was.
    const double phase = scene * 0.61;
    const double scale = 1.0 + (scene % 7) * 0.05;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The sum of two uniform draws: a bell-shaped grain of about ±12 levels.
        const int a = int((seed >> 24) % 13);
        seed = seed * 1664525u + 1013904223u;
        return a + int((seed >> 24) % 13) - 12;
    };
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            // A sky, a hill line, and texture that varies across the frame.
            const bool sky = fy < 0.4 + 0.1 * std::sin(fx * 9.0 * scale + phase);
            const double texture =
                18.0 * std::sin(x * 0.07 * scale + phase + std::sin(y * 0.05) * 3.0) * std::cos(y * 0.031) +
                10.0 * std::sin(x * 0.9 + y * 0.4) * std::sin(y * 0.7 - x * 0.2);
            int r, g, b;
            if (sky) {
                r = int(90 + 80 * fy);
                g = int(140 + 60 * fy);
                b = int(220 - 30 * fx);
            } else {
                r = int(70 + 60 * fx + texture);
                g = int(110 + 50 * std::sin(fx * 5.0) + texture);
                b = int(40 + 30 * fy + texture * 0.5);
            }
            const auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
            line[x] = qRgb(clamp(r + noise()), clamp(g + noise()), clamp(b + noise()));
        }
    }
    return image;
}

bool writeBenchJpeg(const QString& path, int width, int height, int scene)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    return writer.write(benchPhoto(width, height, scene));
}

} // namespace quorvane::bench
