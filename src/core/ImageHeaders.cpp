#include "core/ImageHeaders.h"

#include "platform/RegularFile.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorvane {

namespace {

// Random-access reads of a regular file (a link to one is followed) that never run past its end.
// Any other item reads as nothing.
class Bytes
{
public:
    explicit Bytes(const Path& path)
        : m_file(platform::RegularFile::open(path, O_NONBLOCK))
        , m_size(m_file.size())
    {
    }

    bool isOpen() const { return m_file.isOpen(); }
    qint64 size() const { return m_size; }

    bool read(qint64 offset, void* out, qint64 count)
    {
        if (offset < 0 || count < 0 || offset > m_size || count > m_size - offset)
            return false;
        // One cached window serves the many small reads of a header walk. It lives in the object
        // unless a read asks for more: a heap block per file would scatter the heap over thousands.
        if (offset < m_windowStart || offset + count > m_windowStart + m_windowSize) {
            // No further than the end the file had when opened: a window that would reach past it
            // costs a read that only finds the end.
            char* window = m_small.data();
            qint64 capacity = std::min(static_cast<qint64>(m_small.size()), m_size - offset);
            if (count > capacity) {
                m_large.resize(count);
                window = m_large.data();
                capacity = count;
            }
            qint64 filled = 0;
            while (filled < capacity) {
                const ssize_t got = ::pread(m_file.fd(), window + filled,
                                            static_cast<size_t>(capacity - filled), offset + filled);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                filled += got;
            }
            m_window = window;
            m_windowSize = filled;
            m_windowStart = offset;
            if (m_windowSize < count)
                return false;
        }
        std::memcpy(out, m_window + (offset - m_windowStart), static_cast<size_t>(count));
        return true;
    }
    std::optional<std::uint8_t> u8(qint64 offset)
    {
        std::uint8_t b;
        return read(offset, &b, 1) ? std::optional<std::uint8_t>(b) : std::nullopt;
    }
    std::optional<std::uint32_t> be(qint64 offset, int width)
    {
        std::array<std::uint8_t, 4> b{};
        if (!read(offset, b.data(), width))
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | b[i];
        return value;
    }
    std::optional<std::uint32_t> le(qint64 offset, int width)
    {
        std::array<std::uint8_t, 4> b{};
        if (!read(offset, b.data(), width))
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | b[i];
        return value;
    }
    // The literal's bytes, embedded zero bytes included, stand at the offset.
    template <size_t N>
    bool startsWith(qint64 offset, const char (&magic)[N])
    {
        char buffer[N - 1];
        return read(offset, buffer, N - 1) && std::memcmp(buffer, magic, N - 1) == 0;
    }

private:
    platform::RegularFile m_file;
    qint64 m_size = 0;
    std::array<char, 4096> m_small;
    QByteArray m_large;
    const char* m_window = nullptr;
    qint64 m_windowSize = 0;
    qint64 m_windowStart = 0;
};

enum class Format
{
    unknown,
    jpeg,
    png,
    gif,
    webp,
    tiff,
    bmp,
    heif,
    pnm,
    jp2,
    j2k,
    exr
};

Format recognise(Bytes& bytes)
{
    if (bytes.startsWith(0, "\xFF\xD8\xFF"))
        return Format::jpeg;
    if (bytes.startsWith(0, "\x89PNG\r\n\x1A\n"))
        return Format::png;
    if (bytes.startsWith(0, "GIF87a") || bytes.startsWith(0, "GIF89a"))
        return Format::gif;
    if (bytes.startsWith(0, "RIFF") && bytes.startsWith(8, "WEBP"))
        return Format::webp;
    if (bytes.startsWith(0, "II*") || bytes.startsWith(0, "MM"))
        return Format::tiff;
    if (bytes.startsWith(0, "BM"))
        return Format::bmp;
    if (bytes.startsWith(4, "ftyp"))
        return Format::heif;
    if (bytes.startsWith(0, "\0\0\0\x0CjP  \r\n\x87\n"))
        return Format::jp2;
    if (bytes.startsWith(0, "\xFF\x4F\xFF\x51"))
        return Format::j2k;
    if (bytes.startsWith(0, "\x76\x2F\x31\x01"))
        return Format::exr;
    const auto p = bytes.u8(0);
    const auto digit = bytes.u8(1);
    if (p == 'P' && digit && *digit >= '1' && *digit <= '6')
        return Format::pnm;
    return Format::unknown;
}

std::optional<QSize> sizeOf(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

// JPEG: the frame header (SOFn) carries the size; markers are walked by their lengths.
std::optional<QSize> jpegSize(Bytes& bytes)
{
    qint64 at = 2;
    while (true) {
        const auto ff = bytes.u8(at);
        if (ff != 0xFF)
            return std::nullopt;
        auto marker = bytes.u8(at + 1);
        while (marker == 0xFF) // fill bytes
            marker = bytes.u8(++at + 1);
        if (!marker)
            return std::nullopt;
        const std::uint8_t m = *marker;
        at += 2;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue; // no length
        if (m == 0xD9 || m == 0xDA)
            return std::nullopt; // end of image or scan data before any frame header
        const auto length = bytes.be(at, 2);
        if (!length || *length < 2)
            return std::nullopt;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            const auto height = bytes.be(at + 3, 2);
            const auto width = bytes.be(at + 5, 2);
            if (!height || !width)
                return std::nullopt;
            return sizeOf(*width, *height);
        }
        at += *length;
    }
}

// PNG: IHDR comes first; an animated PNG declares its frames in acTL, before the image data.
std::optional<QSize> pngSize(Bytes& bytes)
{
    if (!bytes.startsWith(12, "IHDR"))
        return std::nullopt;
    const auto width = bytes.be(16, 4);
    const auto height = bytes.be(20, 4);
    if (!width || !height)
        return std::nullopt;
    return sizeOf(*width, *height);
}

std::optional<int> pngCount(Bytes& bytes, int limit)
{
    if (!pngSize(bytes))
        return std::nullopt;
    qint64 at = 8;
    while (true) {
        const auto length = bytes.be(at, 4);
        char type[4];
        if (!length || !bytes.read(at + 4, type, 4))
            return std::nullopt;
        if (std::memcmp(type, "acTL", 4) == 0) {
            const auto frames = bytes.be(at + 8, 4);
            if (!frames)
                return std::nullopt;
            return static_cast<int>(std::min<std::uint32_t>(*frames, std::uint32_t(limit)));
        }
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return 1;
        at += 12 + static_cast<qint64>(*length);
    }
}

// GIF: the logical screen is the image's size; each image descriptor is one frame.
std::optional<QSize> gifSize(Bytes& bytes)
{
    const auto width = bytes.le(6, 2);
    const auto height = bytes.le(8, 2);
    if (!width || !height)
        return std::nullopt;
    return sizeOf(*width, *height);
}

bool skipSubBlocks(Bytes& bytes, qint64& at)
{
    while (true) {
        const auto length = bytes.u8(at);
        if (!length)
            return false;
        at += 1 + *length;
        if (*length == 0)
            return true;
    }
}

std::optional<int> gifCount(Bytes& bytes, int limit)
{
    const auto flags = bytes.u8(10);
    if (!flags || !gifSize(bytes))
        return std::nullopt;
    qint64 at = 13;
    if (*flags & 0x80)
        at += 3 * (qint64(1) << ((*flags & 0x07) + 1));
    int count = 0;
    while (count < limit) {
        const auto block = bytes.u8(at);
        if (!block || *block == 0x3B)
            break; // trailer, or the data stops: count what was seen
        if (*block == 0x2C) {
            const auto local = bytes.u8(at + 9);
            if (!local)
                break;
            ++count;
            at += 10;
            if (*local & 0x80)
                at += 3 * (qint64(1) << ((*local & 0x07) + 1));
            at += 1; // LZW minimum code size
            if (!skipSubBlocks(bytes, at))
                break;
        } else if (*block == 0x21) {
            at += 2;
            if (!skipSubBlocks(bytes, at))
                break;
        } else {
            break;
        }
    }
    return count;
}

// WebP: the first chunk says whether the file is lossy (VP8), lossless (VP8L) or extended (VP8X,
// which may be animated: one ANMF chunk per frame).
std::optional<QSize> webpSize(Bytes& bytes)
{
    if (bytes.startsWith(12, "VP8 ")) {
        if (!bytes.startsWith(23, "\x9D\x01\x2A"))
            return std::nullopt;
        const auto width = bytes.le(26, 2);
        const auto height = bytes.le(28, 2);
        if (!width || !height)
            return std::nullopt;
        return sizeOf(*width & 0x3FFF, *height & 0x3FFF);
    }
    if (bytes.startsWith(12, "VP8L")) {
        if (bytes.u8(20) != 0x2F)
            return std::nullopt;
        const auto bits = bytes.le(21, 4);
        if (!bits)
            return std::nullopt;
        return sizeOf((*bits & 0x3FFF) + 1, ((*bits >> 14) & 0x3FFF) + 1);
    }
    if (bytes.startsWith(12, "VP8X")) {
        const auto width = bytes.le(24, 3);
        const auto height = bytes.le(27, 3);
        if (!width || !height)
            return std::nullopt;
        return sizeOf(*width + 1, *height + 1);
    }
    return std::nullopt;
}

std::optional<int> webpCount(Bytes& bytes, int limit)
{
    if (!webpSize(bytes))
        return std::nullopt;
    const auto flags = bytes.u8(20);
    if (!bytes.startsWith(12, "VP8X") || !flags || !(*flags & 0x02))
        return 1;
    int frames = 0;
    qint64 at = 12;
    while (frames < limit) {
        char type[4];
        const auto length = bytes.le(at + 4, 4);
        if (!length || !bytes.read(at, type, 4))
            break;
        if (std::memcmp(type, "ANMF", 4) == 0)
            ++frames;
        at += 8 + static_cast<qint64>(*length) + (*length & 1);
    }
    return frames;
}

// TIFF: a chain of image file directories, one per page; the first holds the image's size.
struct Tiff
{
    bool littleEndian = true;
    std::optional<std::uint32_t> get(Bytes& bytes, qint64 at, int width) const
    {
        return littleEndian ? bytes.le(at, width) : bytes.be(at, width);
    }
};

std::optional<Tiff> tiffHeader(Bytes& bytes)
{
    Tiff tiff;
    if (bytes.startsWith(0, "II*\0"))
        tiff.littleEndian = true;
    else if (bytes.startsWith(0, "MM\0*"))
        tiff.littleEndian = false;
    else
        return std::nullopt; // BigTIFF and anything else
    return tiff;
}

std::optional<QSize> tiffSize(Bytes& bytes)
{
    const auto tiff = tiffHeader(bytes);
    if (!tiff)
        return std::nullopt;
    const auto ifd = tiff->get(bytes, 4, 4);
    const auto entries = ifd ? tiff->get(bytes, *ifd, 2) : std::nullopt;
    if (!entries)
        return std::nullopt;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    for (std::uint32_t i = 0; i < *entries; ++i) {
        const qint64 entry = *ifd + 2 + 12 * qint64(i);
        const auto tag = tiff->get(bytes, entry, 2);
        const auto type = tiff->get(bytes, entry + 2, 2);
        if (!tag || !type)
            return std::nullopt;
        if (*tag != 256 && *tag != 257)
            continue;
        std::optional<std::uint32_t> value;
        if (*type == 3) // SHORT
            value = tiff->get(bytes, entry + 8, 2);
        else if (*type == 4) // LONG
            value = tiff->get(bytes, entry + 8, 4);
        (*tag == 256 ? width : height) = value;
    }
    if (!width || !height)
        return std::nullopt;
    return sizeOf(*width, *height);
}

std::optional<int> tiffCount(Bytes& bytes, int limit)
{
    const auto tiff = tiffHeader(bytes);
    if (!tiff)
        return std::nullopt;
    auto ifd = tiff->get(bytes, 4, 4);
    QSet<std::uint32_t> seen;
    int count = 0;
    while (ifd && *ifd != 0 && count < limit && !seen.contains(*ifd)) {
        seen.insert(*ifd);
        const auto entries = tiff->get(bytes, *ifd, 2);
        if (!entries)
            break;
        ++count;
        ifd = tiff->get(bytes, *ifd + 2 + 12 * qint64(*entries), 4);
    }
    return count > 0 ? std::optional<int>(count) : std::nullopt;
}

std::optional<QSize> bmpSize(Bytes& bytes)
{
    const auto headerSize = bytes.le(14, 4);
    if (!headerSize)
        return std::nullopt;
    if (*headerSize == 12) {
        const auto width = bytes.le(18, 2);
        const auto height = bytes.le(20, 2);
        if (!width || !height)
            return std::nullopt;
        return sizeOf(*width, *height);
    }
    const auto width = bytes.le(18, 4);
    const auto height = bytes.le(22, 4);
    if (!width || !height)
        return std::nullopt;
    const std::int32_t h = static_cast<std::int32_t>(*height);
    return sizeOf(*width, h < 0 ? std::uint32_t(-std::int64_t(h)) : std::uint32_t(h));
}

// The HEIF family (ISO base media boxes): the primary item (pitm) and the image spatial extent
// (ispe) property that the item property associations (ipma) attach to it.
struct Box
{
    qint64 content = 0; // first byte after the header
    qint64 end = 0;
    char type[4] = {};
};

std::optional<Box> boxAt(Bytes& bytes, qint64 at, qint64 limit)
{
    Box box;
    auto size = bytes.be(at, 4);
    if (!size || !bytes.read(at + 4, box.type, 4))
        return std::nullopt;
    qint64 length = *size;
    box.content = at + 8;
    if (length == 1) {
        const auto high = bytes.be(at + 8, 4);
        const auto low = bytes.be(at + 12, 4);
        if (!high || !low)
            return std::nullopt;
        length = (qint64(*high) << 32) | *low;
        box.content = at + 16;
    } else if (length == 0) {
        length = limit - at;
    }
    if (length < box.content - at || length > limit - at)
        return std::nullopt;
    box.end = at + length;
    return box;
}

std::optional<Box> child(Bytes& bytes, qint64 from, qint64 end, const char* type)
{
    qint64 at = from;
    while (at < end) {
        const auto box = boxAt(bytes, at, end);
        if (!box)
            return std::nullopt;
        if (std::memcmp(box->type, type, 4) == 0)
            return box;
        at = box->end;
    }
    return std::nullopt;
}

std::optional<QSize> heifSize(Bytes& bytes)
{
    const auto meta = child(bytes, 0, bytes.size(), "meta");
    if (!meta)
        return std::nullopt;
    const qint64 inside = meta->content + 4; // a full box: version and flags first
    const auto pitm = child(bytes, inside, meta->end, "pitm");
    const auto iprp = child(bytes, inside, meta->end, "iprp");
    if (!pitm || !iprp)
        return std::nullopt;
    const auto pitmVersion = bytes.u8(pitm->content);
    const auto primary = pitmVersion == 0 ? bytes.be(pitm->content + 4, 2) : bytes.be(pitm->content + 4, 4);
    const auto ipco = child(bytes, iprp->content, iprp->end, "ipco");
    const auto ipma = child(bytes, iprp->content, iprp->end, "ipma");
    if (!primary || !ipco || !ipma)
        return std::nullopt;

    // The properties in ipco are numbered from 1.
    QList<Box> properties;
    for (qint64 at = ipco->content; at < ipco->end;) {
        const auto box = boxAt(bytes, at, ipco->end);
        if (!box)
            return std::nullopt;
        properties.append(*box);
        at = box->end;
    }

    const auto version = bytes.u8(ipma->content);
    const auto flags = bytes.be(ipma->content + 1, 3);
    const auto entries = bytes.be(ipma->content + 4, 4);
    if (!version || !flags || !entries)
        return std::nullopt;
    qint64 at = ipma->content + 8;
    for (std::uint32_t e = 0; e < *entries && at < ipma->end; ++e) {
        const int idWidth = *version < 1 ? 2 : 4;
        const auto item = bytes.be(at, idWidth);
        const auto count = bytes.u8(at + idWidth);
        if (!item || !count)
            return std::nullopt;
        at += idWidth + 1;
        const int indexWidth = (*flags & 1) ? 2 : 1;
        for (int a = 0; a < *count; ++a, at += indexWidth) {
            const auto raw = bytes.be(at, indexWidth);
            if (!raw)
                return std::nullopt;
            if (*item != *primary)
                continue;
            const std::uint32_t index = *raw & (indexWidth == 2 ? 0x7FFF : 0x7F);
            if (index == 0 || index > std::uint32_t(properties.size()))
                continue;
            const Box& property = properties.at(index - 1);
            if (std::memcmp(property.type, "ispe", 4) == 0) {
                const auto width = bytes.be(property.content + 4, 4);
                const auto height = bytes.be(property.content + 8, 4);
                if (!width || !height)
                    return std::nullopt;
                return sizeOf(*width, *height);
            }
        }
    }
    return std::nullopt;
}

// Portable any-maps: "P1" to "P6", then width and height as decimal text, with # comments.
std::optional<QSize> pnmSize(Bytes& bytes)
{
    qint64 at = 2;
    std::array<std::uint32_t, 2> values{};
    for (std::uint32_t& value : values) {
        while (true) {
            const auto c = bytes.u8(at);
            if (!c)
                return std::nullopt;
            if (*c == '#') {
                while (bytes.u8(at) && bytes.u8(at) != '\n')
                    ++at;
            } else if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
                ++at;
            } else {
                break;
            }
        }
        int digits = 0;
        while (true) {
            const auto c = bytes.u8(at);
            if (!c || *c < '0' || *c > '9')
                break;
            if (++digits > 9)
                return std::nullopt;
            value = value * 10 + (*c - '0');
            ++at;
        }
        if (digits == 0)
            return std::nullopt;
    }
    return sizeOf(values[0], values[1]);
}

