#pragma once

// OpenEXR images (high dynamic range, linear light) decoded through the OpenEXR library.

#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace quorvane {

// Whether the file starts with OpenEXR's magic number.
bool isExrFile(const QString& path);

// The size of the first part's display window, from the header alone; none when it cannot be read.
std::optional<QSize> exrFileSize(const QString& path);

// The first part's display window in sRGB, 16 bits per component: the linear values clipped to
// 0 … 1 (no tone mapping), their alpha (premultiplied in the file) undone, luminance files as grey;
// what lies outside the data window is transparent. With `maxPixelSide` it is reduced (8 bits per
// component) as its rows are read, never held whole. None when the file cannot be decoded, when it
// is too short for the table of chunks its header declares, or when OpenEXR's buffers (every channel
// of the file counted, at its sampling, in every chunk buffer) with the picture made or its
// reduction would take more than mostBytes. The rows are written straight into the image
// `makeImage` makes, or into the reduction's (none when it makes none): the picture is held once.
std::optional<QImage> readExrFile(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                  const ImageMaker& makeImage = {});

} // namespace quorvane
