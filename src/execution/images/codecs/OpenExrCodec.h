#pragma once

// OpenEXR images decoded through the OpenEXR library (see ExrCodec.h).

#include <QImage>
#include <optional>

namespace quorvane::codecs {

std::optional<QImage> readExr(const QString& path);

} // namespace quorvane::codecs
