#pragma once

// The image libraries that weigh on a process (libheif, LibRaw, OpenEXR, OpenJPEG, exiv2) live in
// the plug-in quorvane_plugin_imagecodecs, opened on the first call that needs one of them: the
// functions of HeifCodec.h, RawCodec.h, ExrCodec.h, Jpeg2000Codec.h and ImageMetadata.h reach it
// through this interface, so a process that never decodes such a file never loads them.

#include "execution/images/HeifCodec.h"
#include "execution/images/ImageMetadata.h"
#include "platform/PluginId.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtPlugin>
#include <optional>

namespace quorvane {

class ImageCodecs
{
public:
    virtual ~ImageCodecs() = default;

    // The plug-in's codecs, loaded once for the process; nullptr when the plug-in is unavailable,
    // the reason logged once.
    static const ImageCodecs* loaded();

    // Whether the first bytes of a file (64 are enough) are those of a HEIF file libheif reads.
    virtual bool isHeif(const QByteArray& head) const = 0;
    virtual std::optional<HeifPicture> readHeif(const QString& path) const = 0;
    virtual std::optional<QByteArray> encodeHeif(const QImage& image, const ImageMetadata& metadata,
                                                 int quality) const = 0;

    virtual std::optional<QImage> developRaw(const QString& path, std::optional<int> maxPixelSide) const = 0;
    virtual std::optional<QImage> readExr(const QString& path) const = 0;
    // `codestream`: a bare JPEG 2000 codestream rather than a JP2 file.
    virtual std::optional<QImage> readJpeg2000(const QString& path, bool codestream,
                                               std::optional<int> maxPixelSide) const = 0;

    // What ImageMetadata's functions of the same names answer.
    virtual ImageMetadata readMetadata(const QString& path) const = 0;
    virtual std::optional<int> orientation(const ImageMetadata& metadata) const = 0;
    virtual ImageMetadata upright(const ImageMetadata& metadata, QSize size) const = 0;
    virtual std::optional<QByteArray> embedded(const ImageMetadata& metadata,
                                               const QByteArray& encoded) const = 0;
};

} // namespace quorvane

Q_DECLARE_INTERFACE(quorvane::ImageCodecs, QUORVANE_PLUGIN_IID("ImageCodecs"))
