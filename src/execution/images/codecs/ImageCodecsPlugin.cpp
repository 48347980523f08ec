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

std::optional<HeifPicture> ImageCodecsPlugin::readHeif(const QString& path) const
{
    return codecs::readHeif(path);
}

std::optional<QByteArray> ImageCodecsPlugin::encodeHeif(const QImage& image, const ImageMetadata& metadata,
                                                        int quality) const
{
    return codecs::encodeHeif(image, metadata, quality);
}

std::optional<QImage> ImageCodecsPlugin::developRaw(const QString& path,
                                                    std::optional<int> maxPixelSide) const
{
    return codecs::developRaw(path, maxPixelSide);
}

std::optional<QImage> ImageCodecsPlugin::readExr(const QString& path) const
{
    return codecs::readExr(path);
}

std::optional<QImage> ImageCodecsPlugin::readJpeg2000(const QString& path, bool codestream,
                                                      std::optional<int> maxPixelSide) const
{
    return codecs::readJpeg2000(path, codestream, maxPixelSide);
}

ImageMetadata ImageCodecsPlugin::readMetadata(const QString& path) const
{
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
    return codecs::embedded(metadata, encoded);
}

} // namespace quorvane::codecs