// Camera raw files built on TIFF. The magic number after the byte order varies: 42 for TIFF, DNG
// and most makers, "RO" and "RS" for Olympus, "U" for Panasonic.
class RawTiffWalk
{
public:
    explicit RawTiffWalk(Bytes& bytes)
        : m_bytes(bytes)
    {
    }

    std::optional<QSize> size()
    {
        if (bytes().startsWith(0, "II"))
            m_tiff.littleEndian = true;
        else if (bytes().startsWith(0, "MM"))
            m_tiff.littleEndian = false;
        else
            return std::nullopt;
        const auto magic = get(2, 2);
        if (magic != 42u && magic != 0x4F52u && magic != 0x5352u && magic != 0x55u)
            return std::nullopt;
        m_panasonic = magic == 0x55u;
        // The chain of top-level directories; each may lead to sub-directories and EXIF.
        auto ifd = get(4, 4);
        for (int i = 0; ifd && *ifd != 0 && i < 16 && visit(*ifd, 0); ++i)
            ifd = m_nextDirectory;
        if (m_defaultCrop)
            return m_defaultCrop;
        if (m_panasonicCrop)
            return m_panasonicCrop;
        return m_largest;
    }

private:
    Bytes& bytes() { return m_bytes; }
    std::optional<std::uint32_t> get(qint64 at, int width) { return m_tiff.get(m_bytes, at, width); }

