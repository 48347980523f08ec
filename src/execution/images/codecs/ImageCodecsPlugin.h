/*
 * Declares the object through which Qt exposes the image codecs. The plug-in metadata lets Qt's
 * loader find and create it, and Q_INTERFACES lets qobject_cast turn the resulting QObject into an
 * ImageCodecs. The class adds no fields, and its methods are const overrides that pass their
 * arguments on.
 */
#pragma once

#include "execution/images/ImageCodecs.h"

#include <QObject>

namespace quorvane::codecs {

// The plug-in's root object: libheif, LibRaw, OpenEXR, OpenJPEG and exiv2 behind ImageCodecs.
class ImageCodecsPlugin : public QObject, public ImageCodecs
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVANE_PLUGIN_IID("ImageCodecs"))
    Q_INTERFACES(quorvane::ImageCodecs)

public:
    bool isHeif(const QByteArray& head) const override;
    std::optional<QSize> heifSize(const QString& path) const override;
    // Takes no ImageMaker, because the picture is wrapped around the memory libheif decoded it
    // into.
    std::optional<HeifPicture> readHeif(const QString& path, qint64 mostBytes) const override;
    std::optional<QByteArray> encodeHeif(const QImage& image, const ImageMetadata& metadata,
                                         int quality) const override;
    std::optional<QSize> rawSize(const QString& path) const override;
    std::optional<QImage> developRaw(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                     const ImageMaker& makeImage) const override;
    std::optional<QSize> exrSize(const QString& path) const override;
    std::optional<QImage> readExr(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                  const ImageMaker& makeImage) const override;
    std::optional<QSize> jpeg2000Size(const QString& path, bool codestream) const override;
    std::optional<QImage> readJpeg2000(const QString& path, bool codestream, std::optional<int> maxPixelSide,
                                       qint64 mostBytes, const ImageMaker& makeImage) const override;
    ImageMetadata readMetadata(const QString& path) const override;
    // None when there is no Exif, when it does not parse or when the value lies outside 1 to 8.
    std::optional<int> orientation(const ImageMetadata& metadata) const override;
    // Sets the orientation to 1 and the pixel dimensions to size, where the metadata already has
    // those tags.
    ImageMetadata upright(const ImageMetadata& metadata, QSize size) const override;
    std::optional<QByteArray> embedded(const ImageMetadata& metadata,
                                       const QByteArray& encoded) const override;
};

} // namespace quorvane::codecs
