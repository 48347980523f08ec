#pragma once

// HEIF files (HEIC, and AVIF where libheif decodes it) read and written through libheif.

#include "execution/images/DecodingAllowance.h"
#include "execution/images/ImageMetadata.h"

#include <QImage>
#include <optional>

namespace quorvane {

struct HeifPicture
{
    QImage image;           // the primary image, rotation, mirroring and cropping applied
    ImageMetadata metadata; // its EXIF and XMP blocks
};

// Whether the file starts like a HEIF file libheif can read.
bool isHeifFile(const QString& path);

// The size of a HEIF file's primary image, from the file's structure; none when it cannot be read.
std::optional<QSize> heifFileSize(const QString& path);

// The primary image of a HEIF file in 8 bits per component (with alpha when it has an alpha
// plane) and its colour profile; none when the file cannot be read or decoded, or when what libheif
// allocates to decode it (it decodes the picture whole into its planes, then converts it to RGB)
// would take more than mostBytes.
std::optional<HeifPicture> readHeifFile(const QString& path,
                                        qint64 mostBytes = DecodingAllowance::whenConverted);

// One HEVC-coded image at the given quality (0 to 100), with its colour profile, alpha plane and
// the metadata's EXIF and XMP; none when encoding fails.
std::optional<QByteArray> encodeHeif(const QImage& image, const ImageMetadata& metadata, int quality);

} // namespace quorvane
