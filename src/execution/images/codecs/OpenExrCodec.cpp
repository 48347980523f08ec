#include "execution/images/codecs/OpenExrCodec.h"

#include "execution/images/DecodingAllowance.h"
#include "execution/images/ImageReducer.h"

#include <Imath/half.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStdIO.h>
#include <QColorSpace>
#include <QFile>
#include <QtEndian>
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

// The pixel in sRGB on 16 bits, its alpha (premultiplied in the file) undone.
QRgba64 straight(const Imf::Rgba& pixel, bool hasAlpha)
{
    const float a = hasAlpha ? std::clamp(float(pixel.a), 0.0f, 1.0f) : 1.0f;
    const float unpremultiply = a > 0.0f ? 1.0f / a : 0.0f;
    return QRgba64::fromRgba64(encoded(float(pixel.r) * unpremultiply),
                               encoded(float(pixel.g) * unpremultiply),
                               encoded(float(pixel.b) * unpremultiply), quint16(std::lround(a * 65535.0f)));
}

struct Windows
{
    Imath::Box2i display;
    Imath::Box2i data;
};

qint64 widthOf(const Imath::Box2i& box)
{
    return qint64(box.max.x) - box.min.x + 1;
}
qint64 heightOf(const Imath::Box2i& box)
{
    return qint64(box.max.y) - box.min.y + 1;
}

// The first part's windows, read from its header alone (OpenEXR's readers read the table of chunk
// offsets as well, as long as the data window declares), when both are pictures of at most 2³¹ - 1
// pixels a side.
std::optional<Windows> windowsOf(const QString& path)
{
    Imf::StdIFStream stream(QFile::encodeName(path).constData());
    char head[8];
    stream.read(head, 8);
    if (QByteArray(head, 4) != QByteArray("\x76\x2F\x31\x01", 4))
        return std::nullopt;
    Imf::Header header;
    int version = qFromLittleEndian<qint32>(head + 4);
    header.readFrom(stream, version);
    const Windows windows{header.displayWindow(), header.dataWindow()};
    for (const Imath::Box2i& box : {windows.display, windows.data}) {
        if (widthOf(box) <= 0 || heightOf(box) <= 0 || widthOf(box) > 0x7FFFFFFF ||
            heightOf(box) > 0x7FFFFFFF)
            return std::nullopt;
    }
    return windows;
}

} // namespace

std::optional<QSize> exrSize(const QString& path)
{
    try {
        const auto windows = windowsOf(path);
        if (!windows)
            return std::nullopt;
        return QSize(int(widthOf(windows->display)), int(heightOf(windows->display)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QImage> readExr(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes)
{
    try {
        const auto windows = windowsOf(path);
        if (!windows)
            return std::nullopt;
        const Imath::Box2i display = windows->display;
        const Imath::Box2i data = windows->data;
        // The file holds the data window, two bytes a pixel at the least: one that declares more
        // than its data can fill is not read, nor one whose rows, read one at a time, would take
        // more than a reduced read holds.
        if (widthOf(data) * heightOf(data) * 2 > DecodingAllowance::forPath(path) ||
            widthOf(data) * qint64(sizeof(Imf::Rgba)) > DecodingAllowance::whenReduced)
            return std::nullopt;
        const QSize size(int(widthOf(display)), int(heightOf(display)));
        const QSize target = maxPixelSide ? ImageReducer::fitted(size, *maxPixelSide) : size;
        // Only the rows and columns of the data window that the display window shows are read.
        const int top = std::max(data.min.y, display.min.y), bottom = std::min(data.max.y, display.max.y);
        const int left = std::max(data.min.x, display.min.x), right = std::min(data.max.x, display.max.x);

        Imf::RgbaInputFile file(QFile::encodeName(path).constData());
        const bool hasAlpha = file.channels() & Imf::WRITE_A;
        // One row of the data window at a time: every row lands in the same buffer (no row stride).
        std::vector<Imf::Rgba> row(static_cast<size_t>(widthOf(data)));
        file.setFrameBuffer(row.data() - data.min.x, 1, 0);

        if (target != size) {
            // Reduced on the way: the display window is never held whole, whatever it declares.
            ImageReducer reducer(size, target);
            std::vector<QRgba64> pixels(static_cast<size_t>(std::max(0, right - left + 1)));
            for (int y = top; y <= bottom && left <= right; ++y) {
                file.readPixels(y);
                for (int x = left; x <= right; ++x)
                    pixels[size_t(x - left)] =
                        straight(row[size_t(x - data.min.x)], hasAlpha).premultiplied();
                reducer.addRow(y - display.min.y, left - display.min.x, pixels.data(), int(pixels.size()));
            }
            QImage image = reducer.result(QColorSpace(QColorSpace::SRgb));
            return image.isNull() ? std::nullopt : std::optional(image);
        }

        const QImage::Format format = hasAlpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
        if (DecodingAllowance::bytesOf(size, format) > mostBytes)
            return std::nullopt;
        QImage image(size, format);
        if (image.isNull())
            return std::nullopt;
        image.fill(Qt::transparent);
        for (int y = top; y <= bottom && left <= right; ++y) {
            file.readPixels(y);
            auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y - display.min.y));
            for (int x = left; x <= right; ++x)
                line[x - display.min.x] = straight(row[size_t(x - data.min.x)], hasAlpha);
        }
        image.setColorSpace(QColorSpace(QColorSpace::SRgb));
        return image;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace quorvane::codecs
