#pragma once

// The conversion step for images: the first image of the source re-encoded as JPEG, PNG, HEIC,
// PDF (or another type Qt writes), optionally reduced, written whole at the step's temporary path.

#include "core/Path.h"
#include "platform/UniformType.h"

#include <QImage>
#include <optional>
#include <stop_token>

namespace quorvane {

// The quality every lossy encoder is given (out of 100).
inline constexpr int imageQuality = 90;

// The output type for a destination: the data type of its lower-cased extension, JPEG when it
// has no extension.
platform::UniformType imageOutputType(const Path& destination);

// Writes the first image of `source` at `temporary` (which must not exist yet) in the given type:
// JPEG for a type the registry does not know. With `maxPixelSide` the image is scaled down so
// that its longer side is at most that many pixels (never up), its orientation applied, and no
// metadata is carried over. Without it the EXIF, XMP and IPTC metadata are kept where the output
// holds them (JPEG, PNG, WebP, TIFF, HEIC), describing the upright pixels. The orientation tag is
// always applied to the pixels. An image with alpha written as JPEG is flattened onto white; PNG,
// HEIC and PDF keep transparency.
//
// Large pictures are decoded whole when what their decoder allocates for them stays within
// DecodingAllowance::whenConverted, whatever the size of their file.
// Throws FileFailure: sourceMissing when the source is gone; other(-1) when it holds no readable
// image (unknown, fake or truncated data, a header that declares what no real picture has, a
// picture whose decoding would take more than that, or a file only the image codecs' plug-in reads
// while it is unavailable); other(-2) when the type cannot be written or the
// temporary cannot be created; other(-3) when the output cannot be completed (HEIC, or metadata to keep,
// without the plug-in). Nothing is left at the temporary path on failure.
void convertImageFile(const Path& source, const Path& temporary, const platform::UniformType& type,
                      std::optional<int> maxPixelSide);

// The first image of the file, its orientation applied, scaled down so that its longer side is at
// most maxPixelSide pixels (never up), read by the same decoders as the conversion: decoded reduced
// where the decoder can (JPEG, JPEG 2000, WebP), row by row where it reads rows (large PNG files,
// OpenEXR), else whole, what the decoder allocates staying within DecodingAllowance::whenLookedAt.
// None when the file is not a regular file, holds no readable image or one that takes more than that,
// or once the stop token is triggered: Qt's readers read no further (the JPEG reader still fills the
// rest of its picture), libwebp is given no further piece of the file, OpenJPEG reads no further
// and ends with its band of rows of tiles (a single tile already read is still decoded), LibRaw
// stops at its next row or stage, the rows of PNG, OpenEXR and JPEG 2000 pictures and a reduction
// stop at their next row, and libheif, which looks at no stop, finishes its picture first.
std::optional<QImage> readImageFile(const Path& source, int maxPixelSide, const std::stop_token& stop = {});

// The pixel size the first image of the file declares, read from its header or structure by the
// decoder that would decode it (Qt's readers, libheif, LibRaw, OpenJPEG, OpenEXR's display window),
// nothing decoded. None when the file is not a regular file or declares no size.
std::optional<QSize> declaredImageSize(const Path& source);

// The image drawn over opaque white, same pixel size, in its own colour space (sRGB when it has
// none); none when no bitmap can be made.
std::optional<QImage> flattenOnWhite(const QImage& image);

} // namespace quorvane
