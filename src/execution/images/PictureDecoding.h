#pragma once

// The decoding of a picture's pixels by the decoders themselves (Qt's readers, libpng, libwebp,
// libheif, LibRaw, OpenJPEG, OpenEXR), in the process that calls it. Only the decoder process
// (DecoderProcess::serve) calls it: everything else reads pictures through that process, which the
// kernel holds to its allowance and a stop kills.

#include "core/Path.h"
#include "execution/images/DecodedPicture.h"
#include "execution/images/ImageMaker.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace quorvane {

// Image 0 of the file at `input` (a path that opens the file the caller opened), its orientation
// applied, reduced so that its longer side is at most maxPixelSide (never up): decoded reduced where
// the decoder can (JPEG, JPEG 2000, WebP), row by row where it reads rows (large PNG files, OpenEXR),
// else whole. `name`: the source's own name, whose extension tells Qt's readers which format to try
// first and marks camera raw files, which are TIFF files to Qt. The metadata too when asked. None
// when it holds no readable picture, or one whose header declares more than mostBytes decoded.
//
// With `makeImage`, the picture returned is always an image it made: the decoders write straight
// into one where they can (Qt's readers decoding whole, libwebp, LibRaw, OpenJPEG, OpenEXR, the
// reductions, the picture turned upright), else what a library returned in its own memory
// (libheif's picture, Qt's scaled reads) is copied into one. None when it makes none (a null
// image). What else the decode holds is on the heap. Without it every image is made on the heap.
std::optional<DecodedPicture> decodePictureHere(const Path& input, const QString& name,
                                                std::optional<int> maxPixelSide, bool wantMetadata,
                                                qint64 mostBytes, const ImageMaker& makeImage = {});

// The pixel size the first image of the file declares, read from its header or structure by the
// decoder that would decode it, nothing decoded. None when it declares none.
std::optional<QSize> declaredPictureSizeHere(const Path& input, const QString& name);

} // namespace quorvane
