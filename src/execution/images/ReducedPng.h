#pragma once

// PNG pictures read one row after the other through libpng and reduced on the way (ImageReducer):
// Qt decodes a PNG file whole before it scales it, eight bytes a pixel for 16-bit samples, where
// this costs a few rows besides the reduced picture.

#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace quorvane {

// Whether the file is a PNG file whose rows come in the passes of Adam7 interlacing, which reach
// over the whole picture, rather than one after the other.
bool isInterlacedPng(const QString& path);

// The picture of a non-interlaced PNG file reduced to `target` (no larger than the picture), in its
// colour space, in the image `makeImage` makes; none when the file is not such a file or cannot be
// read to the end of its pixels, or no image is made.
std::optional<QImage> readReducedPng(const QString& path, QSize target, const ImageMaker& makeImage = {});

} // namespace quorvane
