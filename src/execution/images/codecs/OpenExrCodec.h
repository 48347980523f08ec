#pragma once

// OpenEXR images decoded through the OpenEXR library (see ExrCodec.h).

#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace quorvane::codecs {

std::optional<QSize> exrSize(const QString& path);
std::optional<QImage> readExr(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                              const ImageMaker& makeImage);

} // namespace quorvane::codecs
