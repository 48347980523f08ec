#pragma once

// Camera raw photographs developed through LibRaw (see RawCodec.h).

#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace quorvane::codecs {

std::optional<QSize> rawSize(const QString& path);
std::optional<QImage> developRaw(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                 const ImageMaker& makeImage);

} // namespace quorvane::codecs
