#pragma once

// Camera raw photographs (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2, …) developed through LibRaw.

#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace quorvane {

// The size of the developed photograph, from the file's metadata; none when LibRaw cannot open it.
std::optional<QSize> rawFileSize(const QString& path);

// The photograph developed from the sensor data at full resolution: the camera's white balance,
// sRGB, 8 bits per component, the orientation the file records applied. With `maxPixelSide` the
// sensor data may be developed at half its resolution in each direction (much faster) when the
// result's longer side is still at least that large. None when the file is no raw file LibRaw
// knows or its data cannot be decoded, or when what LibRaw allocates to develop it (counted from the
// sizes it declares) would take more than mostBytes; the embedded preview is never taken in its place.
// The developed picture is copied out of LibRaw's memory into the image `makeImage` makes (none when
// it makes none).
std::optional<QImage> developRawFile(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                     const ImageMaker& makeImage = {});

} // namespace quorvane
