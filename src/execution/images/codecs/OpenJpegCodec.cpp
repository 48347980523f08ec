#include "execution/images/codecs/OpenJpegCodec.h"

#include "core/ParallelFor.h"
#include "execution/images/ImageReducer.h"

#include <QColorSpace>
#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <openjpeg.h>
#include <vector>

namespace quorvane::codecs {

namespace {

struct CodecFree
{
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFree
{
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageFree
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// A component's samples as unsigned values of its precision.
struct Channel
{
    const opj_image_comp_t* component = nullptr;
    qint32 offset = 0; // added to signed samples
    quint32 maximum = 0;

    explicit Channel(const opj_image_comp_t& c)
        : component(&c)
        , offset(c.sgnd ? qint32(1) << (c.prec - 1) : 0)
        , maximum(c.prec >= 32 ? 0xFFFFFFFFu : (quint32(1) << c.prec) - 1)
    {
    }
    // The sample covering image pixel (x, y), subsampling undone by repetition, as 0 … 1.
    double at(int x, int y) const
    {
        const int cx = std::min<int>(x / int(component->dx), int(component->w) - 1);
        const int cy = std::min<int>(y / int(component->dy), int(component->h) - 1);
        const qint64 value = qint64(component->data[qint64(cy) * component->w + cx]) + offset;
        return std::clamp(double(value) / maximum, 0.0, 1.0);
    }
};

// A codestream's header read: the decoder, the stream it reads and the image the header describes.
struct Codestream
{
    std::unique_ptr<opj_codec_t, CodecFree> codec;
    std::unique_ptr<opj_stream_t, StreamFree> stream;
    std::unique_ptr<opj_image_t, ImageFree> image;
};

std::optional<Codestream> openCodestream(const QString& path, bool codestream, int threads)
{
    Codestream opened;
    opened.codec.reset(opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opened.codec || !opj_setup_decoder(opened.codec.get(), &parameters))
        return std::nullopt;
    if (threads > 1)
        opj_codec_set_threads(opened.codec.get(), threads);
    opened.stream.reset(opj_stream_create_default_file_stream(QFile::encodeName(path).constData(), OPJ_TRUE));
    opj_image_t* header = nullptr;
    if (!opened.stream || !opj_read_header(opened.stream.get(), opened.codec.get(), &header))
        return std::nullopt;
    opened.image.reset(header);
    return opened;
}

} // namespace

std::optional<QSize> jpeg2000Size(const QString& path, bool codestream)
{
    const auto opened = openCodestream(path, codestream, 1);
    if (!opened)
        return std::nullopt;
    const opj_image_t* image = opened->image.get();
    const qint64 width = qint64(image->x1) - image->x0, height = qint64(image->y1) - image->y0;
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    return QSize(int(width), int(height));
}

std::optional<QImage> readJpeg2000(const QString& path, bool codestream, std::optional<int> maxPixelSide,
                                   qint64 mostBytes)
{
    const auto opened = openCodestream(path, codestream, parallelWorkers(8));
    if (!opened)
        return std::nullopt;
    opj_codec_t* codec = opened->codec.get();
    opj_image_t* image = opened->image.get();

    // A smaller resolution level when the reduction allows it: each level halves both sides. The
    // decoded samples take four bytes each: a reduced picture comes from a smaller level still when
    // the one asked for would take more than mostBytes; a whole one is refused.
    const qint64 longer = std::max<qint64>(qint64(image->x1) - image->x0, qint64(image->y1) - image->y0);
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    const int levels = info ? int(info->m_default_tile_info.tccp_info[0].numresolutions) : 1;
    opj_destroy_cstr_info(&info);
    const auto bytesAt = [&](int factor) {
        qint64 bytes = 0;
        for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
            const opj_image_comp_t& c = image->comps[i];
            const qint64 scale = qint64(std::max<OPJ_UINT32>(c.dx, 1)) << factor;
            bytes += 4 * ((qint64(image->x1) - image->x0 + scale - 1) / scale) *
                     ((qint64(image->y1) - image->y0 + scale - 1) / scale);
        }
        return bytes;
    };
    int factor = 0;
    if (maxPixelSide && *maxPixelSide > 0) {
        while (factor + 1 < levels && (longer >> (factor + 1)) >= *maxPixelSide)
            ++factor;
        while (factor + 1 < levels && bytesAt(factor) > mostBytes)
            ++factor;
    }
    if (bytesAt(factor) > mostBytes)
        return std::nullopt;
    if (factor > 0 && !opj_set_decoded_resolution_factor(codec, OPJ_UINT32(factor)))
        return std::nullopt;
    opj_stream_t* stream = opened->stream.get();
    if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream))
        return std::nullopt;

