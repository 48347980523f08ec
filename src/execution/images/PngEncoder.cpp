#include "execution/images/PngEncoder.h"

#include "core/ParallelFor.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <stop_token>
#include <vector>
#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvane {

namespace {

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureSize = 8;

// About this many bytes of filtered rows make one band: small enough that the bands spread
// evenly over the threads, large enough that joining them costs nothing measurable.
constexpr qsizetype bandBytes = qsizetype(1) << 20;
// deflate looks back at most this far; the next band is primed with that much.
constexpr qsizetype windowBytes = 32768;
// The start of a band that both compressors try, to choose one for the band.
constexpr qsizetype sampleBytes = 65536;
// The compression Qt's writer is given for the images it writes whole (on its 0–100 scale, which
// it hands zlib as compression × 9 / 91): zlib's level 3.
constexpr int qtCompression = 31;

// How a row of the image becomes a row of the file.
enum class Packing
{
    copy,         // the scan line as it stands (RGB888, RGBA8888, Grayscale8)
    rgb32ToRgb,   // RGB32: 0xffRRGGBB words to R, G, B
    argb32ToRgba, // ARGB32: 0xAARRGGBB words to R, G, B, A
    rgbxToRgb,    // RGBX8888: the fourth byte dropped
    rgbx64ToRgb,  // RGBX64: 16-bit R, G, B big-endian, X dropped
    swap16        // RGBA64, Grayscale16: every 16-bit sample big-endian
};

// The chunks Qt's writer puts around the pixel data, and its header.
struct Layout
{
    QByteArray header; // the 13 bytes of IHDR (width and height to be set)
    QByteArray before; // whole chunks between IHDR and the first IDAT
    QByteArray after;  // whole chunks after the last IDAT, IEND among them
    int colourType = 0;
    int bitDepth = 0;
};

quint32 readBig32(const char* data)
{
    return qFromBigEndian<quint32>(data);
}

std::optional<Layout> layoutOf(const QByteArray& file)
{
    if (!file.startsWith(QByteArray(pngSignature, signatureSize)))
        return std::nullopt;
    Layout layout;
    bool pixelsSeen = false;
    for (qsizetype at = signatureSize; at + 12 <= file.size();) {
        const qsizetype length = readBig32(file.constData() + at);
        if (length > file.size() - at - 12)
            return std::nullopt;
        const QByteArray type = file.mid(at + 4, 4);
        const qsizetype whole = length + 12;
        if (type == "IHDR" && length == 13) {
            layout.header = file.mid(at + 8, 13);
        } else if (type == "IDAT") {
            pixelsSeen = true;
        } else {
            (pixelsSeen ? layout.after : layout.before).append(file.constData() + at, whole);
        }
        if (type == "IEND")
            break;
        at += whole;
    }
    if (layout.header.size() != 13 || !pixelsSeen || !layout.after.contains("IEND"))
        return std::nullopt;
    layout.bitDepth = uchar(layout.header[8]);
    layout.colourType = uchar(layout.header[9]);
    if (layout.header[12] != 0) // interlaced
        return std::nullopt;
    return layout;
}

// The image written by Qt's writer, the metadata written in.
std::optional<QByteArray> encodePngWithQt(const QImage& image, const ImageMetadata& metadata)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(qtCompression);
    if (!writer.write(image) || data.isEmpty())
        return std::nullopt;
    return metadata.embeddedIn(data);
}

// How the rows of the image become rows of the file: packed straight from the scan lines of the
// formats that have one, else each row first converted as Qt's writer converts it (one row at a
// time, which rounds some formats differently from converting the whole image).
struct RowPacking
{
    Packing packing = Packing::copy;
    QImage::Format rowFormat = QImage::Format_Invalid; // to convert each row to first
};

