/*
 * Hands each call of the ImageCodecs interface to the free function of the same name in this
 * namespace, with the arguments unchanged, and returns its answer as it comes. No state is kept
 * between calls, and limits, failures and conversions are left to those functions. The codecs:: in
 * front of each call is necessary: without it the name would find the member function itself,
 * which would then call itself without end.
 */
#include "execution/images/codecs/ImageCodecsPlugin.h"

#include "execution/images/codecs/Exiv2Metadata.h"
#include "execution/images/codecs/LibheifCodec.h"
#include "execution/images/codecs/LibrawCodec.h"
#include "execution/images/codecs/OpenExrCodec.h"
#include "execution/images/codecs/OpenJpegCodec.h"

namespace quorvane::codecs {

bool ImageCodecsPlugin::isHeif(const QByteArray& head) const
{
    return codecs::isHeif(head);
}

std::optional<QSize> ImageCodecsPlugin::heifSize(const QString& path) const
{
    return codecs::heifSize(path);
}

std::optional<HeifPicture> ImageCodecsPlugin::readHeif(const QString& path, qint64 mostBytes) const
{
    // The picture returned may still use libheif's own pixels, released by a function compiled
    // into this plug-in. The plug-in therefore has to stay loaded until the last copy of the image
    // is gone.
    return codecs::readHeif(path, mostBytes);
}

std::optional<QByteArray> ImageCodecsPlugin::encodeHeif(const QImage& image, const ImageMetadata& metadata,
                                                        int quality) const
{
    return codecs::encodeHeif(image, metadata, quality);
}

std::optional<QSize> ImageCodecsPlugin::rawSize(const QString& path) const
{
    return codecs::rawSize(path);
}

std::optional<QImage> ImageCodecsPlugin::developRaw(const QString& path, std::optional<int> maxPixelSide,
                                                    qint64 mostBytes, const ImageMaker& makeImage) const
{
    return codecs::developRaw(path, maxPixelSide, mostBytes, makeImage);
}

std::optional<QSize> ImageCodecsPlugin::exrSize(const QString& path) const
{
    return codecs::exrSize(path);
}

std::optional<QImage> ImageCodecsPlugin::readExr(const QString& path, std::optional<int> maxPixelSide,
                                                 qint64 mostBytes, const ImageMaker& makeImage) const
{
    return codecs::readExr(path, maxPixelSide, mostBytes, makeImage);
}

std::optional<QSize> ImageCodecsPlugin::jpeg2000Size(const QString& path, bool codestream) const
{
    return codecs::jpeg2000Size(path, codestream);
}

std::optional<QImage> ImageCodecsPlugin::readJpeg2000(const QString& path, bool codestream,
                                                      std::optional<int> maxPixelSide, qint64 mostBytes,
                                                      const ImageMaker& makeImage) const
{
    return codecs::readJpeg2000(path, codestream, maxPixelSide, mostBytes, makeImage);
}

ImageMetadata ImageCodecsPlugin::readMetadata(const QString& path) const
{
    // Exceptions other than exiv2's own, such as std::bad_alloc, pass through here to the caller.
    // The same holds for upright below.
    return codecs::readMetadata(path);
}

std::optional<int> ImageCodecsPlugin::orientation(const ImageMetadata& metadata) const
{
    return codecs::orientation(metadata);
}

ImageMetadata ImageCodecsPlugin::upright(const ImageMetadata& metadata, QSize size) const
{
    return codecs::upright(metadata, size);
}

std::optional<QByteArray> ImageCodecsPlugin::embedded(const ImageMetadata& metadata,
                                                      const QByteArray& encoded) const
{
    // The function called catches every exception while it works, so a failure arrives here as
    // none.
    return codecs::embedded(metadata, encoded);
}

} // namespace quorvane::codecs
