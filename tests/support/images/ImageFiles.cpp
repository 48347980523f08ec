/*
 * Makes image files in memory for tests, and runs command-line programs that check or compare
 * images. Ordinary pictures go through Qt's or OpenEXR's writers; files that need an exact
 * structure, such as many scans, huge declared sizes or missing data, are put together byte by
 * byte from small helpers that write integers, chunks, boxes and segments. Lengths and offsets are
 * worked out by hand, so a change to a field's size must be carried into the numbers around it. A
 * fixture that cannot be encoded or read ends the program, while the checking functions report
 * failure in their result.
 */
#include "ImageFiles.h"

#include "BitWriter.h"
#include "TiffDirectory.h"

#include <Imath/half.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <vector>
#include <zlib.h>

namespace quorvane::test {

namespace {

// Appends the low `width` bytes of the value, least significant first: 10 in two bytes becomes 0A
// 00. A width above 4 would shift by more than the value holds.
void putLE(QByteArray& out, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void putBE(QByteArray& out, quint32 value)
{
    for (int i = 3; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The CRC-32 that PNG uses, taken a byte at a time through a table built on the first call. The
// register starts as all ones and is inverted at the end; without either step readers would reject
// the chunks.
quint32 crc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : data)
        c = table[(c ^ uchar(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The length counts the data alone, while the checksum covers the type and the data. `type` must
// have at least four characters, as four are read from it.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    putBE(chunk, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    putBE(chunk, crc32(body));
    return chunk;
}

} // namespace

// A negative quality leaves the format's default in place.
QByteArray encodedImage(const QImage& image, const char* format, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot encode a %s fixture: %s", format, qPrintable(writer.errorString()));
    return data;
}

// Needs at least one frame. The first one sets the size, and that many pixels are read from every
// frame, so the others must not be smaller.
QByteArray gifFile(const QList<QImage>& frames)
{
    const int width = frames.first().width();
    const int height = frames.first().height();
    // Index 0 is transparent; the colours follow in order of appearance.
    QHash<QRgb, int> palette;
    // The transparent entry takes place 0, so the first real colour gets index 1 and 255 places
    // are left for colours.
    QList<QRgb> colours{0};
    const auto indexOf = [&](QRgb pixel) {
        if (qAlpha(pixel) < 128)
            return 0;
        // Alpha is forced to full before the lookup, so pixels that differ only in an alpha of 128
        // or more share one entry.
        const QRgb opaque = pixel | 0xFF000000u;
        auto it = palette.constFind(opaque);
        if (it != palette.constEnd())
            return *it;
        if (colours.size() == 256)
            qFatal("GIF fixture with more than 255 colours");
        palette.insert(opaque, int(colours.size()));
        colours.append(opaque);
        return int(colours.size() - 1);
    };
    // All frames are turned into indices before anything is written, because the one colour table
    // they share stands ahead of them in the file.
    QList<QByteArray> indices;
    for (const QImage& frame : frames) {
        const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
        QByteArray pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.append(char(indexOf(argb.pixel(x, y))));
        indices.append(pixels);
    }

    QByteArray out("GIF89a");
    putLE(out, quint32(width), 2);
    putLE(out, quint32(height), 2);
    out.append(char(0xF7)); // global table of 256 entries
    out.append(char(0));
    out.append(char(0));
    // The header promises 256 entries, so the unused ones are filled with black.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : 0;
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    if (frames.size() > 1) {
        // The loop extension is written for animations alone. The next three bytes are a loop
        // count of 0, meaning for ever, and the end of the block; lengths are given because the
        // text holds zero bytes.
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        out.append("\x00\x00\x00", 3);
    }
    for (const QByteArray& pixels : indices) {
        out.append("\x21\xF9\x04\x09", 4); // graphic control: restore to background, transparent
        // The delay is in hundredths of a second, so each frame stays for 0.1 s. The two zeros
        // after it are the transparent index and the end of the block.
        putLE(out, 10, 2);
        out.append(char(0)).append(char(0));
        out.append(char(0x2C));
        putLE(out, 0, 2);
        putLE(out, 0, 2);
        putLE(out, quint32(width), 2);
        putLE(out, quint32(height), 2);
        out.append(char(0));
        out.append(char(8)); // minimum code size
        // Every index sent as its own 9-bit code, the table cleared before it grows past 9 bits.
        BitWriter bits;
        int sinceClear = 0;
        bits.put(256, 9);
        for (const char index : pixels) {
            // Codes 0 to 255 are pixels, 256 clears and 257 ends, so the decoder's new entries
            // start at 258. It adds one for each code after the first: 250 codes fill the table up
            // to 507 entries, short of the 512 at which codes would grow to 10 bits.
            if (sinceClear == 250) {
                bits.put(256, 9);
                sinceClear = 0;
            }
            bits.put(uchar(index), 9);
            ++sinceClear;
        }
        bits.put(257, 9);
        const QByteArray data = bits.finish();
        // A block's length is one byte, so the data goes out in pieces of at most 255 bytes, and a
        // block of length 0 ends it.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

// Each page is laid out as its pixels, its bit depths and then its directory. The directories form
// a chain: each new one has its offset written into the link left open by the one before.
QByteArray tiffFile(const QList<QImage>& pages)
{
    QByteArray out("II*\0", 4);
    putLE(out, 0, 4); // first directory, patched below
    qsizetype previousLink = 4;
    for (const QImage& page : pages) {
        const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
        const quint32 stripOffset = quint32(out.size());
        // Rows are copied one at a time because QImage pads them to four bytes: a row 5 pixels
        // wide has 15 bytes of pixels in 16 bytes of memory.
        for (int y = 0; y < rgb.height(); ++y)
            out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        // TIFF wants directories and values on even offsets. The depths below take 6 bytes and 2
        // of padding, which keeps the directory even too.
        if (out.size() % 2)
            out.append(char(0));
        const quint32 bitsOffset = quint32(out.size());
        putLE(out, 8, 2);
        putLE(out, 8, 2);
        putLE(out, 8, 2);
        out.append(char(0)).append(char(0));
        const quint32 directory = quint32(out.size());
        QByteArray link;
        putLE(link, directory, 4);
        // For the first page this fills the header's field at offset 4, for later pages the last
        // four bytes of the previous directory.
        out.replace(previousLink, 4, link);
        struct Entry
        {
            quint16 tag, type;
            quint32 count, value;
        };
        // Entries stand in rising order of tag, as TIFF requires. Type 3 is a 16-bit value and
        // type 4 a 32-bit one. A value of more than four bytes is replaced by its offset, hence
        // bitsOffset for the three depths, which take 6 bytes.
        const QList<Entry> entries{
            {256, 4, 1, quint32(rgb.width())},
            {257, 4, 1, quint32(rgb.height())},
            {258, 3, 3, bitsOffset},
            {259, 3, 1, 1},
            {262, 3, 1, 2},
            {273, 4, 1, stripOffset},
            {277, 3, 1, 3},
            {278, 4, 1, quint32(rgb.height())},
            {279, 4, 1, quint32(rgb.width() * rgb.height() * 3)},
            {284, 3, 1, 1},
        };
        putLE(out, quint32(entries.size()), 2);
        for (const Entry& e : entries) {
            putLE(out, e.tag, 2);
            putLE(out, e.type, 2);
            putLE(out, e.count, 4);
            putLE(out, e.value, 4); // a single SHORT sits in the first two bytes, little-endian
        }
        // The link starts as 0, which ends the chain if no further page overwrites it.
        previousLink = out.size();
        putLE(out, 0, 4);
    }
    return out;
}

QByteArray grayAlphaPngFile(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray header;
    putBE(header, quint32(argb.width()));
    putBE(header, quint32(argb.height()));
    // Bit depth 8, colour type 4 (grey with alpha), then the standard compression, the standard
    // filters and no interlacing.
    header.append(char(8)).append(char(4)).append(char(0)).append(char(0)).append(char(0));
    QByteArray raw;
    for (int y = 0; y < argb.height(); ++y) {
        // Each row starts with its filter type; 0 means the bytes are stored as they are.
        raw.append(char(0));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            raw.append(char(qGray(pixel))).append(char(qAlpha(pixel)));
        }
    }
    const QByteArray zlib = qCompress(raw).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", {});
}

// Adds the chunk that announces an animation, but no frame chunks: the picture data stays as it
// was. The second number, 0, asks for endless repeats.
QByteArray withAnimationControl(const QByteArray& png, int frames)
{
    QByteArray control;
    putBE(control, quint32(frames));
    putBE(control, 0);
    QByteArray result = png;
    // IHDR takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of checksum. The 8 before it
    // are the signature.
    result.insert(8 + 25, pngChunk("acTL", control)); // after the signature and IHDR
    return result;
}

// Each frame is encoded as a WebP of its own, and its image chunk is moved into an animation
// frame. The canvas takes the size of the first frame, which must exist.
QByteArray animatedWebpFile(const QList<QImage>& frames)
{
    const int width = frames.first().width();
    const int height = frames.first().height();
    QByteArray body("WEBP");
    body += "VP8X";
    putLE(body, 10, 4);
    body.append(char(0x02 | 0x10)); // animation, alpha
    body.append(3, char(0));
    // WebP stores sides less one in three bytes, so 64 is written as 63. With the flags and three
    // reserved bytes this makes the 10 bytes announced above.
    putLE(body, quint32(width - 1), 3);
    putLE(body, quint32(height - 1), 3);
    body += "ANIM";
    // Six bytes follow: four for the background colour and two for the loop count, where 0 means
    // for ever.
    putLE(body, 6, 4);
    putLE(body, 0xFFFFFFFFu, 4);
    putLE(body, 0, 2);
    for (const QImage& frame : frames) {
        const QByteArray single = encodedImage(frame, "webp", 100);
        // Skips "RIFF", the size and "WEBP", 4 bytes each.
        const QByteArray bitstream = single.mid(12); // the VP8L (or VP8) chunk with its header
        QByteArray anmf;
        // The frame's header takes 16 bytes: its place at the top left, its sides less one, a
        // duration of 100 ms and a byte of flags.
        putLE(anmf, 0, 3);
        putLE(anmf, 0, 3);
        putLE(anmf, quint32(frame.width() - 1), 3);
        putLE(anmf, quint32(frame.height() - 1), 3);
        putLE(anmf, 100, 3);
        anmf.append(char(0));
        anmf += bitstream;
        body += "ANMF";
        putLE(body, quint32(anmf.size()), 4);
        body += anmf;
        // RIFF chunks start on even offsets; the padding byte is not counted in the chunk's own
        // size.
        if (anmf.size() % 2)
            body.append(char(0));
    }
    QByteArray out("RIFF");
    // The size counts everything after this field, so "WEBP" at the start of the body is included.
    putLE(out, quint32(body.size()), 4);
    return out + body;
}

QByteArray exifBlock(int orientation, bool withGps)
{
    const QByteArray make("Quorvane Camera", 16); // with its terminating zero
    QByteArray out("II*\0", 4);
    putLE(out, 8, 4);
    const quint16 entries = withGps ? 3 : 2;
    // A directory is a count of 2 bytes, 12 for each entry and a link of 4. With GPS that is 2 +
    // 36 + 4 = 42, so the make lies at 8 + 42 = 50 and the GPS directory at 50 + 16 = 66. Adding
    // an entry must change the count above, or every offset after it is wrong.
    const quint32 ifdSize = 2 + 12 * entries + 4;
    const quint32 makeOffset = 8 + ifdSize;
    const quint32 gpsOffset = makeOffset + quint32(make.size());
    putLE(out, entries, 2);
    putLE(out, 0x010F, 2); // Make
    putLE(out, 2, 2);
    putLE(out, quint32(make.size()), 4);
    putLE(out, makeOffset, 4);
    putLE(out, 0x0112, 2); // Orientation
    putLE(out, 3, 2);
    putLE(out, 1, 4);
    // The value is a 16-bit one in a four-byte field; written little-endian, it sits in the first
    // two bytes as TIFF expects. It is not checked, so a value outside 1 to 8 can be written as
    // well.
    putLE(out, quint32(orientation), 4);
    if (withGps) {
        putLE(out, 0x8825, 2); // GPS directory
        putLE(out, 4, 2);
        putLE(out, 1, 4);
        putLE(out, gpsOffset, 4);
    }
    putLE(out, 0, 4);
    out += make;
    if (withGps) {
        // The rationals come right after the GPS directory of two entries: 66 + 2 + 24 + 4 = 96.
        const quint32 latitudeOffset = gpsOffset + 2 + 12 * 2 + 4;
        putLE(out, 2, 2);
        putLE(out, 0x0001, 2); // GPSLatitudeRef "N"
        putLE(out, 2, 2);
        putLE(out, 2, 4);
        // Two characters fit in the entry's value field, so the text stands here instead of an
        // offset.
        out.append("N\0\0\0", 4);
        putLE(out, 0x0002, 2); // GPSLatitude, three rationals
        putLE(out, 5, 2);
        putLE(out, 3, 4);
        putLE(out, latitudeOffset, 4);
        putLE(out, 0, 4);
        // Each rational is a numerator and a denominator of 1: 48 degrees, 51 minutes, 24 seconds.
        for (const quint32 value : {48u, 51u, 24u}) {
            putLE(out, value, 4);
            putLE(out, 1, 4);
        }
    }
    return out;
}

// Red and green above, blue and white below, so that a turned or mirrored picture can be told from
// the original. With an odd side the right or bottom part gets the extra pixel: a width of 5
// splits into 2 and 3.
QImage quadrants(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            line[x] = !bottom ? (right ? qRgb(0, 200, 0) : qRgb(220, 0, 0))
                              : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 220));
        }
    }
    return image.convertToFormat(format);
}

// The grain comes from a generator with a fixed seed, so the same arguments give the same picture
// on every run.
QImage grainyPicture(int width, int height, bool alpha)
{
    QImage image(width, height, QImage::Format_ARGB32);
    quint32 seed = 2024;
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, hence a grain of -8 to 7. The low bits of such a
            // generator repeat after short periods and would show as a pattern.
            const int grain = int(seed >> 28) - 8;
            const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
            // Smooth ramps, a band of hard edges every 64 columns, and grain.
            const int edge = (x / 64) % 2 ? 40 : 0;
            // Dividing by at least 1 allows pictures a single pixel wide or high. Alpha loses at
            // most 127 from the ramp and 8 from the grain, so it stays at 120 or more.
            line[x] = qRgba(clamp(x * 255 / std::max(1, width - 1) + grain),
                            clamp(y * 255 / std::max(1, height - 1) + edge),
                            clamp(((x + y) & 0xFF) / 2 + 64 + grain / 2),
                            alpha ? clamp(255 - ((x * 7 + y * 3) & 0xFF) / 2 + grain) : 255);
        }
    }
    return alpha ? image : image.convertToFormat(QImage::Format_RGB32);
}

