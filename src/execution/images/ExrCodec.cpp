/*
 * Recognises OpenEXR files here by their first bytes, without the plug-in; sizing and decoding go
 * to the codecs' plug-in, and answer none when it is unavailable.
 */
#include "execution/images/ExrCodec.h"

#include "execution/images/ImageCodecs.h"

#include <QFile>

namespace quorvane {

bool isExrFile(const QString& path)
{
    QFile file(path);
    // A file shorter than four bytes compares unequal; unbuffered, the read fetches no more than
    // it compares.
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) &&
           file.read(4) == QByteArray("\x76\x2F\x31\x01", 4);
}

std::optional<QSize> exrFileSize(const QString& path)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->exrSize(path) : std::nullopt;
}

std::optional<QImage> readExrFile(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                  const ImageMaker& makeImage)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->readExr(path, maxPixelSide, mostBytes, makeImage) : std::nullopt;
}

} // namespace quorvane