std::optional<RowPacking> rowPackingFor(const QImage& image, const Layout& layout)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
        return RowPacking{Packing::rgb32ToRgb};
    case QImage::Format_ARGB32:
        return RowPacking{Packing::argb32ToRgba};
    case QImage::Format_RGB888:
    case QImage::Format_RGBA8888:
    case QImage::Format_Grayscale8:
        return RowPacking{Packing::copy};
    case QImage::Format_RGBX8888:
        return RowPacking{Packing::rgbxToRgb};
    case QImage::Format_RGBX64:
        return RowPacking{Packing::rgbx64ToRgb};
    case QImage::Format_RGBA64:
    case QImage::Format_Grayscale16:
        return RowPacking{Packing::swap16};
    default:
        break;
    }
    const bool alpha = layout.colourType == 6;
    if (layout.colourType != 2 && !alpha)
        return std::nullopt;
    if (layout.bitDepth == 16)
        return alpha ? std::optional(RowPacking{Packing::swap16, QImage::Format_RGBA64}) : std::nullopt;
    return alpha ? RowPacking{Packing::argb32ToRgba, QImage::Format_ARGB32}
                 : RowPacking{Packing::rgb32ToRgb, QImage::Format_RGB32};
}

// The cost libpng's adaptive filtering gives a filtered byte: its distance from zero, read as
// a signed byte.
inline unsigned cost(uchar value)
{
    return uchar(std::abs(int(qint8(value))));
}

// The pixel data of one image: its rows packed, filtered and compressed.
class PixelData
{
public:
    PixelData(const QImage& image, RowPacking packing, const Layout& layout)
        : m_image(image)
        , m_packing(packing)
    {
        const int channels = layout.colourType == 6 ? 4 : layout.colourType == 2 ? 3 : 1;
        m_pixelBytes = channels * layout.bitDepth / 8;
        m_rowBytes = qsizetype(image.width()) * m_pixelBytes;
    }

    qsizetype rowBytes() const { return m_rowBytes; }

    // One band of the zlib stream, rows [first, end) each behind its filter byte, as an IDAT chunk
    // whose length and CRC are written once the stream is whole.
    struct Piece
    {
        QByteArray chunk;     // the chunk's length (to come), type, data (the stream's header first
                              // in the first piece); its CRC to come
        uLong adler = 1;      // of the band's filtered bytes
        qsizetype length = 0; // filtered bytes
        uLong crc = 0;        // of the chunk's type and data
    };

    // The buffers of one thread, kept from band to band.
    struct Workspace;

    bool compress(int first, int end, bool last, Piece& piece, Workspace& workspace) const;

private:
    const uchar* packed(int y, uchar* buffer) const;

    QImage m_image;
    RowPacking m_packing;
    int m_pixelBytes = 0;
    qsizetype m_rowBytes = 0;
};

struct PixelData::Workspace
{
    explicit Workspace(qsizetype rowBytes)
        : zeros(size_t(rowBytes), 0)
        , packedRows(2, std::vector<uchar>(size_t(rowBytes)))
        , candidates(4, std::vector<uchar>(size_t(rowBytes)))
        , levelBuffer(std::make_unique_for_overwrite<uint8_t[]>(ISAL_DEF_LVL3_DEFAULT))
    {
    }
    std::vector<uchar> zeros;
    std::vector<std::vector<uchar>> packedRows;
    std::vector<std::vector<uchar>> candidates; // Sub, Up, Average, Paeth
    QByteArray filtered; // the rows of a band and of the end of the band before, filtered
    QByteArray spare;    // the trials of the two compressors
    std::unique_ptr<uint8_t[]> levelBuffer;
};

// 0xAARRGGBB words to R, G, B and, with four channels, A.
template <int Channels>
void unpackWords(const QRgb* pixels, int width, uchar* out)
{
    for (int x = 0; x < width; ++x, out += Channels) {
        out[0] = uchar(qRed(pixels[x]));
        out[1] = uchar(qGreen(pixels[x]));
        out[2] = uchar(qBlue(pixels[x]));
        if constexpr (Channels == 4)
            out[3] = uchar(qAlpha(pixels[x]));
    }
}

