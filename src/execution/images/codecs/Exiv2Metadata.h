#pragma once

// Image metadata read, rewritten and written in through exiv2 (see ImageMetadata.h).

#include "execution/images/ImageMetadata.h"

namespace quorvane::codecs {

std::optional<int> orientation(const ImageMetadata& metadata);
ImageMetadata upright(const ImageMetadata& metadata, QSize size);
ImageMetadata readMetadata(const QString& path);
// Never called with empty metadata.
std::optional<QByteArray> embedded(const ImageMetadata& metadata, const QByteArray& encoded);

} // namespace quorvane::codecs
