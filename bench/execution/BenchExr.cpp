#include "BenchExr.h"

#include "BenchPhoto.h"

#include <ImfRgbaFile.h>
#include <QFile>
#include <array>
#include <cmath>
#include <exception>
#include <vector>

namespace quorvane::bench {

bool writeBenchExr(const QString& path, int width, int height)
{
    const QImage photo = benchPhoto(width, height);
    // The photograph's sRGB levels back to linear light, as the file's readers expect.
    std::array<float, 256> linear{};
    for (int level = 0; level < 256; ++level) {
        const double v = level / 255.0;
        linear[size_t(level)] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    try {
        Imf::RgbaOutputFile out(QFile::encodeName(path).constData(), width, height, Imf::WRITE_RGBA, 1,
                                Imath::V2f(0, 0), 1, Imf::INCREASING_Y, Imf::ZIP_COMPRESSION);
        // One row at a time: every row is written from the same buffer (no row stride).
        std::vector<Imf::Rgba> row(static_cast<size_t>(width));
        out.setFrameBuffer(row.data(), 1, 0);
        for (int y = 0; y < height; ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = Imf::Rgba(linear[size_t(qRed(pixels[x]))], linear[size_t(qGreen(pixels[x]))],
                                           linear[size_t(qBlue(pixels[x]))], 1.0f);
            out.writePixels(1);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool writeSparseExr(const QString& path, int side)
{
    const Imath::Box2i display(Imath::V2i(0, 0), Imath::V2i(side - 1, side - 1));
    const Imath::Box2i data(Imath::V2i(side / 2, side / 2), Imath::V2i(side / 2, side / 2));
    try {
        Imf::RgbaOutputFile out(QFile::encodeName(path).constData(), Imf::Header(display, data),
                                Imf::WRITE_RGBA);
        Imf::Rgba pixel(0.8f, 0.3f, 0.1f, 1.0f);
        out.setFrameBuffer(&pixel - data.min.x - data.min.y, 1, 0);
        out.writePixels(1);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace quorvane::bench