    // An entry's value number `index` as an integer (SHORT, LONG or the integer part of a
    // RATIONAL), inline or at the offset the entry holds.
    std::optional<std::uint32_t> value(qint64 entry, std::uint32_t index)
    {
        const auto type = get(entry + 2, 2);
        const auto count = get(entry + 4, 4);
        if (!type || !count || index >= *count)
            return std::nullopt;
        const int width = *type == 3 ? 2 : (*type == 4 || *type == 13) ? 4 : *type == 5 ? 8 : 0;
        if (width == 0)
            return std::nullopt;
        qint64 at = entry + 8;
        if (qint64(*count) * width > 4) {
            const auto offset = get(entry + 8, 4);
            if (!offset)
                return std::nullopt;
            at = *offset;
        }
        at += qint64(index) * width;
        if (*type != 5)
            return get(at, width);
        const auto numerator = get(at, 4);
        const auto denominator = get(at + 4, 4);
        if (!numerator || !denominator || *denominator == 0)
            return std::nullopt;
        return std::uint32_t((std::uint64_t(*numerator) + *denominator / 2) / *denominator);
    }

    void consider(std::optional<std::uint32_t> width, std::optional<std::uint32_t> height)
    {
        const auto size = width && height ? sizeOf(*width, *height) : std::nullopt;
        if (size && (!m_largest || qint64(size->width()) * size->height() >
                                       qint64(m_largest->width()) * m_largest->height()))
            m_largest = size;
    }

