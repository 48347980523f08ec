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

    // The EXIF orientation (1 to 8), none when absent or out of range.
    std::optional<int> orientation() const;

    // The same metadata describing pixels already turned upright at the given size: orientation
    // tags (EXIF and XMP) set to 1, the EXIF pixel dimensions set to the size.
    ImageMetadata upright(QSize size) const;

    // The metadata of a file in any format exiv2 reads (JPEG, PNG, WebP, TIFF, …); empty when
    // the file holds none or cannot be read.
    static ImageMetadata read(const QString& path);

    // EXIF as HEIF stores it: a 4-byte offset to the TIFF header, then the data.
    static QByteArray exifFromHeifBlock(const QByteArray& block);

    // The encoded JPEG, PNG, WebP or TIFF data with this metadata written in (what the data held
    // already, its colour profile among it, is kept). None when the data cannot take it.
    std::optional<QByteArray> embeddedIn(const QByteArray& encoded) const;
};

} // namespace quorvane
