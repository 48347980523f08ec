#pragma once

// Camera raw photographs developed through LibRaw (see RawCodec.h).

#include <QImage>
#include <QSize>
#include <optional>
#include <stop_token>

namespace quorvane::codecs {

std::optional<QSize> rawSize(const QString& path);
std::optional<QImage> developRaw(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                 const std::stop_token& stop);

} // namespace quorvane::codecs
