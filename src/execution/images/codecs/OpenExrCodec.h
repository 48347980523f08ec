#pragma once

// OpenEXR images decoded through the OpenEXR library (see ExrCodec.h).

#include <QImage>
#include <QSize>
#include <optional>
#include <stop_token>

namespace quorvane::codecs {

std::optional<QSize> exrSize(const QString& path);
std::optional<QImage> readExr(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                              const std::stop_token& stop);

} // namespace quorvane::codecs