// The gradient runs from the top left corner to the bottom right one. QPainter must be able to
// paint on the format, which rules out indexed images.
QImage gradientPicture(QSize size, QColor from, QColor to, QImage::Format format)
{
    QImage image(size, format);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

namespace {

// Runs a program and gives its exit code and its output (both channels); -1 when it did not run.
std::pair<int, QString> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that does not start, one that is not done within five minutes and one that crashes
    // all give -1 here, so callers have one case to test.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(" did not run: ") + process.errorString()};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

} // namespace

// An empty result means that the file passed.
QString pngcheckComplaints(const QString& path)
{
    const auto [code, output] = run(QStringLiteral("/usr/bin/pngcheck"), {QStringLiteral("-q"), path});
    // A failure without output gets a text of its own, since an empty string would read as
    // success.
    return code == 0 ? QString() : output.isEmpty() ? QStringLiteral("pngcheck failed") : output;
}

QString otherProgram(const QString& program, const QStringList& arguments)
{
    const auto [code, output] = run(program, arguments);
    return code == 0 ? QString() : output.isEmpty() ? program + QStringLiteral(" failed") : output;
}

std::optional<QByteArray> imageMagickPixelDigest(const QString& path)
{
    const auto [code, output] =
        run(QStringLiteral("/usr/bin/identify"), {QStringLiteral("-format"), QStringLiteral("%#"), path});
    // The digest is 64 hexadecimal digits. A warning mixed into the output, or the digests of
    // several images in one file, change the length and give no result.
    if (code != 0 || output.trimmed().size() != 64)
        return std::nullopt;
    return output.trimmed().toLatin1();
}

QString imageMagickConvert(const QStringList& arguments)
{
    // By its full path: a program of the same name may come first on the PATH.
    return otherProgram(QStringLiteral("/usr/bin/convert"), arguments);
}

std::optional<qint64> imageMagickDifferingPixels(const QString& first, const QString& second)
{
    // compare exits with 0 when the images are alike, 1 when they differ, 2 on trouble; it prints
    // the count of differing pixels.
    const auto [code, output] =
        run(QStringLiteral("/usr/bin/compare"),
            {QStringLiteral("-metric"), QStringLiteral("AE"), first, second, QStringLiteral("null:")});
    // Output that is not a single whole number, such as an error message, leaves `ok` false and
    // gives no count, even when the exit code looks normal.
    bool ok = false;
    const qint64 count = output.trimmed().toLongLong(&ok);
    if ((code != 0 && code != 1) || !ok)
        return std::nullopt;
    return count;
}

// Declares a picture of side × side pixels but stores only 2 × 2 of them near the middle. For a
// side of 100 the stored window runs from (50, 50) to (51, 51), both ends included.
QByteArray sparseExrFile(int side)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sparse.exr"));
    const Imath::Box2i display(Imath::V2i(0, 0), Imath::V2i(side - 1, side - 1));
    const Imath::Box2i data(Imath::V2i(side / 2, side / 2), Imath::V2i(side / 2 + 1, side / 2 + 1));
    {
        Imf::RgbaOutputFile out(QFile::encodeName(path).constData(), Imf::Header(display, data),
                                Imf::WRITE_RGBA);
        std::vector<Imf::Rgba> pixels(4, Imf::Rgba(0.8f, 0.3f, 0.1f, 1.0f));
        // OpenEXR finds pixel (x, y) at base + x + y × 2. Taking the window's corner off the base
        // makes that corner land on the first of the four pixels.
        out.setFrameBuffer(pixels.data() - data.min.x - data.min.y * 2, 1, 2);
        out.writePixels(2);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot write the OpenEXR fixture");
    return file.readAll();
}

namespace {

void putBE16(QByteArray& out, quint32 value)
{
    out.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}

// SOC and a codestream's main header: SIZ (the reference grid of that size from the origin, tiles
// of `tile`, 8-bit components subsampled as given), COD (layer-resolution order, one layer, no
// transform of the components, no wavelet level, code-blocks of 64 × 64, the reversible filter,
// precincts of the largest size) and QCD (no quantization, 2 guard bits, one band).
QByteArray jpeg2000MainHeader(QSize size, QSize tile, const QList<std::pair<int, int>>& subsampling)
{
    QByteArray out("\xFF\x4F", 2);
    putBE16(out, 0xFF51);
    // The length counts itself but not the marker: 38 bytes and three more for each component.
    putBE16(out, quint32(38 + 3 * subsampling.size()));
    putBE16(out, 0);
    for (const quint32 value : {quint32(size.width()), quint32(size.height()), 0u, 0u, quint32(tile.width()),
                                quint32(tile.height()), 0u, 0u})
        putBE(out, value);
    putBE16(out, quint32(subsampling.size()));
    // Depths are stored less one, so 7 stands for 8 bits, unsigned.
    for (const auto& [dx, dy] : subsampling)
        out.append(char(7)).append(char(dx)).append(char(dy));
    putBE16(out, 0xFF52);
    putBE16(out, 12);
    // Sides of code-blocks are stored as the exponent less 2: 4 stands for 2⁶ = 64.
    out.append(QByteArray("\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 10));
    putBE16(out, 0xFF5C);
    putBE16(out, 4);
    out.append(QByteArray("\x40\x48", 2));
    return out;
}

// A tile-part's SOT marker segment: its tile, its length (0: up to the end of the codestream), its
// index and the count of the tile's tile-parts.
QByteArray jpeg2000TilePartStart(quint32 tile, quint32 length, int index, int count)
{
    QByteArray out;
    putBE16(out, 0xFF90);
    // Two bytes of length, two of tile, four of tile-part length, one of index and one of count.
    // With its marker the segment takes 12 bytes.
    putBE16(out, 10);
    putBE16(out, tile);
    putBE(out, length);
    out.append(char(index)).append(char(count));
    return out;
}

// A codestream of one tile whose one tile-part holds an empty packet for each component; its
// samples decode to mid-grey.
QByteArray jpeg2000SingleTileCodestream(QSize size, const QList<std::pair<int, int>>& subsampling)
{
    // A packet whose first bit is 0 is empty, so one zero byte does for each component.
    const QByteArray packets(subsampling.size(), '\0');
    // The tile-part's length counts from its own marker: 12 bytes for this segment, 2 for the
    // start of data and the packets, so 17 for three components.
    QByteArray out = jpeg2000MainHeader(size, size, subsampling) +
                     jpeg2000TilePartStart(0, quint32(12 + 2 + packets.size()), 0, 1);
    putBE16(out, 0xFF93);
    out.append(packets);
    putBE16(out, 0xFFD9);
    return out;
}

// A JP2 file of the codestream (whose components are all of 8 bits) with a palette of two
// entries, black and white, mapping the component `mapped` to `channels` 8-bit channels.
QByteArray paletteJp2(QSize size, int channels, int components, int mapped, const QByteArray& codestream)
{
    // A box's length includes the 8 bytes of its length and type.
    const auto box = [](const char* type, const QByteArray& content) {
        QByteArray out;
        putBE(out, quint32(8 + content.size()));
        return out + QByteArray(type, 4) + content;
    };
    QByteArray header;
    // The height comes before the width here, unlike in the codestream.
    putBE(header, quint32(size.height()));
    putBE(header, quint32(size.width()));
    putBE16(header, quint32(components));
    header.append(QByteArray("\x07\x07\x00\x00", 4)); // 8 bits, JPEG 2000, colours known, no rights
    QByteArray palette("\x00\x02", 2);                // two entries
    // The count of channels is one byte, so at most 255 fit. Each channel's depth follows (7 for 8
    // bits), then the entries one after the other: first zeros for all channels, then 0xFF for
    // all.
    palette.append(char(channels)).append(QByteArray(channels, char(7)));
    palette.append(QByteArray(channels, '\0')).append(QByteArray(channels, char(0xFF)));
    QByteArray mapping;
    for (int i = 0; i < channels; ++i) {
        putBE16(mapping, quint32(mapped)); // the component, through palette column i
        mapping.append(char(1)).append(char(i));
    }
    return box("jP  ", QByteArray("\r\n\x87\n", 4)) + box("ftyp", QByteArray("jp2 \0\0\0\0jp2 ", 12)) +
           box("jp2h", box("ihdr", header) + box("colr", QByteArray("\x01\x00\x00\x00\x00\x00\x10", 7)) +
                           box("pclr", palette) + box("cmap", mapping)) +
           box("jp2c", codestream);
}

} // namespace

// All components share one subsampling; dx and dy are the steps between samples across and down.
QByteArray jpeg2000Codestream(QSize size, int components, int dx, int dy)
{
    return jpeg2000SingleTileCodestream(size, QList<std::pair<int, int>>(components, {dx, dy}));
}

namespace {

// A JPEG segment: its marker, its length, its body.
void putJpegSegment(QByteArray& out, uchar marker, const QByteArray& body)
{
    out.append(char(0xFF)).append(char(marker));
    // The length counts its own two bytes, which leaves at most 65533 for the body.
    out.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
    out.append(body);
}

// The start of a progressive grey JPEG of that size: its tables and its first scan, which gives every
// block its mean only, all alike. `extraTable`: one more Huffman table segment's body, before the scan.
QByteArray progressiveGreyJpegStart(QSize size, const QByteArray& extraTable = {})
{
    QByteArray out("\xFF\xD8", 2);
    putJpegSegment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, char(1))); // one table of ones
    QByteArray frame("\x08", 1);                                              // SOF2: progressive, 8 bits
    // JPEG gives the height first; each side has two bytes, so 65535 is the limit.
    frame.append(char(size.height() >> 8)).append(char(size.height() & 0xFF));
    frame.append(char(size.width() >> 8)).append(char(size.width() & 0xFF));
    frame.append(QByteArray("\x01\x01\x11\x00", 4));
    putJpegSegment(out, 0xC2, frame);
    // A DC table whose one code, a single 0 bit, says "no difference".
    putJpegSegment(out, 0xC4,
                   QByteArray(1, '\0') + QByteArray(1, char(1)) + QByteArray(15, '\0') + QByteArray(1, '\0'));
    if (!extraTable.isEmpty())
        putJpegSegment(out, 0xC4, extraTable);
    putJpegSegment(out, 0xDA, QByteArray("\x01\x01\x00\x00\x00\x00", 6)); // the means of every block
    // Each block takes one 0 bit, rounded up to whole bytes: 800 × 800 pixels are 100 × 100
    // blocks, so 1250 bytes. The division drops partial blocks, so sides should be multiples of 8.
    // Zeros never look like a marker and need no escaping.
    out.append(QByteArray(qsizetype((qint64(size.width() / 8) * (size.height() / 8) + 7) / 8), '\0'));
    return out;
}

} // namespace

// Ends the file after its first scan, so the blocks' other coefficients are never sent.
QByteArray progressiveGreyJpeg(QSize size)
{
    return progressiveGreyJpegStart(size) + QByteArray("\xFF\xD9", 2);
}

// Repeats one scan that says "nothing here" for every block. Its data is a few bytes, as long runs
// of empty blocks take one code each, yet a decoder has to go through the whole picture once for
// each scan.
QByteArray progressiveJpegOfManyScans(QSize size, int scans)
{
    // An AC table of the runs of empty blocks: 2^14 and more (EOB14) in one bit, the shorter ones
    // (EOB0 to EOB13) in five.
    QByteArray runs(1, char(0x10));
    // The counts of codes of 1 to 16 bits: one of 1 bit, none of 2 to 4, fourteen of 5, none
    // longer. The symbols follow in the same order, so the one-bit code belongs to the first,
    // 0xE0.
    runs.append(char(1)).append(char(0)).append(char(0)).append(char(0)).append(char(14));
    runs.append(QByteArray(11, '\0'));
    runs.append(char(0xE0));
    for (int r = 0; r < 14; ++r)
        runs.append(char(r << 4));
    QByteArray out = progressiveGreyJpegStart(size, runs);
    const qint64 blocks = qint64(size.width() / 8) * (size.height() / 8);
    // One scan's data: the runs that cover every block, most significant bit first, a 0xFF byte
    // followed by a 0.
    QByteArray data;
    quint32 buffer = 0;
    int count = 0;
    const auto put = [&](quint32 bits, int width) {
        for (int i = width - 1; i >= 0; --i) {
            buffer = (buffer << 1) | ((bits >> i) & 1);
            if (++count == 8) {
                data.append(char(buffer));
                // A 0xFF in the data would be taken for the start of a marker, so a zero follows
                // it.
                if (buffer == 0xFF)
                    data.append('\0');
                buffer = 0;
                count = 0;
            }
        }
    };
    for (qint64 left = blocks; left > 0;) {
        // A run can cover at most 32767 blocks: 2^14 and the largest value of 14 more bits.
        const int run = int(std::min<qint64>(left, 32767));
        // The run is sent as its highest power of two and the rest in r bits. For 10000 blocks r
        // is 13, the code is 16 + 13 = 29, and the rest is 10000 - 8192 = 1808 in 13 bits.
        const int r = int(std::bit_width(unsigned(run))) - 1;
        if (r == 14)
            put(0, 1);
        else
            put(quint32(16 + r), 5);
        put(quint32(run - (1 << r)), r);
        left -= run;
    }
    // Fills the last byte with ones, as JPEG asks; put() sets the count back to 0 once the byte is
    // full.
    while (count != 0)
        put(1, 1);
    QByteArray scan;
    scan.append(char(0xFF)).append(char(0xDA)).append(char(0)).append(char(8));
    scan.append(QByteArray("\x01\x01\x00\x01\x3F\x00", 6)); // coefficients 1 to 63, first pass
    scan.append(data);
    // Reserving the whole size at once avoids growing the array again and again when there are
    // many scans.
    out.reserve(out.size() + qsizetype(scans) * scan.size() + 2);
    for (int i = 0; i < scans; ++i)
        out.append(scan);
    out.append("\xFF\xD9", 2);
    return out;
}

// The data goes in as given, with a correct length and checksum around it, so its content may be
// malformed while the chunk itself is not.
QByteArray withPngChunk(const QByteArray& png, const char* type, const QByteArray& data)
{
    QByteArray result = png;
    result.insert(8 + 25, pngChunk(type, data)); // after the signature and IHDR
    return result;
}

// A small codestream of one component becomes as many channels as asked for, each through its own
// column of the palette.
QByteArray paletteJp2File(QSize size, int channels)
{
    return paletteJp2(size, channels, 1, 0, jpeg2000Codestream(size, 1, 1, 1));
}

// Writes the header, a table of chunk offsets and the first chunk of 16 rows. That chunk is taken
// to be full, so the height should be at least 16.
QByteArray manyChannelExrFile(QSize size, int extra)
{
    QByteArray out("\x76\x2F\x31\x01\x02\x00\x00\x00", 8);
    // An attribute is its name and its type, each ended by a zero, then the size of its value and
    // the value.
    const auto attribute = [&](const char* name, const char* type, const QByteArray& value) {
        out.append(name).append('\0').append(type).append('\0');
        putLE(out, quint32(value.size()), 4);
        out.append(value);
    };
    const auto integers = [](std::initializer_list<qint32> values) {
        QByteArray bytes;
        for (const qint32 value : values)
            putLE(bytes, quint32(value), 4);
        return bytes;
    };
    // The channels in the order of their names, as the file stores their samples.
    QStringList names{QStringLiteral("B"), QStringLiteral("G"), QStringLiteral("R")};
    // Five digits with leading zeros keep the names sorted as text: z00002 comes before z00010,
    // where z2 would come after z10. The lower-case z sorts after B, G and R.
    for (int i = 0; i < extra; ++i)
        names.append(QStringLiteral("z%1").arg(i, 5, 10, QLatin1Char('0')));
    QByteArray channels;
    // Each name is followed by its sample type, 1 for 16-bit floats, a field left at 0 and the
    // sampling steps across and down.
    for (const QString& name : names)
        channels.append(name.toLatin1()).append('\0').append(integers({1, 0, 1, 1}));
    // An empty name ends the list of channels, as the single zero after the attributes ends the
    // header.
    channels.append('\0');
    attribute("channels", "chlist", channels);
    attribute("compression", "compression", QByteArray(1, char(3))); // ZIP, 16 rows a chunk
    const QByteArray window = integers({0, 0, size.width() - 1, size.height() - 1});
    attribute("dataWindow", "box2i", window);
    attribute("displayWindow", "box2i", window);
    attribute("lineOrder", "lineOrder", QByteArray(1, '\0'));
    // These are the bits of the float 1.0, written as an integer.
    attribute("pixelAspectRatio", "float", integers({0x3F800000}));
    attribute("screenWindowCenter", "v2f", integers({0, 0}));
    attribute("screenWindowWidth", "float", integers({0x3F800000}));
    out.append('\0');
    // The table of chunk offsets: the first chunk follows it, the others are missing.
    const int chunks = (size.height() + 15) / 16;
    const qint64 first = out.size() + qint64(chunks) * 8;
    putLE(out, quint32(first), 4);
    putLE(out, quint32(quint64(first) >> 32), 4);
    out.append(QByteArray(qsizetype(chunks - 1) * 8, '\0'));
    // The first chunk: zeros, as OpenEXR's ZIP compression stores them (the bytes' differences
    // offset by 128), deflated a piece at a time.
    const qint64 raw = qint64(size.width()) * 2 * names.size() * 16;
    QByteArray compressed;
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray piece(1 << 20, char(0x80));
    std::vector<Bytef> buffer(1 << 20);
    for (qint64 done = 0; done < raw;) {
        const qint64 count = std::min<qint64>(piece.size(), raw - done);
        // The very first byte has no byte before it and is stored as itself, 0. The others are a
        // difference of 0 offset by 128, so the piece is set back to 0x80 after its first use.
        if (done == 0)
            piece[0] = 0;
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = uInt(count);
        done += count;
        // A full output buffer may mean that more is waiting, so deflate runs again until it
        // leaves some room.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            // `done` already includes this piece, so the last piece is the one that finishes the
            // stream.
            deflate(&stream, done == raw ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(buffer.data()),
                              qsizetype(buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
        piece[0] = char(0x80);
    }
    deflateEnd(&stream);
    // A chunk starts with the number of its first row and the size of its compressed data.
    putLE(out, 0, 4);
    putLE(out, quint32(compressed.size()), 4);
    out.append(compressed);
    return out;
}

QByteArray imageDataFile(const QString& name)
{
    // The macro has to be a string literal, because it is joined with "/" when the code is
    // compiled.
    QFile file(QStringLiteral(QUORVANE_TEST_IMAGES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test image %s", qPrintable(name));
    return file.readAll();
}

namespace {

// A zlib stream of `count` bytes all `byte`, made at once however long: a megabyte deflated and
// flushed whole is the same bytes wherever it stands in the stream.
QByteArray zlibOfRepeatedByte(char byte, qint64 count)
{
    const auto deflated = [byte](qint64 length) {
        z_stream stream{};
        deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY); // raw deflate, no header
        // Equal bytes shrink about a thousandfold, so this room is enough for a single call: 2161
        // bytes for a megabyte.
        QByteArray in(length, byte), out(length / 500 + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = uInt(in.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        // A full flush ends on a whole byte and forgets the data before it, which is what lets the
        // pieces be joined in any number.
        deflate(&stream, Z_FULL_FLUSH);
        out.truncate(out.size() - qsizetype(stream.avail_out));
        deflateEnd(&stream);
        return out;
    };
    constexpr qint64 step = qint64(1) << 20;
    const QByteArray megabyte = deflated(step);
    const QByteArray megabyteOfBytes(step, byte);
    const uLong megabyteSum =
        adler32(1, reinterpret_cast<const Bytef*>(megabyteOfBytes.constData()), uInt(step));
    QByteArray data("\x78\xda"); // zlib's header
    data.reserve(qsizetype(count / step + 1) * megabyte.size() + 64);
    uLong sum = 1;
    // For 2.5 MB this adds the ready-made piece twice and then deflates the remaining 524288
    // bytes.
    for (qint64 left = count; left > 0; left -= step) {
        const qint64 length = std::min(left, step);
        data += length == step ? megabyte : deflated(length);
        // Works out the checksum of the joined data from the two sums and the second length,
        // without reading the bytes again.
        sum = adler32_combine(
            sum,
            length == step
                ? megabyteSum
                : adler32(1, reinterpret_cast<const Bytef*>(megabyteOfBytes.constData()), uInt(length)),
            length);
    }
    // The flushed pieces are not marked as last, so without this block a reader would wait for
    // more. The checksum of the inflated bytes closes the stream.
    data += QByteArray("\x03\x00", 2); // the last block, empty
    putBE(data, quint32(sum));
    return data;
}

} // namespace

QByteArray pngWithTextChunks(int chunks, qint64 inflated)
{
    QImage grey(64, 64, QImage::Format_Grayscale8);
    grey.fill(128);
    QByteArray png = encodedImage(grey, "png");
    // Compressed once and copied into each chunk; `inflated` is the size of the text of one chunk,
    // not of all together.
    const QByteArray text = zlibOfRepeatedByte('a', inflated);
    QByteArray added;
    for (int i = 0; i < chunks; ++i)
        added +=
            pngChunk("zTXt", QByteArray("Comment ") + QByteArray::number(i) + QByteArray(2, '\0') + text);
    png.insert(8 + 25, added); // after the signature and IHDR
    return png;
}

QByteArray cmykTiffInOneStrip(QSize size)
{
    TiffDirectory directory;
    directory.add(256, 4, {size.width()})
        .add(257, 4, {size.height()})
        .add(258, 3, {8, 8, 8, 8})
        .add(259, 3, {8}) // Deflate
        .add(262, 3, {5}) // separated: CMYK
        .add(277, 3, {4})
        .add(278, 4, {size.height()})
        .add(284, 3, {1});
    // Four bytes a pixel, counted in 64 bits: 40000 × 40000 pixels make 6.4 billion bytes, too
    // many for an int.
    directory.strip = zlibOfRepeatedByte('\0', qint64(size.width()) * size.height() * 4);
    return TiffDirectory::file({directory});
}

QByteArray jpeg2000LateCodingCodestream(QSize size)
{
    // A length of 0 lets the tile-part run to the end of the codestream, so the segment added
    // below needs no counting.
    QByteArray out = jpeg2000MainHeader(size, size, {{1, 1}}) + jpeg2000TilePartStart(0, 0, 0, 1);
    // A second COD, now in the tile's own header, replaces the main header's for this tile. Its
    // length is 13 instead of 12 because the first byte now announces precinct sizes and one byte
    // for them is added at the end.
    putBE16(out, 0xFF52);
    putBE16(out, 13);
    out.append(QByteArray("\x01\x00\x00\x01\x00\x00\x04\x04\x00\x01\x00", 11)); // precincts of 2⁰ × 2⁰
    putBE16(out, 0xFF93);
    putBE16(out, 0xFFD9);
    return out;
}

// The first component has one sample for 4 × 4 pixels and the second one for each pixel; the
// palette is applied to the second.
QByteArray subsampledPaletteJp2File(QSize size, int channels)
{
    return paletteJp2(size, channels, 2, 1, jpeg2000SingleTileCodestream(size, {{4, 4}, {1, 1}}));
}

// Tiles of one pixel on a grid one pixel high make as many tiles as the grid is wide. The header
// is followed by the end marker, with no tile-part for any of them.
QByteArray jpeg2000ManyTilesCodestream(int tiles, int components)
{
    QByteArray out =
        jpeg2000MainHeader(QSize(tiles, 1), QSize(1, 1), QList<std::pair<int, int>>(components, {1, 1}));
    putBE16(out, 0xFFD9);
    return out;
}

QByteArray jpeg2000ManyTilePartsCodestream(int tileParts)
{
    // The index and the count of tile-parts have one byte each, so the parts are spread over
    // tiles, 250 to a tile at most.
    constexpr int perTile = 250;
    // Rounded up: 600 parts need 3 tiles, with 250, 250 and 100 parts.
    const int tiles = (tileParts + perTile - 1) / perTile;
    QByteArray out = jpeg2000MainHeader(QSize(16 * tiles, 16), QSize(16, 16), {{1, 1}});
    out.reserve(out.size() + qsizetype(tileParts) * 14 + 2);
    for (int tile = 0; tile < tiles; ++tile) {
        const int parts = std::min(perTile, tileParts - tile * perTile);
        for (int part = 0; part < parts; ++part) {
            // A part of 14 bytes is its SOT segment of 12 and the 2 of the start-of-data marker,
            // so it holds no packets.
            out += jpeg2000TilePartStart(quint32(tile), 14, part, parts);
            putBE16(out, 0xFF93);
        }
    }
    putBE16(out, 0xFFD9);
    return out;
}

// Changes the size that the file declares and leaves the coded picture alone. The new numbers take
// the same 8 bytes as the old, so offsets elsewhere in the file still hold.
QByteArray withDeclaredHeifSize(const QByteArray& heif, QSize declared)
{
    QByteArray out = heif;
    // Each ispe box: its type, version and flags, then the width and height.
    for (qsizetype at = out.indexOf("ispe"); at >= 0; at = out.indexOf("ispe", at + 4)) {
        QByteArray sides;
        putBE(sides, quint32(declared.width()));
        putBE(sides, quint32(declared.height()));
        // `at` points to the box's type: 4 bytes of type and 4 of version and flags come before
        // the sides. The bytes are searched, not parsed, so the same four letters elsewhere in the
        // data would be patched too.
        out.replace(at + 8, 8, sides);
    }
    return out;
}

} // namespace quorvane::test
