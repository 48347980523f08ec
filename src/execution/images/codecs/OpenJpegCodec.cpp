#include "execution/images/codecs/OpenJpegCodec.h"

#include "core/ParallelFor.h"
#include "execution/images/DecoderThreads.h"
#include "execution/images/DecodingAllowance.h"
#include "execution/images/ImageReducer.h"

#include <QColorSpace>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <openjpeg.h>
#include <optional>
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
struct InfoFree
{
    void operator()(opj_codestream_info_v2_t* info) const { opj_destroy_cstr_info(&info); }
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

// What a real picture's components are: one to four (grey, grey and alpha, colour, colour and
// alpha) of 1 to 31 bits, none subsampled more than four times (YCbCr 4:1:0 at most), in a colour
// space that is no printer's. A header that declares thousands of components, or one sample for
// every 255 × 255 pixels, describes no picture and is refused before anything is decoded.
bool isRealLayout(const opj_image_t& image)
{
    if (image.numcomps < 1 || image.numcomps > 4 || !image.comps || image.color_space == OPJ_CLRSPC_CMYK ||
        image.color_space == OPJ_CLRSPC_EYCC)
        return false;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& c = image.comps[i];
        if (c.dx < 1 || c.dx > 4 || c.dy < 1 || c.dy > 4 || c.prec < 1 || c.prec > 31)
            return false;
    }
    return image.x1 > image.x0 && image.y1 > image.y0;
}

qint64 ceilDiv(qint64 value, qint64 divisor)
{
    return (value + divisor - 1) / divisor;
}

qint64 ceilShift(qint64 value, int shift)
{
    return shift >= 62 ? (value > 0 ? 1 : 0) : (value + (qint64(1) << shift) - 1) >> shift;
}

// The coding styles a codestream declares in its main header and in the header of every tile-part
// (COD and COC markers), joined into the worst any tile-component has: the most resolution levels,
// the fewest, the smallest code-blocks and, at each level, the smallest precincts (exponents of
// two). OpenJPEG sizes its code-blocks and precincts from them; what it reports of them
// (opj_get_cstr_info) is its main header's alone, its precincts past the first level lost.
struct CodingStyles
{
    int mostResolutions = 1;
    int fewestResolutions = 33;
    int blockWidth = 10, blockHeight = 10;
    std::array<int, OPJ_J2K_MAXRLVLS> precinctWidth, precinctHeight;

    CodingStyles()
    {
        precinctWidth.fill(15);
        precinctHeight.fill(15);
    }

    // A COD or COC marker's style: `precincts` whether it lists its precinct sizes; `parameters`
    // from its number of wavelet levels on.
    bool add(bool precincts, const QByteArray& parameters)
    {
        if (parameters.size() < 5)
            return false;
        const int resolutions = uchar(parameters[0]) + 1;
        if (resolutions > OPJ_J2K_MAXRLVLS || (precincts && parameters.size() < 5 + resolutions))
            return false;
        mostResolutions = std::max(mostResolutions, resolutions);
        fewestResolutions = std::min(fewestResolutions, resolutions);
        blockWidth = std::min(blockWidth, (uchar(parameters[1]) & 0x0F) + 2);
        blockHeight = std::min(blockHeight, (uchar(parameters[2]) & 0x0F) + 2);
        for (int r = 0; precincts && r < resolutions; ++r) {
            precinctWidth[size_t(r)] = std::min(precinctWidth[size_t(r)], uchar(parameters[5 + r]) & 0x0F);
            precinctHeight[size_t(r)] = std::min(precinctHeight[size_t(r)], uchar(parameters[5 + r]) >> 4);
        }
        return true;
    }
};

// The unsigned `Number` written most significant byte first at `at` in `bytes` (long enough).
template <typename Number>
qint64 bigEndian(const QByteArray& bytes, int at)
{
    return qFromBigEndian<Number>(bytes.constData() + at);
}

