#pragma once

// JPEG 2000 images (JP2 and JPX files, bare codestreams) decoded through OpenJPEG.

#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace quorvane {

// Whether the file starts like a JP2 file or a JPEG 2000 codestream.
bool isJpeg2000File(const QString& path);

// The image's size, from its header; none when it cannot be read.
std::optional<QSize> jpeg2000FileSize(const QString& path);

// The image: grey or RGB, with alpha when it has an alpha component, 8 bits per component (16
// when the codestream holds more than 8), YCbCr converted to RGB, its colour profile kept. With
// `maxPixelSide` a lower resolution level is decoded when one still has a longer side of at least
// that many pixels, or a lower one still while what it takes would be more than a reduced read
// holds at once (DecodingAllowance::whenReduced), then reduced row by row to that side. None when
// the file cannot be decoded, its components are of a kind no real picture has (CMYK, e-YCC, more
// than four components, a component subsampled more than four times), or what OpenJPEG allocates
// for the level decoded (every component at its subsampling, the code-blocks of a tile, the
// codestream) with the picture made would take more than mostBytes. The picture, or its reduction,
// is made in the image `makeImage` makes (none when it makes none).
std::optional<QImage> readJpeg2000File(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                       const ImageMaker& makeImage = {});

} // namespace quorvane