const uchar* PixelData::packed(int y, uchar* buffer) const
{
    const int width = m_image.width();
    QImage converted;
    if (m_packing.rowFormat != QImage::Format_Invalid)
        converted = m_image.copy(0, y, width, 1).convertToFormat(m_packing.rowFormat);
    const uchar* line = converted.isNull() ? m_image.constScanLine(y) : converted.constScanLine(0);
    switch (m_packing.packing) {
    case Packing::copy:
        return line;
    case Packing::rgb32ToRgb:
        unpackWords<3>(reinterpret_cast<const QRgb*>(line), width, buffer);
        return buffer;
    case Packing::argb32ToRgba:
        unpackWords<4>(reinterpret_cast<const QRgb*>(line), width, buffer);
        return buffer;
    case Packing::rgbxToRgb:
        for (int x = 0; x < width; ++x)
            std::memcpy(buffer + 3 * x, line + 4 * x, 3);
        return buffer;
    case Packing::rgbx64ToRgb: {
        const quint16* samples = reinterpret_cast<const quint16*>(line);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                qToBigEndian<quint16>(samples[4 * x + c], buffer + 6 * x + 2 * c);
        return buffer;
    }
    case Packing::swap16:
        qToBigEndian<quint16>(line, m_rowBytes / 2, buffer);
        return buffer;
    }
    return line;
}

// The cost of a filtered row: the sum of its bytes' distances from zero, read as signed bytes.
// With SSE2 sixteen bytes at a time: flipping the top bit turns the signed byte v into v + 128,
// and the sum of absolute differences from 128 is the cost.
quint64 costOf(const uchar* row, qsizetype n)
{
    quint64 sum = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i bias = _mm_set1_epi8(char(0x80));
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_xor_si128(bytes, bias), bias));
    }
    sum = quint64(_mm_cvtsi128_si64(sums)) + quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    for (; i < n; ++i)
        sum += cost(row[i]);
    return sum;
}

// The filters, each writing the filtered row into `out`. The loops are written for the compiler
// to vectorise: every byte depends on the unfiltered rows only.
void subFiltered(const uchar* __restrict row, qsizetype n, qsizetype bpp, uchar* __restrict out)
{
    for (qsizetype i = 0; i < bpp; ++i)
        out[i] = row[i];
    for (qsizetype i = bpp; i < n; ++i)
        out[i] = uchar(row[i] - row[i - bpp]);
}

void upFiltered(const uchar* __restrict row, const uchar* __restrict prior, qsizetype n,
                uchar* __restrict out)
{
    for (qsizetype i = 0; i < n; ++i)
        out[i] = uchar(row[i] - prior[i]);
}

void averageFiltered(const uchar* __restrict row, const uchar* __restrict prior, qsizetype n, qsizetype bpp,
                     uchar* __restrict out)
{
    for (qsizetype i = 0; i < bpp; ++i)
        out[i] = uchar(row[i] - (prior[i] >> 1));
    for (qsizetype i = bpp; i < n; ++i)
        out[i] = uchar(row[i] - ((row[i - bpp] + prior[i]) >> 1));
}

void paethFiltered(const uchar* __restrict row, const uchar* __restrict prior, qsizetype n, qsizetype bpp,
                   uchar* __restrict out)
{
    for (qsizetype i = 0; i < bpp; ++i)
        out[i] = uchar(row[i] - prior[i]);
    for (qsizetype i = bpp; i < n; ++i) {
        // The predictor is the neighbour (left a, above b, above left c) nearest to a + b - c.
        const short a = row[i - bpp], b = prior[i], c = prior[i - bpp];
        const short pa = short(std::abs(b - c)), pb = short(std::abs(a - c)),
                    pc = short(std::abs(a + b - 2 * c));
        const short predicted = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
        out[i] = uchar(row[i] - predicted);
    }
}