// Calls visit(type, where its content starts, its length) for each box between `from` and `to`
// until it returns false; false when a box's header cannot be read.
template <typename Visit>
bool walkBoxes(QFile& file, qint64 from, qint64 to, Visit visit)
{
    for (qint64 at = from; at < to && file.seek(at);) {
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return false;
        qint64 length = bigEndian<quint32>(head, 0), header = 8;
        if (length == 1 && head.size() == 16) {
            length = (bigEndian<quint32>(head, 8) << 32) | bigEndian<quint32>(head, 12);
            header = 16;
        } else if (length == 0) { // the last box, to the end
            length = to - at;
        }
        if (length < header)
            return false;
        if (!visit(head.mid(4, 4), at + header, length - header))
            return true;
        at += length;
    }
    return true;
}

// What a JP2 file's boxes say besides its codestream: where the codestream starts (its jp2c box),
// and the channels its palette maps each index to (pclr and cmap in its header box), which OpenJPEG
// makes into components of the indices' size once it has decoded them.
struct Jp2Boxes
{
    qint64 codestream = 0;
    int paletteChannels = 0;
    bool deepPalette = false; // a channel of more than 8 bits
};

std::optional<Jp2Boxes> jp2BoxesOf(QFile& file)
{
    Jp2Boxes boxes;
    bool found = false;
    const bool read =
        walkBoxes(file, 0, file.size(), [&](const QByteArray& type, qint64 start, qint64 length) {
            if (type == "jp2c") {
                boxes.codestream = start;
                found = true;
                return false;
            }
            if (type == "jp2h") {
                walkBoxes(file, start, start + length, [&](const QByteArray& inner, qint64 at, qint64 size) {
                    if (inner == "cmap")
                        boxes.paletteChannels = int(std::max<qint64>(boxes.paletteChannels, size / 4));
                    if (inner == "pclr" && file.seek(at)) {
                        const QByteArray head = file.read(3);
                        const int columns = head.size() == 3 ? uchar(head[2]) : 255;
                        boxes.paletteChannels = std::max(boxes.paletteChannels, columns);
                        for (const char depth : file.read(std::min(columns, 4)))
                            boxes.deepPalette = boxes.deepPalette || (uchar(depth) & 0x7F) + 1 > 8;
                    }
                    return true;
                });
            }
            return true;
        });
    return read && found ? std::optional(boxes) : std::nullopt;
}

// The coding styles of the codestream that starts there in the file, its markers walked from its
// start and from one tile-part to the next; none when they cannot be read.
std::optional<CodingStyles> codingStylesOf(QFile& file, qint64 start)
{
    if (!file.seek(start) || file.read(2) != QByteArray("\xFF\x4F", 2))
        return std::nullopt;
    CodingStyles styles;
    bool coded = false;
    // A COD or COC marker's body, in the main header or a tile-part's: false when it cannot be read.
    const auto addStyle = [&](int code, qint64 length) {
        const QByteArray body = file.read(length - 2);
        const bool cod = code == 0x52;
        return body.size() >= (cod ? 5 : 2) &&
               styles.add(uchar(body[cod ? 0 : 1]) & 1, body.mid(cod ? 5 : 2));
    };
    qint64 tilePart = -1; // where the tile-part being read starts
    for (qint64 at = start + 2; file.seek(at);) {
        const QByteArray marker = file.read(4);
        if (marker.size() < 2 || uchar(marker[0]) != 0xFF)
            return std::nullopt;
        const int code = uchar(marker[1]);
        if (code == 0xD9) // EOC
            break;
        if (marker.size() < 4)
            return std::nullopt;
        const qint64 length = bigEndian<quint16>(marker, 2);
        if (code == 0x90) { // SOT: the tile-part's length follows its index
            const QByteArray sot = file.read(6);
            if (sot.size() < 6)
                return std::nullopt;
            tilePart = at;
            const qint64 partLength = bigEndian<quint32>(sot, 2);
            if (partLength == 0) // the last tile-part, to the end of the codestream
                break;
            at += 2 + length;
            // Its header markers are read up to its data (SOD), then the next tile-part.
            for (;;) {
                if (!file.seek(at))
                    return std::nullopt;
                const QByteArray inner = file.read(4);
                if (inner.size() < 2 || uchar(inner[0]) != 0xFF)
                    return std::nullopt;
                if (uchar(inner[1]) == 0x93)
                    break;
                if (inner.size() < 4)
                    return std::nullopt;
                const qint64 innerLength = bigEndian<quint16>(inner, 2);
                if ((uchar(inner[1]) == 0x52 || uchar(inner[1]) == 0x53) &&
                    !addStyle(uchar(inner[1]), innerLength))
                    return std::nullopt;
                at += 2 + innerLength;
            }
            at = tilePart + partLength;
            continue;
        }
        if (code == 0x52 || code == 0x53) { // COD, COC
            if (!addStyle(code, length))
                return std::nullopt;
            coded = coded || code == 0x52;
        }
        at += 2 + length;
    }
    return coded ? std::optional(styles) : std::nullopt;
}

