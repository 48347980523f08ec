#pragma once

// PNG files for the image conversion step, written on several threads: the rows are cut into
// bands, each band filtered and compressed on its own thread into a piece of one zlib stream
// (the next band primed with the end of the one before, so the bands compress as well as one
// stream would), and the pieces joined into IDAT chunks.
//
// Qt's PNG writer still decides everything but the pixel data: the colour type and depth for the
// image's format and the chunks around the pixels (colour profile, resolution, texts, offset)
// come from what it writes for a one-pixel copy of the image, so a file written here carries
// what Qt's writer would have written. The metadata goes into that small file too, so exiv2
// never has to copy the pixel data.

#include "execution/images/ImageMetadata.h"

#include <QByteArray>
#include <QImage>
#include <optional>

namespace quorvane {

// The zlib level of the PNG files the conversions write: 3 writes a photograph about three times
// faster than zlib's default level 6 for a file about 1 % larger.
inline constexpr int pngCompressionLevel = 3;

// The image as a PNG file compressed at `level` (0 to 9), rows filtered adaptively (each row
// takes the filter whose output has the smallest sum of absolute values), with the metadata
// written in as ImageMetadata::embeddedIn writes it. `threads` bounds the threads used; 0 takes
// the number of processors. Images Qt writes with a palette or fewer than 8 bits a sample are
// written whole by Qt's writer. None for a null image, when compression fails or when the
// metadata cannot be written.
std::optional<QByteArray> encodePng(const QImage& image, const ImageMetadata& metadata = {},
                                    int level = pngCompressionLevel, int threads = 0);

} // namespace quorvane
