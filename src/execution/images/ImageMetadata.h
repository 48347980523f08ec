#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

namespace quorvane {

// The metadata a conversion carries from one image file to another: EXIF (a TIFF structure,
// without the "Exif\0\0" prefix of JPEG files), the XMP packet and the IPTC records.
struct ImageMetadata
{
    QByteArray exif;
    QByteArray xmp;
    QByteArray iptc;

    bool isEmpty() const { return exif.isEmpty() && xmp.isEmpty() && iptc.isEmpty(); }

    friend bool operator==(const ImageMetadata&, const ImageMetadata&) = default;

    // The EXIF orientation (1 to 8), none when absent or out of range.
    std::optional<int> orientation() const;

    // The same metadata describing pixels already turned upright at the given size: orientation
    // tags (EXIF and XMP) set to 1, the EXIF pixel dimensions set to the size.
    ImageMetadata upright(QSize size) const;

    // The largest of each part that goes along with a converted picture. Cameras write a few
    // kilobytes of EXIF (their maker notes up to a few hundred), editors up to some hundreds of
    // kilobytes of XMP; IPTC fits in one JPEG segment. A larger part is left behind: the process
    // that writes the output never holds, nor parses, more than this of a file it did not make.
    static constexpr qsizetype mostExifBytes = qsizetype(4) << 20;
    static constexpr qsizetype mostXmpBytes = qsizetype(4) << 20;
    static constexpr qsizetype mostIptcBytes = qsizetype(1) << 20;

    // The metadata as it goes along with the picture once decoded, upright at the given size: the
    // parts larger than their bound left behind, the rest made upright. Called where the picture
    // is decoded (the decoder process), so that the output is written with metadata already
    // bounded and upright.
    ImageMetadata forOutput(QSize upright) const;

    // The metadata of a file in any format exiv2 reads (JPEG, PNG, WebP, TIFF, …); empty when
    // the file holds none or cannot be read. Parses what the file holds, however large: only the
    // decoder process calls it.
    static ImageMetadata read(const QString& path);

    // EXIF as HEIF stores it: a 4-byte offset to the TIFF header, then the data.
    static QByteArray exifFromHeifBlock(const QByteArray& block);

    // The encoded JPEG, PNG, WebP or TIFF data with this metadata written in (what the data held
    // already, its colour profile among it, is kept). None when the data cannot take it, or when
    // the metadata library fails in any way (running out of memory included). The XMP packet is
    // written as it stands, never parsed.
    std::optional<QByteArray> embeddedIn(const QByteArray& encoded) const;
};

} // namespace quorvane
