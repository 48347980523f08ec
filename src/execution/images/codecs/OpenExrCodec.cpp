#include "execution/images/codecs/OpenExrCodec.h"

#include "execution/images/DecodingAllowance.h"
#include "execution/images/ImageReducer.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStdIO.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenEXR/ImfTileDescription.h>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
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
    // What OpenEXR's reader allocates to read the part's rows (readerBytes); none when the file
    // cannot hold what its header declares.
    std::optional<qint64> readerBytes;
};

qint64 widthOf(const Imath::Box2i& box)
{
    return qint64(box.max.x) - box.min.x + 1;
}
qint64 heightOf(const Imath::Box2i& box)
{
    return qint64(box.max.y) - box.min.y + 1;
}

// The rows OpenEXR compresses together, by compression.
int linesPerChunk(Imf::Compression compression)
{
    switch (compression) {
    case Imf::ZIP_COMPRESSION:
    case Imf::PXR24_COMPRESSION:
        return 16;
    case Imf::PIZ_COMPRESSION:
    case Imf::B44_COMPRESSION:
    case Imf::B44A_COMPRESSION:
    case Imf::DWAA_COMPRESSION:
        return 32;
    case Imf::DWAB_COMPRESSION:
        return 256;
    default:
        return 1;
    }
}

// What OpenEXR 3.1's RgbaInputFile allocates to read a part whose header is read, from every
// channel the file holds (each at its own sampling), whether or not the picture shows it: the table
// of chunk offsets, eight bytes a chunk; for each of its chunk buffers (two a thread of the global
// pool, one without), the chunk as read and its decompressor's own buffers (two to three times the
// chunk uncompressed); the row of tiles it keeps of the channels read when the part is tiled; the
// rows it filters luminance and chroma over. None when the file is too short for its own table of
// chunk offsets, as no real file is.
std::optional<qint64> readerBytes(const Imf::Header& header, qint64 fileBytes)
{
    using A = DecodingAllowance;
    const Imath::Box2i data = header.dataWindow();
    const qint64 width = widthOf(data), height = heightOf(data);
    qint64 pixelBytes = 0, lineBytes = 0;
    for (auto channel = header.channels().begin(); channel != header.channels().end(); ++channel) {
        const qint64 sample = channel.channel().type == Imf::HALF ? 2 : 4;
        pixelBytes = A::plus(pixelBytes, sample);
        lineBytes = A::plus(lineBytes, A::times((width + std::max(channel.channel().xSampling, 1) - 1) /
                                                    std::max(channel.channel().xSampling, 1),
                                                sample));
    }
    const Imf::Compression compression = header.compression();
    const qint64 decompressing =
        compression == Imf::NO_COMPRESSION ? 2
        : compression == Imf::DWAA_COMPRESSION || compression == Imf::DWAB_COMPRESSION
            ? 8
            : 7; // in halves of the chunk: the chunk read, then the buffers
    const qint64 buffers = std::max(1, 2 * Imf::globalThreadCount());
    // The chunks of the full-size level, which the file must hold, and of every level.
    qint64 firstLevel = 0, chunks = 0, chunkBytes = 0, kept = 0;
    if (header.hasTileDescription()) {
        const Imf::TileDescription& tiles = header.tileDescription();
        const qint64 tileWidth = std::max(1u, tiles.xSize), tileHeight = std::max(1u, tiles.ySize);
        const qint64 levels = tiles.mode == Imf::ONE_LEVEL ? 1 : tiles.mode == Imf::MIPMAP_LEVELS ? 2 : 4;
        firstLevel = A::times((width + tileWidth - 1) / tileWidth, (height + tileHeight - 1) / tileHeight);
        chunks = A::times(levels, firstLevel);
        chunkBytes = A::times(pixelBytes, A::times(tileWidth, tileHeight));
        kept = A::times(A::times(width, tileHeight), qint64(sizeof(Imf::Rgba)));
    } else {
        const qint64 lines = linesPerChunk(compression);
        chunks = firstLevel = (height + lines - 1) / lines;
        chunkBytes = A::times(lineBytes, lines);
    }
    if (A::times(firstLevel, 8) > fileBytes)
        return std::nullopt;
    const qint64 filtered = A::times(A::times(width + 32, 2 * 27), qint64(sizeof(Imf::Rgba)));
    return A::plus(A::plus(A::times(chunks, 8), A::times(buffers, A::times(chunkBytes, decompressing) / 2)),
                   A::plus(kept, filtered));
}

// The first part's windows, read from its header alone, when both are pictures of at most 2³¹ - 1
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
    const Windows windows{header.displayWindow(), header.dataWindow(),
                          readerBytes(header, QFileInfo(path).size())};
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

std::optional<QImage> readExr(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                              const ImageMaker& makeImage)
{
    try {
        const auto windows = windowsOf(path);
        if (!windows)
            return std::nullopt;
        const Imath::Box2i display = windows->display;
        const Imath::Box2i data = windows->data;
        if (!windows->readerBytes)
            return std::nullopt;
        const QSize size(int(widthOf(display)), int(heightOf(display)));
        const QSize target = maxPixelSide ? ImageReducer::fitted(size, *maxPixelSide) : size;
        const QImage::Format format = QImage::Format_RGBA64;
        // The reader's buffers, a row of the data window, and the picture made or its reduction.
        const qint64 bytes = DecodingAllowance::plus(
            DecodingAllowance::plus(*windows->readerBytes,
                                    DecodingAllowance::times(widthOf(data), qint64(sizeof(Imf::Rgba)))),
            target != size ? ImageReducer::bytesFor(size, target) : DecodingAllowance::bytesOf(size, format));
        if (bytes > mostBytes)
            return std::nullopt;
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
            ImageReducer reducer(size, target, makeImage);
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

        // The rows are written straight into the image made: the picture is held once, whatever the
        // display window declares beyond the data window.
        QImage image = madeImage(makeImage, size, hasAlpha ? format : QImage::Format_RGBX64);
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
