#include "execution/images/PngEncoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

namespace quorvane {

namespace {

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureSize = 8;

// About this many bytes of filtered rows make one band: small enough that the bands spread
// evenly over the threads, large enough that joining them costs nothing measurable.
constexpr qsizetype bandBytes = qsizetype(1) << 20;
// deflate looks back at most this far; the next band is primed with that much.
constexpr qsizetype windowBytes = 32768;
// Filtered rows are handed to deflate in batches of about this size.
constexpr qsizetype batchBytes = qsizetype(1) << 17;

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

// The image written by Qt's writer at the level, the metadata written in.
std::optional<QByteArray> encodeWithQt(const QImage& image, const ImageMetadata& metadata, int level)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt takes the compression on a 0–100 scale and hands zlib compression × 9 / 91.
    writer.setCompression((level * 91 + 8) / 9);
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
    PixelData(const QImage& image, RowPacking packing, const Layout& layout, int level)
        : m_image(image)
        , m_packing(packing)
        , m_level(level)
    {
        const int channels = layout.colourType == 6 ? 4 : layout.colourType == 2 ? 3 : 1;
        m_pixelBytes = channels * layout.bitDepth / 8;
        m_rowBytes = qsizetype(image.width()) * m_pixelBytes;
    }

    qsizetype rowBytes() const { return m_rowBytes; }

    // One band of the zlib stream: rows [first, end), each behind its filter byte.
    struct Piece
    {
        QByteArray data;      // the stream's header first in the first piece
        uLong adler = 1;      // of the band's filtered bytes
        qsizetype length = 0; // filtered bytes
        uLong crc = 0;        // of "IDAT" and the data
    };

    bool compress(int first, int end, bool last, Piece& piece) const;

private:
    struct Rows;
    const uchar* packed(int y, uchar* buffer) const;

    QImage m_image;
    RowPacking m_packing;
    int m_level;
    int m_pixelBytes = 0;
    qsizetype m_rowBytes = 0;
};

// The working rows of one thread.
struct PixelData::Rows
{
    explicit Rows(qsizetype rowBytes)
        : zeros(size_t(rowBytes), 0)
        , packedRows(2, std::vector<uchar>(size_t(rowBytes)))
        , candidates(4, std::vector<uchar>(size_t(rowBytes)))
    {
    }
    std::vector<uchar> zeros;
    std::vector<std::vector<uchar>> packedRows;
    std::vector<std::vector<uchar>> candidates; // Sub, Up, Average, Paeth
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

// Each filter writes the filtered row into `out` and returns its cost. The loops are written
// for the compiler to vectorise: every byte depends on the unfiltered rows only.
quint64 costOf(const uchar* __restrict row, qsizetype n)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += cost(row[i]);
    return sum;
}

quint64 subFiltered(const uchar* __restrict row, qsizetype n, qsizetype bpp, uchar* __restrict out)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < bpp; ++i) {
        out[i] = row[i];
        sum += cost(out[i]);
    }
    for (qsizetype i = bpp; i < n; ++i) {
        out[i] = uchar(row[i] - row[i - bpp]);
        sum += cost(out[i]);
    }
    return sum;
}

quint64 upFiltered(const uchar* __restrict row, const uchar* __restrict prior, qsizetype n,
                   uchar* __restrict out)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = uchar(row[i] - prior[i]);
        sum += cost(out[i]);
    }
    return sum;
}

quint64 averageFiltered(const uchar* __restrict row, const uchar* __restrict prior, qsizetype n,
                        qsizetype bpp, uchar* __restrict out)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < bpp; ++i) {
        out[i] = uchar(row[i] - (prior[i] >> 1));
        sum += cost(out[i]);
    }
    for (qsizetype i = bpp; i < n; ++i) {
        out[i] = uchar(row[i] - ((row[i - bpp] + prior[i]) >> 1));
        sum += cost(out[i]);
    }
    return sum;
}

