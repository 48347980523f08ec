/*
 * Builds little-endian TIFF files in memory, and on top of that a small DNG with a preview and a
 * mosaic of sensor levels. Callers collect tags in directory objects, then file() writes the
 * header and hands each directory to a recursive writer that appends to one shared buffer. Since
 * every offset is a position in that buffer, data and child directories go in before the directory
 * that points at them. Only the link to the following directory is filled in afterwards.
 */
#include "TiffDirectory.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvane::test {

namespace {

void putLE(QByteArray& out, quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Overwrites four bytes already in the buffer, so a placeholder must have been written at that
// position first.
void patchLE(QByteArray& out, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

int widthOf(quint16 type)
{
    switch (type) {
    case 3:
        return 2;
    case 4:
    case 13:
        return 4;
    case 5:
    case 10:
        return 8;
    default:
        return 1;
    }
}

// Writes the directory's data, its children and then the directory itself; returns its offset and
// the position of its link to the next directory.
std::pair<quint32, qsizetype> writeDirectory(QByteArray& out, const TiffDirectory& directory)
{
    // A copy, so that the strip, child and EXIF tags added below never reach the caller's
    // directory and writing it twice does not add them twice.
    QList<TiffDirectory::Entry> entries = directory.entries;
    const auto longs = [](quint16 tag, const QList<quint32>& values) {
        TiffDirectory::Entry entry{tag, 4, quint32(values.size()), {}};
        for (const quint32 value : values)
            putLE(entry.values, value, 4);
        return entry;
    };
    if (!directory.strip.isEmpty()) {
        const quint32 offset = quint32(out.size());
        out.append(directory.strip);
        // The padding byte keeps the next offset even, as TIFF asks; the byte count in tag 279
        // leaves it out.
        if (out.size() % 2)
            out.append('\0');
        entries.append(longs(273, {offset}));
        entries.append(longs(279, {quint32(directory.strip.size())}));
    }
    // Children are written in full here because tag 330 needs their offsets. Their own next links
    // stay 0, so they are reachable only through this tag.
    QList<quint32> children;
    for (const TiffDirectory& child : directory.subDirectories)
        children.append(writeDirectory(out, child).first);
    if (!children.isEmpty())
        entries.append(longs(330, children));
    if (!directory.exif.isEmpty())
        entries.append(longs(34665, {writeDirectory(out, directory.exif.first()).first}));
    // TIFF wants entries in ascending tag order. Sorting must come after the last entry is added
    // and before `placed` is filled, which is matched to the entries by index.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
    // Values longer than four bytes lie before the directory.
    QList<quint32> placed;
    for (const auto& entry : entries) {
        if (entry.values.size() > 4) {
            placed.append(quint32(out.size()));
            out.append(entry.values);
            if (out.size() % 2)
                out.append('\0');
        } else {
            // A filler that keeps the indexes aligned; the value itself goes into the entry.
            placed.append(0);
        }
    }
    const quint32 offset = quint32(out.size());
    putLE(out, quint64(entries.size()), 2);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        putLE(out, entry.tag, 2);
        putLE(out, entry.type, 2);
        putLE(out, entry.count, 4);
        // The last field holds an offset or, when they fit, the values themselves, padded on the
        // right: a single short 1 becomes 01 00 00 00.
        if (entry.values.size() > 4)
            putLE(out, placed[i], 4);
        else
            out.append(entry.values.leftJustified(4, '\0'));
    }
    const qsizetype link = out.size();
    putLE(out, 0, 4);
    return {offset, link};
}

// Linear light of an 8-bit sRGB value, 0 … 1.
double linear(int value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

} // namespace

TiffDirectory& TiffDirectory::add(quint16 tag, quint16 type, const QList<qint64>& values)
{
    Entry entry{tag, type, quint32(values.size()), {}};
    for (const qint64 value : values)
        putLE(entry.values, quint64(value), widthOf(type));
    entries.append(entry);
    return *this;
}

// The count includes the closing NUL: "Quorvane" gives 9 bytes, too long for the entry, so they
// are stored before the directory.
TiffDirectory& TiffDirectory::ascii(quint16 tag, const QByteArray& text)
{
    entries.append(Entry{tag, 2, quint32(text.size() + 1), text + '\0'});
    return *this;
}

// Signed and unsigned rationals share the same bytes, negative numerators being stored in two's
// complement; only `type` tells a reader which they are.
TiffDirectory& TiffDirectory::rationals(quint16 tag, quint16 type,
                                        const QList<std::pair<qint32, qint32>>& values)
{
    Entry entry{tag, type, quint32(values.size()), {}};
    for (const auto& [numerator, denominator] : values) {
        putLE(entry.values, quint32(numerator), 4);
        putLE(entry.values, quint32(denominator), 4);
    }
    entries.append(entry);
    return *this;
}

QByteArray TiffDirectory::file(const QList<TiffDirectory>& chain, quint16 magic)
{
    QByteArray out("II", 2);
    putLE(out, magic, 2);
    putLE(out, 0, 4);
    // The first link is the header's offset field at byte 4. Each directory written then supplies
    // the next one to patch, so the last keeps 0, which ends the chain; an empty chain leaves the
    // header's at 0.
    qsizetype link = 4;
    for (const TiffDirectory& directory : chain) {
        const auto [offset, next] = writeDirectory(out, directory);
        patchLE(out, link, offset);
        link = next;
    }
    return out;
}

QByteArray dngFile(const QImage& picture, QRgb previewColour, int orientation)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    constexpr int white = 4095;
    TiffDirectory sensor;
    sensor.add(254, 4, {0})
        .add(256, 4, {rgb.width()})
        .add(257, 4, {rgb.height()})
        .add(258, 3, {16})
        .add(259, 3, {1})
        .add(262, 3, {32803}) // colour filter array
        .add(277, 3, {1})
        .add(278, 4, {rgb.height()})
        .add(284, 3, {1})
        .add(33421, 3, {2, 2})       // CFARepeatPatternDim
        .add(33422, 1, {0, 1, 1, 2}) // CFAPattern: red, green / green, blue
        .add(50714, 4, {0})          // BlackLevel
        .add(50717, 4, {white});     // WhiteLevel
    // Each photosite's level, little-endian, from a table of the 256 values: tens of megapixels are
    // written in a moment.
    std::array<quint16, 256> levels;
    // For example, 128 is about 0.2159 in linear light, which gives level 884, stored as the bytes
    // 74 03.
    for (int value = 0; value < 256; ++value)
        levels[size_t(value)] = quint16(std::lround(linear(value) * white));
    sensor.strip.resize(qsizetype(rgb.width()) * rgb.height() * 2);
    uchar* site = reinterpret_cast<uchar*>(sensor.strip.data());
    for (int y = 0; y < rgb.height(); ++y) {
        // Rows are fetched one by one because QImage may pad them, while the strip is packed
        // without gaps.
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            // Picks the one channel each photosite records, in the order tag 33422 declares: at x
            // = 1, y = 0 the index is 1, green; at x = 1, y = 1 it is 3, blue. The two must change
            // together.
            constexpr int pattern[4] = {0, 1, 1, 2};
            const quint16 level = levels[line[3 * x + pattern[(y % 2) * 2 + x % 2]]];
            *site++ = uchar(level & 0xFF);
            *site++ = uchar(level >> 8);
        }
    }

