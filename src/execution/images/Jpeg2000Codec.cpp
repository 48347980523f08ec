/*
 * Tells JPEG 2000 files by their first bytes, then hands them to the codecs that
 * ImageCodecs::loaded() gives. Both readers check the container first, so a file of another kind
 * never causes the codecs to be asked for. No codecs gives the same empty result as an
 * unrecognised file.
 */
#include "execution/images/Jpeg2000Codec.h"

#include "execution/images/ImageCodecs.h"

#include <QFile>

namespace quorvane {

namespace {

enum class Container
{
    none,
    jp2,
    codestream
};

Container containerOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Container::none;
    const QByteArray head = file.read(12);
    // The explicit length keeps the leading zero bytes, at which a plain C string would end. A
    // file shorter than 12 bytes cannot match.
    if (head == QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12))
        return Container::jp2;
    if (head.startsWith(QByteArray("\xFF\x4F\xFF\x51", 4)))
        return Container::codestream;
    return Container::none;
}

} // namespace

bool isJpeg2000File(const QString& path)
{
    return containerOf(path) != Container::none;
}

std::optional<QSize> jpeg2000FileSize(const QString& path)
{
    const Container container = containerOf(path);
    if (container == Container::none)
        return std::nullopt;
    const ImageCodecs* codecs = ImageCodecs::loaded();
    // The flag is true for a bare codestream, false for a JP2 container.
    return codecs != nullptr ? codecs->jpeg2000Size(path, container == Container::codestream) : std::nullopt;
}

std::optional<QImage> readJpeg2000File(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                       const ImageMaker& makeImage)
{
    const Container container = containerOf(path);
    if (container == Container::none)
        return std::nullopt;
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->readJpeg2000(path, container == Container::codestream, maxPixelSide,
                                                    mostBytes, makeImage)
                             : std::nullopt;
}

} // namespace quorvane