    // Reads one directory; false when it cannot be read at all.
    bool visit(std::uint32_t ifd, int depth)
    {
        m_nextDirectory = std::nullopt;
        if (depth > 3 || m_seen.contains(ifd) || m_seen.size() > 64)
            return false;
        m_seen.insert(ifd);
        const auto entries = get(ifd, 2);
        if (!entries || *entries > 1000)
            return false;
        std::optional<std::uint32_t> width, height, exifWidth, exifHeight, cropWidth, cropHeight;
        std::optional<std::uint32_t> sensorWidth, sensorHeight, top, left, bottom, right;
        std::uint32_t subfileType = 0;
        QList<std::uint32_t> children;
        for (std::uint32_t i = 0; i < *entries; ++i) {
            const qint64 entry = ifd + 2 + 12 * qint64(i);
            const auto tag = get(entry, 2);
            if (!tag)
                return false;
            switch (*tag) {
            case 254: // NewSubfileType: 0 for the main image, 1 for a preview
                subfileType = value(entry, 0).value_or(1);
                break;
            case 256:
                width = value(entry, 0);
                break;
            case 257:
                height = value(entry, 0);
                break;
            case 40962: // EXIF PixelXDimension
                exifWidth = value(entry, 0);
                break;
            case 40963:
                exifHeight = value(entry, 0);
                break;
            case 50720: // DNG DefaultCropSize
                cropWidth = value(entry, 0);
                cropHeight = value(entry, 1);
                break;
            case 330: // SubIFDs
                for (std::uint32_t n = 0; n < 8; ++n)
                    if (const auto child = value(entry, n))
                        children.append(*child);
                break;
            case 34665: // EXIF directory
                if (const auto child = value(entry, 0))
                    children.append(*child);
                break;
            default:
                break;
            }
            if (m_panasonic && depth == 0 && *tag >= 2 && *tag <= 7) {
                const auto v = value(entry, 0);
                (*tag == 2   ? sensorWidth
                 : *tag == 3 ? sensorHeight
                 : *tag == 4 ? top
                 : *tag == 5 ? left
                 : *tag == 6 ? bottom
                             : right) = v;
            }
        }
        const auto next = get(ifd + 2 + 12 * qint64(*entries), 4);
        consider(width, height);
        consider(exifWidth, exifHeight);
        if (subfileType == 0 && cropWidth && cropHeight && !m_defaultCrop)
            m_defaultCrop = sizeOf(*cropWidth, *cropHeight);
        consider(sensorWidth, sensorHeight);
        if (top && left && bottom && right && *bottom > *top && *right > *left)
            m_panasonicCrop = sizeOf(*right - *left, *bottom - *top);
        for (const std::uint32_t child : children)
            visit(child, depth + 1);
        m_nextDirectory = next;
        return true;
    }

