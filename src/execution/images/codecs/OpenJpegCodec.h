#pragma once

// JPEG 2000 images decoded through OpenJPEG (see Jpeg2000Codec.h).

#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace quorvane::codecs {

// `codestream`: the file is a bare codestream rather than a JP2 file.
std::optional<QSize> jpeg2000Size(const QString& path, bool codestream);
std::optional<QImage> readJpeg2000(const QString& path, bool codestream, std::optional<int> maxPixelSide,
                                   qint64 mostBytes, const ImageMaker& makeImage);

} // namespace quorvane::codecs
