/*
 * Passes both requests on to whatever codecs ImageCodecs::loaded() gives. When it gives null they
 * answer none, as for a file that cannot be developed, so a caller cannot tell the two cases
 * apart.
 */
#include "execution/images/RawCodec.h"

#include "execution/images/ImageCodecs.h"

namespace quorvane {

std::optional<QSize> rawFileSize(const QString& path)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->rawSize(path) : std::nullopt;
}

std::optional<QImage> developRawFile(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                     const ImageMaker& makeImage)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->developRaw(path, maxPixelSide, mostBytes, makeImage) : std::nullopt;
}

} // namespace quorvane