    Bytes& m_bytes;
    Tiff m_tiff;
    bool m_panasonic = false;
    QSet<std::uint32_t> m_seen;
    std::optional<std::uint32_t> m_nextDirectory;
    std::optional<QSize> m_largest;
    std::optional<QSize> m_defaultCrop;
    std::optional<QSize> m_panasonicCrop;
};

// JPEG 2000 codestream: the image and tile size marker (SIZ) follows the start of codestream; the
// image is the reference grid less its offset.
std::optional<QSize> j2kSize(Bytes& bytes, qint64 at)
{
    if (!bytes.startsWith(at, "\xFF\x4F\xFF\x51"))
        return std::nullopt;
    const auto width = bytes.be(at + 8, 4);
    const auto height = bytes.be(at + 12, 4);
    const auto left = bytes.be(at + 16, 4);
    const auto top = bytes.be(at + 20, 4);
    if (!width || !height || !left || !top || *left >= *width || *top >= *height)
        return std::nullopt;
    return sizeOf(*width - *left, *height - *top);
}

// JP2 file: the image header box (ihdr) opens the header box (jp2h): height, then width.
std::optional<QSize> jp2Size(Bytes& bytes)
{
    const auto header = child(bytes, 0, bytes.size(), "jp2h");
    const auto ihdr = header ? child(bytes, header->content, header->end, "ihdr") : std::nullopt;
    if (!ihdr)
        return std::nullopt;
    const auto height = bytes.be(ihdr->content, 4);
    const auto width = bytes.be(ihdr->content + 4, 4);
    if (!width || !height)
        return std::nullopt;
    return sizeOf(*width, *height);
}

