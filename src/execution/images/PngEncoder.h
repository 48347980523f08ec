#pragma once

// PNG files for the image conversion step, written on several threads: the rows are cut into
// bands, each band filtered and compressed on its own thread into a piece of one zlib stream
// (the next band primed with the end of the one before, so the bands compress as well as one
// stream would), and the pieces joined into IDAT chunks. The compressor is ISA-L's deflate at its
// level 3: on a photograph's filtered rows it writes a stream as small as zlib's level 3 or
// smaller, in about an eighth of the time. Bands where a trial shows zlib's level 3 doing better
// (drawings, screenshots, flat areas) are compressed by zlib.
//
// Qt's PNG writer still decides everything but the pixel data: the colour type and depth for the
// image's format and the chunks around the pixels (colour profile, resolution, texts, offset)
// come from what it writes for a one-pixel copy of the image, so a file written here carries
// what Qt's writer would have written. The metadata goes into that small file too, so exiv2
// never has to copy the pixel data.

#include "execution/images/ImageMetadata.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QImage>
#include <optional>

namespace quorvane {

// The image as a PNG file, rows filtered adaptively (each row takes the filter whose output has
// the smallest sum of absolute values), with the metadata written in as ImageMetadata::embeddedIn
// writes it. `threads` bounds the threads used; 0 takes the number of processors. Images Qt
// writes with a palette or fewer than 8 bits a sample are written whole by Qt's writer, at zlib's
// level 3. None for a null image, when compression fails or when the metadata cannot be written.
std::optional<QByteArray> encodePng(const QImage& image, const ImageMetadata& metadata = {}, int threads = 0);

// The same file in pieces to be written one after the other: the chunks of pixel data stay where
// their threads wrote them, never copied into one buffer.
std::optional<QByteArrayList> encodePngPieces(const QImage& image, const ImageMetadata& metadata = {},
                                              int threads = 0);

} // namespace quorvane