// Filters `row` under `prior` (the row above, zeros for the first) into `out`: the filter type,
// then the row filtered by whichever of None, Sub, Up, Average and Paeth costs least, the first
// of them on a tie.
void filterRow(const uchar* row, const uchar* prior, qsizetype n, int bpp,
               std::vector<std::vector<uchar>>& candidates, uchar* out)
{
    bpp = int(std::min<qsizetype>(bpp, n));
    subFiltered(row, n, bpp, candidates[0].data());
    upFiltered(row, prior, n, candidates[1].data());
    averageFiltered(row, prior, n, bpp, candidates[2].data());
    paethFiltered(row, prior, n, bpp, candidates[3].data());
    int best = 0;
    quint64 least = costOf(row, n);
    for (int filter = 1; filter < 5; ++filter) {
        const quint64 cost = costOf(candidates[size_t(filter - 1)].data(), n);
        if (cost < least) {
            least = cost;
            best = filter;
        }
    }
    out[0] = uchar(best);
    std::memcpy(out + 1, best == 0 ? row : candidates[size_t(best - 1)].data(), size_t(n));
}

// How a band's piece of the zlib stream ends.
enum class Ending
{
    aligned, // a later band follows: flushed to a byte boundary with an empty stored block
    stream   // the last band: its last block is the stream's final block
};

// Compresses `size` bytes at `data` with ISA-L at its level 3, the `dictionary` bytes before them
// as history, into `out` from `at` on (`out` grows as needed). The end of what was written, or
// none on failure.
std::optional<qsizetype> compressedByIsal(const uchar* data, qsizetype size, qsizetype dictionary,
                                          Ending ending, uint8_t* levelBuffer, QByteArray& out, qsizetype at)
{
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = 3;
    stream.level_buf = levelBuffer;
    stream.level_buf_size = ISAL_DEF_LVL3_DEFAULT;
    if (dictionary > 0 && isal_deflate_set_dict(&stream, const_cast<uchar*>(data - dictionary),
                                                uint32_t(dictionary)) != COMP_OK)
        return std::nullopt;
    // Room for rows that do not compress (stored blocks add a few bytes to each 64 KiB).
    if (out.size() < at + size + size / 16 + 1024)
        out.resize(at + size + size / 16 + 1024);
    stream.next_in = const_cast<uchar*>(data);
    stream.avail_in = uint32_t(size);
    stream.flush = ending == Ending::aligned ? SYNC_FLUSH : NO_FLUSH;
    stream.end_of_stream = ending == Ending::stream;
    for (;;) {
        if (at == out.size())
            out.resize(out.size() * 2);
        uchar* const start = reinterpret_cast<uchar*>(out.data());
        stream.next_out = start + at;
        stream.avail_out = uint32_t(std::min<qsizetype>(out.size() - at, qsizetype(1) << 30));
        if (isal_deflate(&stream) != COMP_OK)
            return std::nullopt;
        at = stream.next_out - start;
        if (ending == Ending::stream ? stream.internal_state.state == ZSTATE_END
                                     : stream.avail_in == 0 && stream.avail_out != 0)
            return at;
    }
}

