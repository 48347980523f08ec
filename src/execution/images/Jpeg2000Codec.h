#pragma once

// JPEG 2000 images (JP2 and JPX files, bare codestreams) decoded through OpenJPEG.

#include <QImage>
#include <optional>

namespace quorvane {

// Whether the file starts like a JP2 file or a JPEG 2000 codestream.
bool isJpeg2000File(const QString& path);

// The image: grey or RGB, with alpha when it has an alpha component, 8 bits per component (16
// when the codestream holds more than 8), YCbCr converted to RGB, its colour profile kept. With
// `maxPixelSide` a lower resolution level is decoded when one still has a longer side of at least
// that many pixels. None when the file cannot be decoded or its components are of a kind not
// handled (CMYK, e-YCC, more than four components).
std::optional<QImage> readJpeg2000File(const QString& path, std::optional<int> maxPixelSide);

} // namespace quorvane
