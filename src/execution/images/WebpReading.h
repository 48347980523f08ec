#pragma once

// WebP pictures decoded by libwebp itself: Qt's reader decodes into a picture of its own, refused
// past Qt's allocation limit whatever the caller allows, and always whole.

#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace quorvane {

// The first frame of a WebP file on its canvas (an animation's first frame where it lies, the
// rest transparent), 8 bits per component, with its colour profile. With `target` (no larger than
// the canvas) a still picture is decoded reduced to that size by libwebp as its rows come. None
// when the file cannot be decoded, or when what libwebp allocates for it (a lossless picture is
// held whole, four bytes a pixel, and the alpha plane of a lossy one a byte a pixel) and the
// picture made would take more than mostBytes. libwebp decodes straight into the image `makeImage`
// makes (none when it makes none).
std::optional<QImage> readWebpFile(const QString& path, std::optional<QSize> target, qint64 mostBytes,
                                   const ImageMaker& makeImage = {});

} // namespace quorvane
