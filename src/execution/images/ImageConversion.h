#pragma once

// The conversion step for images: the first image of the source re-encoded as JPEG, PNG, HEIC,
// PDF (or another type Qt writes), optionally reduced, written whole at the step's temporary path.

#include "core/Path.h"
#include "execution/ConversionHelpers.h"
#include "execution/images/PictureAnswer.h"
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
// holds them (JPEG, PNG, WebP, TIFF, HEIC), describing the upright pixels, each within its bound
// (ImageMetadata::forOutput; an XMP packet larger than one JPEG segment is not written in a JPEG).
// The orientation tag is always applied to the pixels. An image with alpha written as JPEG is
// flattened onto white; PNG, HEIC and PDF keep transparency.
//
// The source is decoded, and its metadata read, in a decoder process (DecoderProcesses) that the
// kernel holds to DecodingAllowance::whenConverted: large photographs are decoded whole whatever the
// size of their file, and a picture whose decoding would take more is refused there. `shouldStop`
// is asked every 20 ms meanwhile, from a thread of its own: once it answers true, the decoder process
// is killed with its work and the conversion ends.
// Throws FileFailure: sourceMissing when the source is gone; stopped once `shouldStop` answered
// true; other(noPictureDecoder) when no decoder process can be started (its program missing or
// broken); other(-1) when it holds no readable image (unknown, fake or truncated data, a header
// that declares what no real picture has or another size than its pixels have, a picture whose
// decoding would take more than that, or a file only the image codecs' plug-in reads while it is
// unavailable); other(-2) when the type cannot be written or the temporary cannot be created;
// other(-3) when the output cannot be completed (HEIC, or metadata to keep, without the plug-in; the
// metadata library failing in any way). Nothing is left at the temporary path on failure.
void convertImageFile(const Path& source, const Path& temporary, const platform::UniformType& type,
                      std::optional<int> maxPixelSide, const StopCheck& shouldStop = {});

// The first image of the file, its orientation applied, scaled down so that its longer side is at
// most maxPixelSide pixels (never up), decoded by the same decoders as the conversion (reduced
// where the decoder can: JPEG, JPEG 2000, WebP, large PNG files, OpenEXR) in a decoder process held to
// DecodingAllowance::whenLookedAt. None when the file is not a regular file, holds no readable image
// or one that takes more than that, or once the stop token is triggered: the decoder process is
// killed with its work, whatever the decoder is doing. With `failure`, why there is none is told
// there (PictureAnswer::Failure::noDecoder: no decoder process could be started, nothing is known
// of the file; unreadable as well for a file that is not a regular file).
std::optional<QImage> readImageFile(const Path& source, int maxPixelSide, const std::stop_token& stop = {},
                                    PictureAnswer::Failure* failure = nullptr);
// The same, refused before it is decoded when its header declares no size or more than mostPixels
// pixels (0: no such bound).
std::optional<QImage> readImageFileWithin(const Path& source, int maxPixelSide, qint64 mostPixels,
                                          const std::stop_token& stop = {},
                                          PictureAnswer::Failure* failure = nullptr);

// The same for a picture held in memory (one found inside another file), known by `name`.
std::optional<QImage> readImageData(const QByteArray& data, const QString& name, int maxPixelSide,
                                    const std::stop_token& stop = {});

// The pixel size the first image of the file declares, read from its header or structure by the
// decoder that would decode it (Qt's readers, libheif, LibRaw, OpenJPEG, OpenEXR's display window),
// nothing decoded, in a decoder process as well, which answers within DecoderProcess::declareLimit or
// is ended. None when the file is not a regular file or declares no size, when the decoder does not
// answer in time, or once the stop token is triggered.
std::optional<QSize> declaredImageSize(const Path& source, const std::stop_token& stop = {});

// The image drawn over opaque white, same pixel size, in its own colour space (sRGB when it has
// none); none when no bitmap can be made.
std::optional<QImage> flattenOnWhite(const QImage& image);

} // namespace quorvane
