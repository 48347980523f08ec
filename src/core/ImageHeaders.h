#pragma once

// What the headers of an image file tell without decoding any pixel: the pixel size of its first
// image and how many images it holds. The format is recognised by its content, not its name:
// JPEG, PNG (with APNG frames), GIF, WebP, TIFF, BMP, the HEIF family (HEIC, AVIF), the portable
// any-maps, JPEG 2000 (JP2 files and bare codestreams) and OpenEXR. Planning uses these to decide,
// without opening the image codecs, which images to reduce and which hold several images; damaged
// or unknown data gives no answer.

#include "core/ImageOutline.h"
#include "core/Path.h"

#include <QSize>
#include <optional>

namespace quorvane {

// The stored pixel size of the file's first image (before any orientation tag is applied), or
// none when the file cannot be read or its headers are not understood.
std::optional<QSize> imagePixelSize(const Path& file);

// The size of the picture a camera raw file develops into, from its TIFF structure (DNG, CR2,
// NEF, ARW, ORF, RW2, PEF and the other raw formats built on TIFF): DNG's default crop of the main
// image when it declares one, Panasonic's sensor borders, otherwise the largest image the file's
// directories (sub-directories and EXIF included) declare, which is the sensor's data, a few
// pixels larger than the developed picture at most; previews are never larger. None for raw
// formats not built on TIFF (CR3, RAF, MRW, X3F, CRW) and for damaged data.
std::optional<QSize> cameraRawPixelSize(const Path& file);

// The number of images (frames or pages) in the file, counting no further than `limit`; none when
// the headers are not understood. JPEG, BMP, HEIF, the any-maps, JPEG 2000 and
// OpenEXR count as one image.
std::optional<int> imageCount(const Path& file, int limit = 2);

// imageCount and imagePixelSize of the file from one opening of it.
ImageOutline imageOutline(const Path& file, int limit = 2);

} // namespace quorvane
