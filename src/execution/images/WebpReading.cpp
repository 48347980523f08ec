/*
 * Decodes the first frame of a WebP file into an image of the caller's making. The whole file is
 * read into memory, the demuxer finds the canvas and the first frame, and the expected memory is
 * weighed against the allowance before an image is made or a pixel decoded. libwebp then writes
 * into that image, scaled or at the frame's place on the canvas, and the colour profile is
 * attached last. The demuxer and the frame only point into the file's bytes, which therefore have
 * to outlive both.
 */
#include "execution/images/WebpReading.h"

#include "execution/images/DecodingAllowance.h"

#include <QColorSpace>
#include <QFile>
#include <algorithm>
#include <memory>
#include <webp/decode.h>
#include <webp/demux.h>

namespace quorvane {

namespace {

struct DemuxFree
{
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

// Declared after the demuxer in readWebpFile, so it is destroyed first, while the demuxer its
// iterator belongs to still exists.
struct IteratorRelease
{
    WebPIterator* iterator;
    ~IteratorRelease() { WebPDemuxReleaseIterator(iterator); }
};

// An invalid QColorSpace stands for no profile. The chunk's bytes are copied and parsed before its
// iterator is released.
QColorSpace colorSpaceOf(WebPDemuxer* demuxer)
{
    WebPChunkIterator chunk;
    if (!(WebPDemuxGetI(demuxer, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) ||
        !WebPDemuxGetChunk(demuxer, "ICCP", 1, &chunk))
        return {};
    const QColorSpace space = QColorSpace::fromIccProfile(
        QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size)));
    WebPDemuxReleaseChunkIterator(&chunk);
    return space;
}

} // namespace

std::optional<QImage> readWebpFile(const QString& path, std::optional<QSize> target, qint64 mostBytes,
                                   const ImageMaker& makeImage)
{
    using A = DecodingAllowance;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > mostBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return std::nullopt;
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    const std::unique_ptr<WebPDemuxer, DemuxFree> demuxer(WebPDemux(&data));
    if (!demuxer)
        return std::nullopt;
    const QSize canvas(int(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH)),
                       int(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT)));
    WebPIterator frame;
    if (canvas.isEmpty() || !WebPDemuxGetFrame(demuxer.get(), 1, &frame))
        return std::nullopt;
    const IteratorRelease release{&frame};
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) ||
        WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &config.input) != VP8_STATUS_OK)
        return std::nullopt;
    // The start address computed further down relies on this check: a frame reaching past the
    // canvas would make libwebp write outside the image.
    const QRect placed(frame.x_offset, frame.y_offset, frame.width, frame.height);
    if (placed.isEmpty() || !QRect(QPoint(0, 0), canvas).contains(placed))
        return std::nullopt;
    // Only a still picture that covers its canvas is decoded reduced.
    const bool reduced = target && *target != canvas && placed.size() == canvas &&
                         target->width() <= canvas.width() && target->height() <= canvas.height();
    const QSize size = reduced ? *target : canvas;
    // An opaque frame smaller than its canvas still needs alpha, for the transparent area around
    // it.
    const bool alpha = config.input.has_alpha || placed.size() != canvas;
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // For a frame of 1000 by 500, a lossless picture is charged (500000 + 20000) * 4 = 2080000
    // bytes, and a lossy one with alpha 256000 + 1000000 = 1256000. The file's bytes, a fixed 4
    // MiB and the image itself come on top.
    const qint64 pixels = A::times(frame.width, frame.height);
    const qint64 decoder =
        config.input.format == 2
            ? A::times(A::plus(pixels, A::times(frame.width, 20)), 4) // lossless
            : A::plus(A::times(frame.width, 256), config.input.has_alpha ? A::times(pixels, 2) : 0);
    if (A::plus(A::plus(bytes.size(), qint64(4) << 20), A::plus(decoder, A::bytesOf(size, format))) >
        mostBytes)
        return std::nullopt;

    QImage image = madeImage(makeImage, size, format);
    if (image.isNull())
        return std::nullopt;
    // The decoder writes only the frame's rectangle, so the rest has to be cleared beforehand.
    if (alpha)
        image.fill(Qt::transparent);
    config.options.use_threads = 1;
    if (reduced) {
        config.options.use_scaling = 1;
        config.options.scaled_width = size.width();
        config.options.scaled_height = size.height();
    }
    // Straight into the image: ARGB32 is blue, green, red and alpha in memory on a little-endian
    // processor.
    config.output.colorspace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
    config.output.is_external_memory = 1;
    const int x = reduced ? 0 : placed.x(), y = reduced ? 0 : placed.y();
    // A frame at x 10, y 2 in an image of 400 bytes a line starts 2 * 400 + 10 * 4 = 840 bytes in.
    // The size given below shrinks by the same 840, while the stride stays that of the full
    // canvas.
    config.output.u.RGBA.rgba = image.bits() + qsizetype(y) * image.bytesPerLine() + qsizetype(x) * 4;
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size =
        size_t(image.sizeInBytes() - (qsizetype(y) * image.bytesPerLine() + qsizetype(x) * 4));
    // In one call, from the bytes held here: libwebp's lossless decoder reads the prefix codes once
    // (its incremental decoder reads them again for each piece it is given). A caller that gives up
    // ends the decoder process with it.
    const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    // With is_external_memory set, this leaves the image's pixels alone.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return std::nullopt;
    image.setColorSpace(colorSpaceOf(demuxer.get()));
    return image;
}

} // namespace quorvane