// OpenEXR: after the magic number and the version field, a header of attributes (name, type,
// size, value) up to an empty name; the display window (inclusive bounds) is the picture's frame.
std::optional<QSize> exrSize(Bytes& bytes)
{
    const auto version = bytes.le(4, 4);
    if (!version)
        return std::nullopt;
    const int longestName = (*version & 0x400) ? 255 : 31;
    const auto text = [&](qint64& at) -> std::optional<QByteArray> {
        QByteArray value;
        while (true) {
            const auto c = bytes.u8(at++);
            if (!c)
                return std::nullopt;
            if (*c == 0)
                return value;
            if (value.size() >= longestName)
                return std::nullopt;
            value.append(char(*c));
        }
    };
    qint64 at = 8;
    for (int attribute = 0; attribute < 4096; ++attribute) {
        const auto name = text(at);
        if (!name || name->isEmpty())
            return std::nullopt;
        const auto type = text(at);
        const auto size = bytes.le(at, 4);
        if (!type || !size || *size > 0x7FFFFFFF)
            return std::nullopt;
        at += 4;
        if (*name == "displayWindow" && *type == "box2i" && *size == 16) {
            std::array<std::int32_t, 4> box{};
            for (int i = 0; i < 4; ++i) {
                const auto value = bytes.le(at + 4 * i, 4);
                if (!value)
                    return std::nullopt;
                box[i] = static_cast<std::int32_t>(*value);
            }
            const std::int64_t width = std::int64_t(box[2]) - box[0] + 1;
            const std::int64_t height = std::int64_t(box[3]) - box[1] + 1;
            if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
                return std::nullopt;
            return sizeOf(std::uint32_t(width), std::uint32_t(height));
        }
        at += *size;
    }
    return std::nullopt;
}

