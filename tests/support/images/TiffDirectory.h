#pragma once

// TIFF structures laid out by hand (little-endian), for files built on TIFF that no library here
// writes: camera raw files with their previews, sub-directories and EXIF.

#include <QByteArray>
#include <QImage>
#include <QList>

namespace quorvane::test {

struct TiffDirectory
{
    struct Entry
    {
        quint16 tag = 0;
        quint16 type = 0; // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 10 SRATIONAL
        quint32 count = 0;
        QByteArray values; // little-endian
    };

    QList<Entry> entries;
    QByteArray strip;                    // image data: adds StripOffsets and StripByteCounts
    QList<TiffDirectory> subDirectories; // SubIFDs (tag 330)
    QList<TiffDirectory> exif;           // the EXIF directory (tag 34665), at most one

    TiffDirectory& add(quint16 tag, quint16 type, const QList<qint64>& values);
    TiffDirectory& ascii(quint16 tag, const QByteArray& text);
    // RATIONAL or SRATIONAL values given as numerator and denominator pairs.
    TiffDirectory& rationals(quint16 tag, quint16 type, const QList<std::pair<qint32, qint32>>& values);

    // The file: the magic after the byte order ("II") is 42 unless told, then the chain of
    // directories.
    static QByteArray file(const QList<TiffDirectory>& chain, quint16 magic = 42);
};

// A DNG file as a camera writes one: a small RGB preview of `previewColour` in the first
// directory, and in a sub-directory the sensor data of `picture` under an RGGB colour filter
// (12 bits, camera colours the same as linear sRGB, neutral white balance), with the orientation
// tag (1 to 8).
QByteArray dngFile(const QImage& picture, QRgb previewColour, int orientation);

} // namespace quorvane::test
