#pragma once

// PNG pictures read one row after the other through libpng and reduced on the way (ImageReducer):
// Qt decodes a PNG file whole before it scales it, eight bytes a pixel for 16-bit samples, where
// this costs a few rows besides the reduced picture.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <stop_token>

namespace quorvane {

// Whether the file is a PNG file whose rows come in the passes of Adam7 interlacing, which reach
// over the whole picture, rather than one after the other.
bool isInterlacedPng(const QString& path);

// The picture of a non-interlaced PNG file reduced to `target` (no larger than the picture), in its
// colour space; none when the file is not such a file or cannot be read to the end of its pixels, or
// once the stop token is triggered (looked at between two rows).
std::optional<QImage> readReducedPng(const QString& path, QSize target, const std::stop_token& stop = {});

} // namespace quorvane