// What OpenJPEG 2.5 allocates to decode a codestream at a resolution factor (opj_decode), counted
// from its main header: for every component, its samples at the level decoded, four bytes each (the
// picture it returns), and those of one tile again when the picture has several; the code-blocks
// and precincts of a tile at every level whatever the factor (opj_tcd_init_tile), each with its
// segments and tag trees; each thread's code-block and wavelet buffers; the codestream's data,
// which it holds as it reads it.
class Decoding
{
public:
    Decoding(const opj_image_t& header, const opj_codestream_info_v2_t& info, const CodingStyles& styles,
             const Jp2Boxes& boxes, int threads, qint64 fileBytes)
        : m_styles(styles)
        , m_boxes(boxes)
        , m_threads(std::max(threads, 1))
        , m_fileBytes(fileBytes)
        , m_tileWidth(std::min<qint64>(info.tdx, qint64(header.x1) - header.x0))
        , m_tileHeight(std::min<qint64>(info.tdy, qint64(header.y1) - header.y0))
        , m_tiles(qint64(info.tw) * info.th)
    {
        for (OPJ_UINT32 i = 0; i < header.numcomps; ++i) {
            const opj_image_comp_t& c = header.comps[i];
            Component component;
            component.x0 = ceilDiv(header.x0, c.dx);
            component.y0 = ceilDiv(header.y0, c.dy);
            component.x1 = ceilDiv(header.x1, c.dx);
            component.y1 = ceilDiv(header.y1, c.dy);
            component.dx = int(c.dx);
            component.dy = int(c.dy);
            component.deep = c.prec > 8;
            m_components.push_back(component);
        }
    }

