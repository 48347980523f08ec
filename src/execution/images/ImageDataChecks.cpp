/*
 * Walks the bytes of JPEG, BMP and GIF files to tell whether the picture data is all there, and
 * works out how much coefficient memory a JPEG needs, without decoding a pixel. The walkers keep a
 * byte index, test it against the size before they read, and give up with false or -1 when a
 * structure runs past the end. The functions that take a path map the file, or read it where
 * mapping fails, and hand the bytes to the walker for the format.
 */
#include "execution/images/ImageDataChecks.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {

// Reads a little-endian number from its highest byte down: 34 12 with width 2 gives 0x1234. The
// result holds at most 4 bytes.
quint32 le(const uchar* p, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

bool jpegDataIsComplete(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    qsizetype i = 2;
    while (true) {
        // Bytes between segments are tolerated by decoders; the next marker starts at a 0xFF.
        const void* next = i < n ? std::memchr(d + i, 0xFF, static_cast<size_t>(n - i)) : nullptr;
        if (!next)
            return false;
        i = static_cast<const uchar*>(next) - d;
        // A marker may be preceded by several 0xFF fill bytes; the first other byte is its code.
        while (i < n && d[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar marker = d[i++];
        if (marker == 0xD9)
            return true;
        // Stuffed zeros, TEM and restart markers carry no length field, so reading one here would
        // skip arbitrary data.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        // The length counts its own two bytes: 00 10 means 16, two for the length and 14 of
        // payload. Below 2 it is invalid.
        const qsizetype length = (qsizetype(d[i]) << 8) | d[i + 1];
        if (length < 2 || i + length > n)
            return false;
        i += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a restart.
        while (true) {
            const void* ff = i < n ? std::memchr(d + i, 0xFF, static_cast<size_t>(n - i)) : nullptr;
            if (!ff)
                return false;
            const qsizetype at = static_cast<const uchar*>(ff) - d;
            if (at + 1 >= n)
                return false;
            const uchar following = d[at + 1];
            // Inside a scan, FF 00 is a data byte of 0xFF and FF D0 to FF D7 are restarts; neither
            // ends the scan.
            if (following == 0x00 || (following >= 0xD0 && following <= 0xD7)) {
                i = at + 2;
                continue;
            }
            // The index stays on the 0xFF, so that the outer loop reads this marker itself, be it
            // another scan, a table or the end of the image.
            i = at;
            break;
        }
    }
}

// Sums the blocks from the frame header, then decides at the first scan header whether they are
// all held at once. A progressive 17 × 16 picture with luma sampled 2 × 2 and two chroma
// components 1 × 1 has 4 × 2 luma blocks and 2 × 1 for each chroma: 12 blocks, 1536 bytes.
qint64 jpegCoefficientBytes(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return -1;
    qint64 blocks = 0;
    bool progressive = false;
    int components = 0;
    // The segments up to the first scan, whose header says how many components it codes.
    for (qsizetype i = 2; i + 4 <= n;) {
        if (d[i] != 0xFF) {
            ++i;
            continue;
        }
        const uchar marker = d[i + 1];
        if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            // Of two 0xFF only the first is dropped, since the second may introduce the marker.
            i += marker == 0xFF ? 1 : 2;
            continue;
        }
        const qsizetype length = (qsizetype(d[i + 2]) << 8) | d[i + 3];
        const uchar* segment = d + i + 4;
        if (length < 2 || i + 2 + length > n)
            return -1;
        // C4, C8 and CC lie in the range of the frame markers but do not start a frame.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The payload holds the precision, height, width and component count (byte 5), then
            // three bytes per component, the second of which packs the horizontal and vertical
            // sampling factors. Hence a length of at least 8 + 3 per component.
            components = length >= 8 ? segment[5] : 0;
            if (components < 1 || length < 8 + 3 * components)
                return -1;
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            const qint64 height = (qint64(segment[1]) << 8) | segment[2],
                         width = (qint64(segment[3]) << 8) | segment[4];
            int hmax = 1, vmax = 1;
            for (int c = 0; c < components; ++c) {
                hmax = std::max(hmax, segment[7 + 3 * c] >> 4);
                vmax = std::max(vmax, segment[7 + 3 * c] & 0x0F);
            }
            // Each component's blocks, rounded up to whole groups of its sampling factors.
            for (int c = 0; c < components; ++c) {
                // A factor of zero counts as 1, which keeps the rounding below from dividing by
                // zero.
                const int h = std::max(segment[7 + 3 * c] >> 4, 1),
                          v = std::max(segment[7 + 3 * c] & 0x0F, 1);
                const qint64 across = (width * h + 8 * hmax - 1) / (8 * hmax);
                const qint64 down = (height * v + 8 * vmax - 1) / (8 * vmax);
                blocks += (across + h - 1) / h * h * ((down + v - 1) / v * v);
            }
        } else if (marker == 0xDA) {
            if (components == 0 || length < 3)
                return -1;
            // A block is 64 coefficients of two bytes. A sequential first scan that codes all
            // components needs no whole-picture store; one with fewer leaves the others to later
            // scans.
            return progressive || segment[0] < components ? blocks * 128 : 0;
        }
        i += 2 + length;
    }
    return -1;
}

bool bmpDataIsComplete(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    // 26 bytes cover the 14-byte file header and the smallest, 12-byte, bitmap header.
    if (n < 26 || d[0] != 'B' || d[1] != 'M')
        return false;
    const quint64 pixelOffset = le(d + 10, 4);
    const quint32 headerSize = le(d + 14, 4);
    quint64 width = 0;
    quint64 height = 0;
    quint32 bitsPerPixel = 0;
    if (headerSize == 12) {
        width = le(d + 18, 2);
        height = le(d + 20, 2);
        bitsPerPixel = le(d + 24, 2);
    } else {
        if (n < 34)
            return false;
        // A negative height marks rows stored top-down. Widening to 64 bits before abs keeps the
        // lowest 32-bit value from overflowing.
        width = static_cast<quint64>(std::abs(static_cast<qint64>(static_cast<qint32>(le(d + 18, 4)))));
        height = static_cast<quint64>(std::abs(static_cast<qint64>(static_cast<qint32>(le(d + 22, 4)))));
        bitsPerPixel = le(d + 28, 2);
        const quint32 compression = le(d + 30, 4);
        // 0 is plain pixels, 3 and 6 are plain pixels described by channel masks; their row size
        // follows from the header.
        if (compression != 0 && compression != 3 && compression != 6)
            return true; // run-length or embedded data: its length is not known from the header
    }
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, stored in 12 bytes.
    const quint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return pixelOffset + rowBytes * height <= static_cast<quint64>(n);
}

bool gifFirstImageIsComplete(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 13 || std::memcmp(d, "GIF", 3) != 0)
        return false;
    qsizetype i = 13;
    // The low three bits give the size of the global colour table: 7 means 256 entries of three
    // bytes, 768 bytes to skip.
    if (d[10] & 0x80)
        i += 3 * (qsizetype(1) << ((d[10] & 0x07) + 1));
    // Steps over length-prefixed blocks up to the zero-length one that ends them. A block reaching
    // past the end ends the loop with false.
    const auto skipSubBlocks = [&] {
        while (i < n) {
            const uchar length = d[i];
            i += 1 + length;
            if (length == 0)
                return i <= n;
        }
        return false;
    };
    while (i < n) {
        const uchar block = d[i];
        if (block == 0x21) { // an extension before the image
            i += 2;
            if (!skipSubBlocks())
                return false;
        } else if (block == 0x2C) {
            // The image descriptor is 10 bytes with its separator, its flags last; a local colour
            // table may follow.
            if (i + 10 > n)
                return false;
            const uchar flags = d[i + 9];
            i += 10;
            if (flags & 0x80)
                i += 3 * (qsizetype(1) << ((flags & 0x07) + 1));
            i += 1; // LZW minimum code size
            return skipSubBlocks();
        } else {
            return false; // the trailer or anything else before any image
        }
    }
    return false;
}

namespace {

// The file's bytes, mapped where it can be (the data lives as long as the file object).
QByteArray mappedData(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    // An empty file cannot be mapped; it gives empty data, which the checks refuse as too short.
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    return mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size) : file.readAll();
}

} // namespace

qint64 jpegFileCoefficientBytes(const QString& path)
{
    QFile file(path);
    return jpegCoefficientBytes(mappedData(file));
}

bool imageFileIsComplete(const QString& path, const QByteArray& qtFormat)
{
    if (qtFormat != "jpeg" && qtFormat != "jpg" && qtFormat != "bmp" && qtFormat != "gif")
        return true;
    QFile file(path);
    const QByteArray data = mappedData(file);
    // mappedData leaves the file open, so a closed one here means that opening failed.
    if (!file.isOpen())
        return false;
    if (qtFormat == "bmp")
        return bmpDataIsComplete(data);
    if (qtFormat == "gif")
        return gifFirstImageIsComplete(data);
    return jpegDataIsComplete(data);
}

} // namespace quorvane