    constexpr int previewWidth = 32;
    constexpr int previewHeight = 24;
    TiffDirectory preview;
    preview.add(254, 4, {1})
        .add(256, 4, {previewWidth})
        .add(257, 4, {previewHeight})
        .add(258, 3, {8, 8, 8})
        .add(259, 3, {1})
        .add(262, 3, {2})
        .add(277, 3, {3})
        .add(278, 4, {previewHeight})
        .add(284, 3, {1})
        .ascii(271, "Quorvane")
        .ascii(272, "Banc d'essai")
        .add(274, 3, {orientation})
        .add(50706, 1, {1, 4, 0, 0}) // DNGVersion
        .add(50707, 1, {1, 1, 0, 0}) // DNGBackwardVersion
        .ascii(50708, "Quorvane Banc d'essai")
        .add(50778, 3, {21}); // CalibrationIlluminant1: D65
    // ColorMatrix1 maps XYZ to the camera's colours: here linear sRGB.
    preview.rationals(50721, 10,
                      {{32406, 10000},
                       {-15372, 10000},
                       {-4986, 10000},
                       {-9689, 10000},
                       {18758, 10000},
                       {415, 10000},
                       {557, 10000},
                       {-2040, 10000},
                       {10570, 10000}});
    preview.rationals(50728, 5, {{1, 1}, {1, 1}, {1, 1}}); // AsShotNeutral
    // Fills the preview with one flat colour, 32 × 24 × 3 = 2304 bytes, whatever the sensor
    // picture shows.
    for (int i = 0; i < previewWidth * previewHeight; ++i) {
        preview.strip.append(char(qRed(previewColour)));
        preview.strip.append(char(qGreen(previewColour)));
        preview.strip.append(char(qBlue(previewColour)));
    }
    // The sensor directory is copied here, so its tags and strip must be complete by now.
    preview.subDirectories.append(sensor);
    return TiffDirectory::file({preview});
}

} // namespace quorvane::test