quint64 paethFiltered(const uchar* __restrict row, const uchar* __restrict prior, qsizetype n, qsizetype bpp,
                      uchar* __restrict out)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < bpp; ++i) {
        out[i] = uchar(row[i] - prior[i]);
        sum += cost(out[i]);
    }
    for (qsizetype i = bpp; i < n; ++i) {
        // The predictor is the neighbour (left a, above b, above left c) nearest to a + b - c.
        const short a = row[i - bpp], b = prior[i], c = prior[i - bpp];
        const short pa = short(std::abs(b - c)), pb = short(std::abs(a - c)),
                    pc = short(std::abs(a + b - 2 * c));
        const short predicted = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
        out[i] = uchar(row[i] - predicted);
        sum += cost(out[i]);
    }
    return sum;
}

// Filters `row` under `prior` (the row above, zeros for the first) into `out`: the filter type,
// then the row filtered by whichever of None, Sub, Up, Average and Paeth costs least, the first
// of them on a tie.
void filterRow(const uchar* row, const uchar* prior, qsizetype n, int bpp,
               std::vector<std::vector<uchar>>& candidates, uchar* out)
{
    bpp = int(std::min<qsizetype>(bpp, n));
    const std::array<quint64, 5> costs{costOf(row, n), subFiltered(row, n, bpp, candidates[0].data()),
                                       upFiltered(row, prior, n, candidates[1].data()),
                                       averageFiltered(row, prior, n, bpp, candidates[2].data()),
                                       paethFiltered(row, prior, n, bpp, candidates[3].data())};
    int best = 0;
    for (int filter = 1; filter < 5; ++filter)
        if (costs[size_t(filter)] < costs[size_t(best)])
            best = filter;
    out[0] = uchar(best);
    std::memcpy(out + 1, best == 0 ? row : candidates[size_t(best - 1)].data(), size_t(n));
}

bool PixelData::compress(int first, int end, bool last, Piece& piece) const
{
    z_stream stream{};
    if (deflateInit2(&stream, m_level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return false;
    const std::unique_ptr<z_stream, int (*)(z_stream*)> closer(&stream, deflateEnd);

    const qsizetype filteredRow = m_rowBytes + 1;
    piece.length = filteredRow * (end - first);
    // Not cleared: the memory is only touched where deflate writes.
    piece.data = QByteArray(qsizetype(deflateBound(&stream, uLong(piece.length))) + 64, Qt::Uninitialized);
    uchar* output = reinterpret_cast<uchar*>(piece.data.data());
    qsizetype written = 0;
    if (first == 0) {
        // The zlib header: deflate with a 32 KiB window, and the level's class.
        const int levelClass = m_level < 2 ? 0 : m_level < 6 ? 1 : m_level == 6 ? 2 : 3;
        unsigned header = (0x78u << 8) | unsigned(levelClass << 6);
        header += 31 - header % 31;
        output[0] = uchar(header >> 8);
        output[1] = uchar(header);
        written = 2;
    }

    const auto deflateSome = [&](const uchar* data, qsizetype size, int flush) {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = uInt(size);
        for (;;) {
            if (written == piece.data.size()) {
                piece.data.resize(piece.data.size() * 2);
                output = reinterpret_cast<uchar*>(piece.data.data());
            }
            stream.next_out = output + written;
            stream.avail_out = uInt(std::min<qsizetype>(piece.data.size() - written, qsizetype(1) << 30));
            const int result = ::deflate(&stream, flush);
            written = stream.next_out - output;
            if (result == Z_STREAM_ERROR)
                return false;
            if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0)
                return true;
        }
    };

    // The band before ends with these rows: the band's dictionary is their filtered bytes.
    const int primer =
        first == 0 ? first : std::max(0, first - int((windowBytes + filteredRow - 1) / filteredRow));
    Rows rows(m_rowBytes);
    const qsizetype batchCapacity = std::max(batchBytes, filteredRow) + filteredRow;
    const auto batch = std::make_unique_for_overwrite<uchar[]>(size_t(batchCapacity));
    qsizetype batched = 0;
    const uchar* prior = primer == 0 ? rows.zeros.data()
                                     : packed(primer - 1, rows.packedRows[size_t((primer - 1) % 2)].data());
    for (int y = primer; y < end; ++y) {
        const uchar* row = packed(y, rows.packedRows[size_t(y % 2)].data());
        filterRow(row, prior, m_rowBytes, std::max(1, m_pixelBytes), rows.candidates, batch.get() + batched);
        batched += filteredRow;
        prior = row;
        if (y + 1 == first) {
            const qsizetype size = std::min(batched, windowBytes);
            if (deflateSetDictionary(&stream, batch.get() + batched - size, uInt(size)) != Z_OK)
                return false;
            batched = 0;
        } else if (y >= first && (batched >= batchBytes || y + 1 == end)) {
            piece.adler = adler32_z(piece.adler, batch.get(), size_t(batched));
            if (!deflateSome(batch.get(), batched, y + 1 < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH))
                return false;
            batched = 0;
        }
    }
    piece.data.truncate(written);
    piece.crc = crc32_z(crc32_z(0, reinterpret_cast<const Bytef*>("IDAT"), 4), output, size_t(written));
    return true;
}

uLong crcOf(const char* type, const QByteArray& data)
{
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(type), 4);
    return crc32_z(crc, reinterpret_cast<const Bytef*>(data.constData()), size_t(data.size()));
}

