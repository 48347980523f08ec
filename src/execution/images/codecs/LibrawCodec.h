#pragma once

// Camera raw photographs developed through LibRaw (see RawCodec.h).

#include <QImage>
#include <optional>

namespace quorvane::codecs {

std::optional<QImage> developRaw(const QString& path, std::optional<int> maxPixelSide);

} // namespace quorvane::codecs
