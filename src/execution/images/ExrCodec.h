#pragma once

// OpenEXR images (high dynamic range, linear light) decoded through the OpenEXR library.

#include <QImage>
#include <optional>

namespace quorvane {

// Whether the file starts with OpenEXR's magic number.
bool isExrFile(const QString& path);

// The first part's display window in sRGB, 16 bits per component: the linear values clipped to
// 0 … 1 (no tone mapping), their alpha (premultiplied in the file) undone, luminance files as grey;
// what lies outside the data window is transparent. None when the file cannot be decoded.
std::optional<QImage> readExrFile(const QString& path);

} // namespace quorvane