// The same with zlib at its level 3.
std::optional<qsizetype> compressedByZlib(const uchar* data, qsizetype size, qsizetype dictionary,
                                          Ending ending, QByteArray& out, qsizetype at)
{
    z_stream stream{};
    if (deflateInit2(&stream, 3, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return std::nullopt;
    const std::unique_ptr<z_stream, int (*)(z_stream*)> closer(&stream, deflateEnd);
    if (dictionary > 0 && deflateSetDictionary(&stream, data - dictionary, uInt(dictionary)) != Z_OK)
        return std::nullopt;
    // Room for the flush's empty block besides the bound.
    const qsizetype room = qsizetype(deflateBound(&stream, uLong(size))) + 16;
    if (out.size() < at + room)
        out.resize(at + room);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data()) + at;
    stream.avail_out = uInt(room);
    const int result = ::deflate(&stream, ending == Ending::stream ? Z_FINISH : Z_SYNC_FLUSH);
    if (ending == Ending::stream ? result != Z_STREAM_END : result != Z_OK || stream.avail_out == 0)
        return std::nullopt;
    return at + qsizetype(stream.total_out);
}

// Whether zlib suits a band better than ISA-L. ISA-L's level 3 tries fewer matches than zlib's:
// on grainy photographs it writes as little or less, but on rows that compress far (drawings,
// screenshots, flat areas, some smooth photographs) zlib's level 3 writes up to several per cent
// less. Both compress the band's first 64 KiB after the same history, and zlib takes the band
// when it writes at least 1 % less there.
bool zlibSuits(const uchar* band, qsizetype size, qsizetype dictionary, uint8_t* levelBuffer,
               QByteArray& spare)
{
    const qsizetype sample = std::min(size, sampleBytes);
    const auto byIsal = compressedByIsal(band, sample, dictionary, Ending::aligned, levelBuffer, spare, 0);
    const auto byZlib = compressedByZlib(band, sample, dictionary, Ending::aligned, spare, 0);
    return byIsal && byZlib && *byZlib * 100 <= *byIsal * 99;
}

bool PixelData::compress(int first, int end, bool last, Piece& piece, Workspace& workspace) const
{
    // The band's rows filtered, after the rows that end the band before: the band's dictionary is
    // their filtered bytes, as the stream's reader has them in its window.
    const qsizetype filteredRow = m_rowBytes + 1;
    const int primer =
        first == 0 ? first : std::max(0, first - int((windowBytes + filteredRow - 1) / filteredRow));
    workspace.filtered.resize(filteredRow * (end - primer));
    uchar* const filtered = reinterpret_cast<uchar*>(workspace.filtered.data());
    const uchar* prior = primer == 0
                             ? workspace.zeros.data()
                             : packed(primer - 1, workspace.packedRows[size_t((primer - 1) % 2)].data());
    for (int y = primer; y < end; ++y) {
        const uchar* row = packed(y, workspace.packedRows[size_t(y % 2)].data());
        filterRow(row, prior, m_rowBytes, std::max(1, m_pixelBytes), workspace.candidates,
                  filtered + (y - primer) * filteredRow);
        prior = row;
    }
    const uchar* const band = filtered + (first - primer) * filteredRow;
    const qsizetype dictionary = std::min(windowBytes, (first - primer) * filteredRow);
    piece.length = filteredRow * (end - first);
    piece.adler = adler32_z(1, band, size_t(piece.length));

    // The chunk: its length to come, its type, the stream's header in the first band, the data.
    // Not cleared: the memory is only touched where deflate writes.
    piece.chunk = QByteArray(piece.length + piece.length / 16 + 1034, Qt::Uninitialized);
    std::memcpy(piece.chunk.data() + 4, "IDAT", 4);
    qsizetype start = 8;
    if (first == 0) {
        // Deflate with a 32 KiB window, a fast compressor's.
        piece.chunk[8] = char(0x78);
        piece.chunk[9] = char(0x5e);
        start = 10;
    }
    const Ending ending = last ? Ending::stream : Ending::aligned;
    uint8_t* const levelBuffer = workspace.levelBuffer.get();
    const auto written =
        zlibSuits(band, piece.length, dictionary, levelBuffer, workspace.spare)
            ? compressedByZlib(band, piece.length, dictionary, ending, piece.chunk, start)
            : compressedByIsal(band, piece.length, dictionary, ending, levelBuffer, piece.chunk, start);
    if (!written)
        return false;

    // Room for the stream's checksum and the CRC, so that neither moves the chunk.
    piece.chunk.truncate(*written);
    piece.chunk.reserve(*written + 8);
    piece.crc = crc32_z(0, reinterpret_cast<const Bytef*>(piece.chunk.constData()) + 4, size_t(*written - 4));
    return true;
}

void appendBig32(QByteArray& data, quint32 value)
{
    uchar word[4];
    qToBigEndian<quint32>(value, word);
    data.append(reinterpret_cast<const char*>(word), 4);
}

} // namespace