std::optional<QSize> pixelSize(Bytes& bytes)
{
    switch (recognise(bytes)) {
    case Format::jpeg:
        return jpegSize(bytes);
    case Format::png:
        return pngSize(bytes);
    case Format::gif:
        return gifSize(bytes);
    case Format::webp:
        return webpSize(bytes);
    case Format::tiff:
        return tiffSize(bytes);
    case Format::bmp:
        return bmpSize(bytes);
    case Format::heif:
        return heifSize(bytes);
    case Format::pnm:
        return pnmSize(bytes);
    case Format::jp2:
        return jp2Size(bytes);
    case Format::j2k:
        return j2kSize(bytes, 0);
    case Format::exr:
        return exrSize(bytes);
    case Format::unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> countOf(Bytes& bytes, int limit)
{
    if (limit < 1)
        return std::nullopt;
    switch (recognise(bytes)) {
    case Format::png:
        return pngCount(bytes, limit);
    case Format::gif:
        return gifCount(bytes, limit);
    case Format::webp:
        return webpCount(bytes, limit);
    case Format::tiff:
        return tiffCount(bytes, limit);
    case Format::jpeg:
    case Format::bmp:
    case Format::heif:
    case Format::pnm:
    case Format::jp2:
    case Format::j2k:
    case Format::exr:
        if (!pixelSize(bytes))
            return std::nullopt;
        return 1;
    case Format::unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<QSize> imagePixelSize(const Path& file)
{
    Bytes bytes(file);
    if (!bytes.isOpen())
        return std::nullopt;
    return pixelSize(bytes);
}

std::optional<QSize> cameraRawPixelSize(const Path& file)
{
    Bytes bytes(file);
    if (!bytes.isOpen())
        return std::nullopt;
    return RawTiffWalk(bytes).size();
}

std::optional<int> imageCount(const Path& file, int limit)
{
    Bytes bytes(file);
    if (!bytes.isOpen())
        return std::nullopt;
    return countOf(bytes, limit);
}

ImageOutline imageOutline(const Path& file, int limit)
{
    Bytes bytes(file);
    if (!bytes.isOpen())
        return {};
    return {countOf(bytes, limit), pixelSize(bytes)};
}

} // namespace quorvane
