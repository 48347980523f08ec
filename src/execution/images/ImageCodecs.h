#pragma once

// The image libraries that weigh on a process (libheif, LibRaw, OpenEXR, OpenJPEG, exiv2) live in
// the plug-in quorvane_plugin_imagecodecs, opened on the first call that needs one of them: the
// functions of HeifCodec.h, RawCodec.h, ExrCodec.h, Jpeg2000Codec.h and ImageMetadata.h reach it
// through this interface, so a process that never decodes such a file never loads them. The decoders
// that make a picture (developRaw, readExr, readJpeg2000) make it in the image the ImageMaker given
// makes, none when it makes none.

#include "execution/images/HeifCodec.h"
#include "execution/images/ImageMaker.h"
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
    // The primary image's size, from the file's structure alone.
    virtual std::optional<QSize> heifSize(const QString& path) const = 0;
    // None as well when the decoded picture would take more than mostBytes (libheif decodes it
    // whole); the picture is libheif's own memory, held by the image.
    virtual std::optional<HeifPicture> readHeif(const QString& path, qint64 mostBytes) const = 0;
    virtual std::optional<QByteArray> encodeHeif(const QImage& image, const ImageMetadata& metadata,
                                                 int quality) const = 0;

    // The developed picture's size, from the file's metadata.
    virtual std::optional<QSize> rawSize(const QString& path) const = 0;
    // None as well when what LibRaw allocates to develop it would take more than mostBytes.
    virtual std::optional<QImage> developRaw(const QString& path, std::optional<int> maxPixelSide,
                                             qint64 mostBytes, const ImageMaker& makeImage) const = 0;
    // The display window's size, from the header alone.
    virtual std::optional<QSize> exrSize(const QString& path) const = 0;
    // With maxPixelSide, reduced row by row as it is read. None when OpenEXR's buffers with the
    // picture made or its reduction would take more than mostBytes.
    virtual std::optional<QImage> readExr(const QString& path, std::optional<int> maxPixelSide,
                                          qint64 mostBytes, const ImageMaker& makeImage) const = 0;
    // `codestream`: a bare JPEG 2000 codestream rather than a JP2 file. The size from the header.
    virtual std::optional<QSize> jpeg2000Size(const QString& path, bool codestream) const = 0;
    // What OpenJPEG allocates with the picture made never takes more than mostBytes: a reduced
    // picture comes from a smaller resolution level, a whole one is refused.
    virtual std::optional<QImage> readJpeg2000(const QString& path, bool codestream,
                                               std::optional<int> maxPixelSide, qint64 mostBytes,
                                               const ImageMaker& makeImage) const = 0;

    // What ImageMetadata's functions of the same names answer.
    virtual ImageMetadata readMetadata(const QString& path) const = 0;
    virtual std::optional<int> orientation(const ImageMetadata& metadata) const = 0;
    virtual ImageMetadata upright(const ImageMetadata& metadata, QSize size) const = 0;
    virtual std::optional<QByteArray> embedded(const ImageMetadata& metadata,
                                               const QByteArray& encoded) const = 0;
};

} // namespace quorvane

Q_DECLARE_INTERFACE(quorvane::ImageCodecs, QUORVANE_PLUGIN_IID("ImageCodecs"))
