#pragma once

// HEIF files read and written through libheif (see HeifCodec.h).

#include "execution/images/HeifCodec.h"

#include <QByteArray>
#include <optional>

namespace quorvane::codecs {

// Whether libheif recognises the first bytes of a file as a HEIF file it reads.
bool isHeif(const QByteArray& head);
std::optional<QSize> heifSize(const QString& path);
std::optional<HeifPicture> readHeif(const QString& path, qint64 mostBytes);
std::optional<QByteArray> encodeHeif(const QImage& image, const ImageMetadata& metadata, int quality);

} // namespace quorvane::codecs