    // The components of the picture decoded: its palette's channels where it has one.
    int components() const
    {
        return m_boxes.paletteChannels > 0 ? m_boxes.paletteChannels : int(m_components.size());
    }
    // The resolution levels every component of every tile has.
    int levels() const { return std::max(m_styles.fewestResolutions, 1); }
    bool alpha() const { return components() == 2 || components() == 4; }
    bool deep() const
    {
        if (m_boxes.paletteChannels > 0)
            return m_boxes.deepPalette;
        return std::any_of(m_components.begin(), m_components.end(),
                           [](const Component& c) { return c.deep; });
    }
    // The format of the picture made of the samples.
    QImage::Format format() const
    {
        if (components() == 1)
            return deep() ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
        return deep() ? (alpha() ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                      : (alpha() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    }
    // The picture at the factor: the first component's samples, their subsampling undone.
    QSize pictureAt(int factor) const
    {
        if (m_components.empty())
            return {};
        const Component& c = m_components.front();
        const qint64 width = (ceilShift(c.x1, factor) - ceilShift(c.x0, factor)) * c.dx;
        const qint64 height = (ceilShift(c.y1, factor) - ceilShift(c.y0, factor)) * c.dy;
        if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
            return {};
        return QSize(int(width), int(height));
    }

    qint64 bytesAt(int factor) const
    {
        using A = DecodingAllowance;
        qint64 bytes = m_fileBytes;
        qint64 longest = 0;
        for (const Component& c : m_components) {
            const qint64 samples = A::times(ceilShift(c.x1, factor) - ceilShift(c.x0, factor),
                                            ceilShift(c.y1, factor) - ceilShift(c.y0, factor));
            const qint64 tileWidth = ceilDiv(m_tileWidth, c.dx) + 1,
                         tileHeight = ceilDiv(m_tileHeight, c.dy) + 1;
            const qint64 tileSamples =
                A::times(ceilShift(tileWidth, factor) + 1, ceilShift(tileHeight, factor) + 1);
            bytes = A::plus(bytes, A::times(4, m_tiles > 1 ? A::plus(samples, tileSamples) : samples));
            bytes = A::plus(bytes, codeBlockBytes(tileWidth, tileHeight));
            longest = std::max({longest, tileWidth, tileHeight});
        }
        // A palette's channels are made at the size of the indices, beside them.
        if (m_boxes.paletteChannels > 0 && !m_components.empty()) {
            const Component& c = m_components.front();
            const qint64 samples = A::times(ceilShift(c.x1, factor) - ceilShift(c.x0, factor),
                                            ceilShift(c.y1, factor) - ceilShift(c.y0, factor));
            bytes = A::plus(bytes, A::times(A::times(4, samples), m_boxes.paletteChannels));
        }
        // Each thread decodes a code-block (at most 64 × 64 samples, with its flags) and runs the
        // wavelet transform over eight columns or rows of a tile at a time.
        return A::plus(bytes, A::times(m_threads, A::plus(qint64(1) << 20, A::times(longest, 8 * 4 * 2))));
    }

private:
    struct Component
    {
        qint64 x0 = 0, y0 = 0, x1 = 0, y1 = 0; // on the component's own grid
        int dx = 1, dy = 1;
        bool deep = false;
    };

    // The code-blocks (opj_tcd_cblk_dec_t, its ten segments, its share of the tag trees) and the
    // precincts (opj_tcd_precinct_t and its two tag trees) of a tile-component of that size.
    qint64 codeBlockBytes(qint64 width, qint64 height) const
    {
        using A = DecodingAllowance;
        constexpr qint64 perCodeBlock = 400, perPrecinct = 256;
        const int resolutions = std::clamp(m_styles.mostResolutions, 1, OPJ_J2K_MAXRLVLS);
        qint64 bytes = 0;
        for (int r = 0; r < resolutions; ++r) {
            const int level = resolutions - 1 - r;
            const qint64 w = ceilShift(width, level) + 1, h = ceilShift(height, level) + 1;
            const int precinctWidth = m_styles.precinctWidth[size_t(r)];
            const int precinctHeight = m_styles.precinctHeight[size_t(r)];
            // Past the lowest level, three bands of half the size share each precinct.
            const int bands = r == 0 ? 1 : 3;
            const qint64 bandWidth = r == 0 ? w : w / 2 + 1, bandHeight = r == 0 ? h : h / 2 + 1;
            const int groupWidth = std::max(precinctWidth - (r == 0 ? 0 : 1), 0);
            const int groupHeight = std::max(precinctHeight - (r == 0 ? 0 : 1), 0);
            const int blockWidth = std::min(m_styles.blockWidth, groupWidth);
            const int blockHeight = std::min(m_styles.blockHeight, groupHeight);
            const qint64 blocks =
                A::times(ceilShift(bandWidth, blockWidth) + 1, ceilShift(bandHeight, blockHeight) + 1);
            const qint64 precincts =
                A::times(ceilShift(w, precinctWidth) + 1, ceilShift(h, precinctHeight) + 1);
            bytes = A::plus(bytes, A::times(bands, A::plus(A::times(blocks, perCodeBlock),
                                                           A::times(precincts, perPrecinct))));
        }
        return bytes;
    }

    CodingStyles m_styles;
    Jp2Boxes m_boxes;
    int m_threads;
    qint64 m_fileBytes;
    qint64 m_tileWidth;
    qint64 m_tileHeight;
    qint64 m_tiles;
    std::vector<Component> m_components;
};

// Rows of the reference grid, from top to bottom, that one decoder decodes.
struct Band
{
    OPJ_INT32 top = 0, bottom = 0;
};

// A picture of several rows of tiles is decoded in at most this many bands of rows of tiles: each
// band's decoder reads the codestream's header again and skips the tiles above it, which a few bands
// keep to a small part of the decoding, however many tiles the picture has.
constexpr OPJ_UINT32 mostBands = 8;

// The bands of rows of tiles of a picture decoded at a resolution factor, when it has several and
// each band starts on a row of every component at that level (tiles of a power of two high do);
// else the whole picture, one band.
std::vector<Band> bandsOf(const opj_image_t& header, const opj_codestream_info_v2_t& info, int factor)
{
    const std::vector<Band> whole{{OPJ_INT32(header.y0), OPJ_INT32(header.y1)}};
    if (info.th < 2 || info.tdy == 0)
        return whole;
    const OPJ_UINT32 tileRows = (info.th + mostBands - 1) / mostBands; // in each band
    std::vector<Band> bands;
    for (OPJ_UINT32 t = 0; t < info.th; t += tileRows) {
        const qint64 top = std::max<qint64>(header.y0, qint64(info.ty0) + qint64(t) * info.tdy);
        const qint64 bottom =
            std::min<qint64>(header.y1, qint64(info.ty0) + (qint64(t) + tileRows) * info.tdy);
        for (OPJ_UINT32 i = 0; i < header.numcomps; ++i) {
            if (top % (qint64(header.comps[i].dy) << factor) != 0)
                return whole;
        }
        if (bottom > top)
            bands.push_back({OPJ_INT32(top), OPJ_INT32(bottom)});
    }
    return bands;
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
                                   qint64 mostBytes, const ImageMaker& makeImage)
{
    // As many threads as the decoder process allows, whatever the machine's processors.
    const int threads = parallelWorkers(DecoderThreads::most);
    std::optional<Codestream> opened = openCodestream(path, codestream, threads);
    if (!opened)
        return std::nullopt;
    const opj_image_t& header = *opened->image;
    if (!isRealLayout(header))
        return std::nullopt;
    // A JP2 file's palette of more channels than a picture has is refused as well.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Jp2Boxes> boxes = codestream ? std::optional(Jp2Boxes{}) : jp2BoxesOf(file);
    if (!boxes || boxes->paletteChannels > 4)
        return std::nullopt;
    const std::optional<CodingStyles> styles = codingStylesOf(file, boxes->codestream);
    const std::unique_ptr<opj_codestream_info_v2_t, InfoFree> info(opj_get_cstr_info(opened->codec.get()));
    if (!styles || !info)
        return std::nullopt;
    const Decoding decoding{header, *info, *styles, *boxes, threads, file.size()};

    // A smaller resolution level when the reduction allows it: each level halves both sides. A
    // reduced picture comes from a smaller level still while the one asked for would take more than
    // a reduced read holds at once; a whole one is refused past mostBytes.
    const auto bytesAt = [&](int factor) {
        const QSize picture = decoding.pictureAt(factor);
        const bool reduced = maxPixelSide && ImageReducer::fitted(picture, *maxPixelSide) != picture;
        return DecodingAllowance::plus(
            decoding.bytesAt(factor),
            reduced ? ImageReducer::bytesFor(picture, ImageReducer::fitted(picture, *maxPixelSide))
                    : DecodingAllowance::bytesOf(picture, decoding.format()));
    };
    int factor = 0;
    if (maxPixelSide && *maxPixelSide > 0) {
        const QSize whole = decoding.pictureAt(0);
        const int longer = std::max(whole.width(), whole.height());
        while (factor + 1 < decoding.levels() && (longer >> (factor + 1)) >= *maxPixelSide)
            ++factor;
        while (factor + 1 < decoding.levels() &&
               bytesAt(factor) > std::min(mostBytes, DecodingAllowance::whenReduced))
            ++factor;
    }
    if (decoding.pictureAt(factor).isEmpty() || bytesAt(factor) > mostBytes)
        return std::nullopt;
    // The header is read again for each band but the first: what is needed of it is taken first.
    const std::vector<Band> bands = bandsOf(header, *info, factor);
    const QSize decoded = decoding.pictureAt(factor);
    const int width = decoded.width();
    const int height = decoded.height();

    // The picture is made as its rows come: reduced row by row when the level decoded is still
    // larger than asked, else whole.
    const bool reducing = maxPixelSide && ImageReducer::fitted(decoded, *maxPixelSide) != decoded;
    std::optional<ImageReducer> reducer;
    QImage result;
    if (reducing) {
        reducer.emplace(decoded, ImageReducer::fitted(decoded, *maxPixelSide), makeImage);
    } else {
        result = madeImage(makeImage, QSize(width, height), decoding.format());
        if (result.isNull())
            return std::nullopt;
    }
    const bool grey =
        result.format() == QImage::Format_Grayscale8 || result.format() == QImage::Format_Grayscale16;
    std::vector<QRgba64> row(reducing ? static_cast<size_t>(width) : 0);
    QColorSpace space(QColorSpace::SRgb);

    // The rows of the picture that a decoded image holds, from firstRow on; false when its
    // components no longer fit what was counted.
    const auto addRows = [&](const opj_image_t& image, int firstRow) {
        // The decoder may have changed the components (a JP2 file's palette or channel definitions):
        // the picture is made only when they still fit what was counted.
        const int count = int(image.numcomps);
        if (!isRealLayout(image) || count != decoding.components())
            return false;
        const opj_image_comp_t& first = image.comps[0];
        int precision = 0;
        for (int i = 0; i < count; ++i) {
            const opj_image_comp_t& c = image.comps[i];
            if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 31)
                return false;
            precision = std::max<int>(precision, int(c.prec));
        }
        const int rows = std::min<qint64>(qint64(first.h) * first.dy, height - firstRow);
        if (qint64(first.w) * first.dx > width + first.dx || rows <= 0)
            return false;
        const bool colour = count >= 3;
        const bool alpha = count == 2 || count == 4;
        const bool ycc = colour && (image.color_space == OPJ_CLRSPC_SYCC ||
                                    (image.color_space == OPJ_CLRSPC_UNSPECIFIED &&
                                     (image.comps[1].dx > 1 || image.comps[1].dy > 1)));
        const bool deep = precision > 8;
        if (deep != decoding.deep())
            return false;
        std::vector<Channel> channels;
        for (int i = 0; i < count; ++i)
            channels.emplace_back(image.comps[i]);
        // Red, green, blue and alpha of pixel (x, y) of the image decoded, as 0 … 1.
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
        if (image.icc_profile_buf && image.icc_profile_len > 0)
            space = QColorSpace::fromIccProfile(QByteArray(
                reinterpret_cast<const char*>(image.icc_profile_buf), qsizetype(image.icc_profile_len)));
        for (int y = 0; y < rows; ++y) {
            if (reducing) {
                for (int x = 0; x < width; ++x) {
                    const auto [r, g, b, a] = pixelAt(x, y);
                    row[size_t(x)] = QRgba64::fromRgba64(quint16(r * 65535 + 0.5), quint16(g * 65535 + 0.5),
                                                         quint16(b * 65535 + 0.5), quint16(a * 65535 + 0.5))
                                         .premultiplied();
                }
                reducer->addRow(firstRow + y, 0, row.data(), width);
                continue;
            }
            uchar* line = result.scanLine(firstRow + y);
            for (int x = 0; x < width; ++x) {
                const auto [r, g, b, a] = pixelAt(x, y);
                if (grey && deep) {
                    reinterpret_cast<quint16*>(line)[x] = quint16(r * 65535 + 0.5);
                } else if (grey) {
                    line[x] = uchar(r * 255 + 0.5);
                } else if (deep) {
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
        return true;
    };

    // A picture of several rows of tiles is decoded a band of rows of tiles at a time, each by a
    // decoder of its own that reads the codestream's header again and skips the tiles above it:
    // OpenJPEG decodes a tiled picture's area in one go, and it may read every tile before decoding
    // the first (when the tile-parts do not say how many each tile has). Each band's decoder holds
    // that band decoded rather than the picture, which it fills with zeros before its first tile.
    for (size_t i = 0; i < bands.size(); ++i) {
        if (i > 0 && !(opened = openCodestream(path, codestream, threads)))
            return std::nullopt;
        opj_codec_t* codec = opened->codec.get();
        opj_stream_t* stream = opened->stream.get();
        opj_image_t* image = opened->image.get();
        const Band& band = bands[i];
        if ((factor > 0 && !opj_set_decoded_resolution_factor(codec, OPJ_UINT32(factor))) ||
            (bands.size() > 1 && !opj_set_decode_area(codec, image, OPJ_INT32(image->x0), band.top,
                                                      OPJ_INT32(image->x1), band.bottom)) ||
            !opj_decode(codec, stream, image) ||
            (i + 1 == bands.size() && !opj_end_decompress(codec, stream)) ||
            !addRows(*image, int((qint64(band.top) - bands.front().top) >> factor)))
            return std::nullopt;
    }
    if (reducing) {
        QImage reduced = reducer->result(space.isValid() ? space : QColorSpace());
        return reduced.isNull() ? std::nullopt : std::optional(reduced);
    }
    if (space.isValid())
        result.setColorSpace(space);
    return result;
}

} // namespace quorvane::codecs