std::optional<QByteArrayList> encodePngPieces(const QImage& image, const ImageMetadata& metadata, int threads)
{
    if (image.isNull())
        return std::nullopt;
    const auto byQt = [&]() -> std::optional<QByteArrayList> {
        const auto whole = encodePngWithQt(image, metadata);
        return whole ? std::optional(QByteArrayList{*whole}) : std::nullopt;
    };
    if (image.format() <= QImage::Format_Indexed8)
        return byQt();
    // What Qt's writer makes of one pixel of the image: its header and the chunks around the
    // pixels.
    const auto small = encodePngWithQt(image.copy(0, 0, 1, 1), metadata);
    if (!small)
        return std::nullopt;
    const auto layout = layoutOf(*small);
    if (!layout || layout->bitDepth < 8)
        return byQt();
    const auto packing = rowPackingFor(image, *layout);
    if (!packing)
        return byQt();
    const PixelData pixels(image, *packing, *layout);

    const int height = image.height();
    const int bandRows = int(std::clamp<qsizetype>(bandBytes / (pixels.rowBytes() + 1), 1, height));
    const int bandCount = (height + bandRows - 1) / bandRows;
    std::vector<PixelData::Piece> pieces(static_cast<size_t>(bandCount));
    // Each worker has a workspace of its own; a band that cannot be compressed stops the others.
    const int threadCount = threads > 0 ? threads : parallelWorkers(bandCount);
    std::vector<std::unique_ptr<PixelData::Workspace>> workspaces(
        static_cast<size_t>(std::max(threadCount, 1)));
    std::stop_source failure;
    try {
        parallelFor(
            bandCount, threadCount,
            [&](qsizetype band, int worker, std::stop_token) {
                std::unique_ptr<PixelData::Workspace>& workspace = workspaces[size_t(worker)];
                if (!workspace)
                    workspace = std::make_unique<PixelData::Workspace>(pixels.rowBytes());
                const int first = int(band) * bandRows;
                if (!pixels.compress(first, std::min(height, first + bandRows), band + 1 == bandCount,
                                     pieces[size_t(band)], *workspace))
                    failure.request_stop();
            },
            failure.get_token());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const bool failed = failure.stop_requested();
    if (failed)
        return std::nullopt;

    // The stream ends with the checksum of all the filtered bytes, in the last chunk; then each
    // chunk gets its length and CRC.
    uLong adler = 1;
    for (const auto& piece : pieces)
        adler = adler32_combine(adler, piece.adler, z_off_t(piece.length));
    uchar trailer[4];
    qToBigEndian<quint32>(quint32(adler), trailer);
    pieces.back().chunk.append(reinterpret_cast<const char*>(trailer), 4);
    pieces.back().crc = crc32_z(pieces.back().crc, trailer, 4);

    QByteArray start(pngSignature, signatureSize);
    QByteArray header = "IHDR" + layout->header;
    qToBigEndian<quint32>(quint32(image.width()), header.data() + 4);
    qToBigEndian<quint32>(quint32(image.height()), header.data() + 8);
    appendBig32(start, 13);
    start.append(header);
    appendBig32(start, quint32(crc32_z(0, reinterpret_cast<const Bytef*>(header.constData()),
                                       size_t(header.size()))));
    start.append(layout->before);

    QByteArrayList file{start};
    for (auto& piece : pieces) {
        qToBigEndian<quint32>(quint32(piece.chunk.size() - 8), piece.chunk.data());
        appendBig32(piece.chunk, quint32(piece.crc));
        file.append(std::move(piece.chunk));
    }
    file.append(layout->after);
    return file;
}

std::optional<QByteArray> encodePng(const QImage& image, const ImageMetadata& metadata, int threads)
{
    auto pieces = encodePngPieces(image, metadata, threads);
    if (!pieces)
        return std::nullopt;
    return pieces->join();
}

} // namespace quorvane