    const int count = int(image->numcomps);
    if (count < 1 || count > 4 || image->color_space == OPJ_CLRSPC_CMYK ||
        image->color_space == OPJ_CLRSPC_EYCC)
        return std::nullopt;
    const opj_image_comp_t& first = image->comps[0];
    const int width = int(first.w) * int(first.dx);
    const int height = int(first.h) * int(first.dy);
    int precision = 0;
    for (int i = 0; i < count; ++i) {
        const opj_image_comp_t& c = image->comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0 || c.prec < 1 || c.prec > 31)
            return std::nullopt;
        precision = std::max<int>(precision, int(c.prec));
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const bool colour = count >= 3;
    const bool alpha = count == 2 || count == 4;
    const bool ycc = colour && (image->color_space == OPJ_CLRSPC_SYCC ||
                                (image->color_space == OPJ_CLRSPC_UNSPECIFIED &&
                                 (image->comps[1].dx > 1 || image->comps[1].dy > 1)));
    const bool deep = precision > 8;
    std::vector<Channel> channels;
    for (int i = 0; i < count; ++i)
        channels.emplace_back(image->comps[i]);
    // Red, green, blue and alpha of image pixel (x, y), as 0 … 1.
    const auto pixelAt = [&](int x, int y) {
        double r, g, b;
        if (colour) {
            r = channels[0].at(x, y);
            g = channels[1].at(x, y);
            b = channels[2].at(x, y);
            if (ycc) { // full-range BT.601, chroma centred on one half
                const double luma = r, cb = g - 0.5, cr = b - 0.5;
                r = std::clamp(luma + 1.402 * cr, 0.0, 1.0);
                g = std::clamp(luma - 0.344136 * cb - 0.714136 * cr, 0.0, 1.0);
                b = std::clamp(luma + 1.772 * cb, 0.0, 1.0);
            }
        } else {
            r = g = b = channels[0].at(x, y);
        }
        return std::array<double, 4>{r, g, b, alpha ? channels[count - 1].at(x, y) : 1.0};
    };
    QColorSpace space(QColorSpace::SRgb);
    if (image->icc_profile_buf && image->icc_profile_len > 0)
        space = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(image->icc_profile_buf),
                                                       qsizetype(image->icc_profile_len)));

    const QSize decoded(width, height);
    if (maxPixelSide && ImageReducer::fitted(decoded, *maxPixelSide) != decoded) {
        // The level decoded is still larger than asked: reduced row by row.
        ImageReducer reducer(decoded, ImageReducer::fitted(decoded, *maxPixelSide));
        std::vector<QRgba64> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto [r, g, b, a] = pixelAt(x, y);
                row[size_t(x)] = QRgba64::fromRgba64(quint16(r * 65535 + 0.5), quint16(g * 65535 + 0.5),
                                                     quint16(b * 65535 + 0.5), quint16(a * 65535 + 0.5))
                                     .premultiplied();
            }
            reducer.addRow(y, 0, row.data(), width);
        }
        QImage reduced = reducer.result(space.isValid() ? space : QColorSpace());
        return reduced.isNull() ? std::nullopt : std::optional(reduced);
    }

    QImage result(width, height,
                  deep ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                       : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888));
    if (result.isNull())
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        uchar* line = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const auto [r, g, b, a] = pixelAt(x, y);
            if (deep) {
                auto* p = reinterpret_cast<quint16*>(line) + 4 * qsizetype(x);
                p[0] = quint16(r * 65535 + 0.5);
                p[1] = quint16(g * 65535 + 0.5);
                p[2] = quint16(b * 65535 + 0.5);
                p[3] = quint16(a * 65535 + 0.5);
            } else {
                uchar* p = line + 4 * qsizetype(x);
                p[0] = uchar(r * 255 + 0.5);
                p[1] = uchar(g * 255 + 0.5);
                p[2] = uchar(b * 255 + 0.5);
                p[3] = uchar(a * 255 + 0.5);
            }
        }
    }
    if (!colour)
        result = result.convertToFormat(
            alpha ? result.format() : (deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8));
    if (space.isValid())
        result.setColorSpace(space);
    return result;
}

} // namespace quorvane::codecs