void appendBig32(QByteArray& file, quint32 value)
{
    uchar word[4];
    qToBigEndian<quint32>(value, word);
    file.append(reinterpret_cast<const char*>(word), 4);
}

// Appends a chunk whose CRC (over its type and data) is known.
void appendChunk(QByteArray& file, const char* type, const QByteArray& data, uLong crc)
{
    appendBig32(file, quint32(data.size()));
    file.append(type, 4);
    file.append(data);
    appendBig32(file, quint32(crc));
}

} // namespace

std::optional<QByteArray> encodePng(const QImage& image, const ImageMetadata& metadata, int level,
                                    int threads)
{
    if (image.isNull())
        return std::nullopt;
    level = std::clamp(level, 0, 9);
    if (image.format() <= QImage::Format_Indexed8)
        return encodeWithQt(image, metadata, level);
    // What Qt's writer makes of one pixel of the image: its header and the chunks around the
    // pixels.
    const auto small = encodeWithQt(image.copy(0, 0, 1, 1), metadata, level);
    if (!small)
        return std::nullopt;
    const auto layout = layoutOf(*small);
    if (!layout || layout->bitDepth < 8)
        return encodeWithQt(image, metadata, level);
    const auto packing = rowPackingFor(image, *layout);
    if (!packing)
        return encodeWithQt(image, metadata, level);
    const PixelData pixels(image, *packing, *layout, level);

    const int height = image.height();
    const int bandRows = int(std::clamp<qsizetype>(bandBytes / (pixels.rowBytes() + 1), 1, height));
    const int bandCount = (height + bandRows - 1) / bandRows;
    std::vector<PixelData::Piece> pieces(static_cast<size_t>(bandCount));
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        try {
            for (int band = next++; band < bandCount && !failed; band = next++) {
                const int first = band * bandRows;
                if (!pixels.compress(first, std::min(height, first + bandRows), band + 1 == bandCount,
                                     pieces[size_t(band)]))
                    failed = true;
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    const int threadCount = std::min(threads > 0 ? threads : QThread::idealThreadCount(), bandCount);
    {
        std::vector<std::jthread> helpers;
        try {
            for (int i = 1; i < threadCount; ++i)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads: the bands left are shared by those that started.
        }
        work();
    }
    if (failed)
        return std::nullopt;

    uLong adler = 1;
    qsizetype size = signatureSize + 25 + layout->before.size() + layout->after.size() + 4;
    for (const auto& piece : pieces) {
        adler = adler32_combine(adler, piece.adler, z_off_t(piece.length));
        size += piece.data.size() + 12;
    }
    // The stream ends with the checksum of all the filtered bytes, in the last chunk.
    uchar trailer[4];
    qToBigEndian<quint32>(quint32(adler), trailer);
    pieces.back().data.append(reinterpret_cast<const char*>(trailer), 4);
    pieces.back().crc = crc32_z(pieces.back().crc, trailer, 4);

    QByteArray file;
    file.reserve(size);
    file.append(pngSignature, signatureSize);
    QByteArray header = layout->header;
    qToBigEndian<quint32>(quint32(image.width()), header.data());
    qToBigEndian<quint32>(quint32(image.height()), header.data() + 4);
    appendChunk(file, "IHDR", header, crcOf("IHDR", header));
    file.append(layout->before);
    for (const auto& piece : pieces)
        appendChunk(file, "IDAT", piece.data, piece.crc);
    file.append(layout->after);
    return file;
}

} // namespace quorvane
