#pragma once

// What the headers of an image file tell without decoding any pixel: the pixel size of its first
// image and how many images it holds. The format is recognised by its content, not its name:
// JPEG, PNG (with APNG frames), GIF, WebP, TIFF, BMP, the HEIF family (HEIC, AVIF) and the
// portable any-maps. Planning uses these to decide, without opening the image codecs, which images
// to reduce and which hold several images; damaged or unknown data gives no answer.

#include "core/Path.h"

#include <QSize>
#include <optional>

namespace quorvane {

// The stored pixel size of the file's first image (before any orientation tag is applied), or
// none when the file cannot be read or its headers are not understood.
std::optional<QSize> imagePixelSize(const Path& file);

// The number of images (frames or pages) in the file, counting no further than `limit`; none when
// the headers are not understood. JPEG, BMP, HEIF and the any-maps count as one image.
std::optional<int> imageCount(const Path& file, int limit = 2);

} // namespace quorvane
