#pragma once

// Image metadata read, rewritten and written in through exiv2 (see ImageMetadata.h). What the
// writing process calls (orientation, embedded) lets no exception out: a failure of exiv2, or memory
// it cannot have, is the answer's none. readMetadata and upright, which parse what a file holds, run
// in the decoder process: exiv2's own errors leave the metadata unread or as it stands, any other
// exception (memory beyond the process's allowance) goes to that process, which refuses the file.

#include "execution/images/ImageMetadata.h"

namespace quorvane::codecs {

std::optional<int> orientation(const ImageMetadata& metadata);
ImageMetadata upright(const ImageMetadata& metadata, QSize size);
ImageMetadata readMetadata(const QString& path);
// Never called with empty metadata.
std::optional<QByteArray> embedded(const ImageMetadata& metadata, const QByteArray& encoded);

} // namespace quorvane::codecs
