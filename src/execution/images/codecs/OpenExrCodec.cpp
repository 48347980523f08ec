#include "execution/images/codecs/OpenExrCodec.h"

#include <Imath/half.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <QColorSpace>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace quorvane::codecs {

namespace {

// The sRGB transfer function of a linear value clipped to 0 … 1, on 16 bits.
quint16 encoded(float linear)
{
    if (!(linear > 0.0f)) // zero, negative and NaN
        return 0;
    if (linear >= 1.0f)
        return 65535;
    const float value =
        linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return quint16(std::lround(value * 65535.0f));
}

} // namespace

std::optional<QImage> readExr(const QString& path)
{
    try {
        Imf::RgbaInputFile file(QFile::encodeName(path).constData());
        const Imath::Box2i display = file.displayWindow();
        const Imath::Box2i data = file.dataWindow();
        const qint64 width = qint64(display.max.x) - display.min.x + 1;
        const qint64 height = qint64(display.max.y) - display.min.y + 1;
        const qint64 dataWidth = qint64(data.max.x) - data.min.x + 1;
        const qint64 dataHeight = qint64(data.max.y) - data.min.y + 1;
        if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || dataWidth <= 0 ||
            dataHeight <= 0 || dataWidth * dataHeight > (qint64(1) << 31))
            return std::nullopt;
        const bool hasAlpha = file.channels() & Imf::WRITE_A;
        QImage image(int(width), int(height), hasAlpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
        if (image.isNull())
            return std::nullopt;
        image.fill(Qt::transparent);

        // One row of the data window at a time: every row lands in the same buffer (no row stride).
        std::vector<Imf::Rgba> row(static_cast<size_t>(dataWidth));
        file.setFrameBuffer(row.data() - data.min.x, 1, 0);
        for (int y = data.min.y; y <= data.max.y; ++y) {
            file.readPixels(y);
            if (y < display.min.y || y > display.max.y)
                continue;
            auto* line = reinterpret_cast<quint16*>(image.scanLine(y - display.min.y));
            for (int x = std::max(data.min.x, display.min.x); x <= std::min(data.max.x, display.max.x); ++x) {
                const Imf::Rgba& pixel = row[size_t(x - data.min.x)];
                const float a = hasAlpha ? std::clamp(float(pixel.a), 0.0f, 1.0f) : 1.0f;
                const float unpremultiply = a > 0.0f ? 1.0f / a : 0.0f;
                quint16* p = line + 4 * qsizetype(x - display.min.x);
                p[0] = encoded(float(pixel.r) * unpremultiply);
                p[1] = encoded(float(pixel.g) * unpremultiply);
                p[2] = encoded(float(pixel.b) * unpremultiply);
                p[3] = quint16(std::lround(a * 65535.0f));
            }
        }
        image.setColorSpace(QColorSpace(QColorSpace::SRgb));
        return image;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace quorvane::codecs
