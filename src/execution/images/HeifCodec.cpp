#include "execution/images/HeifCodec.h"

#include "execution/images/ImageCodecs.h"

#include <QFile>

namespace quorvane {

bool isHeifFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    // Every HEIF file opens with its file type box: what does not (JPEG, PNG, …, the files most
    // asked about) is answered without opening the codecs.
    if (head.size() < 8 || head.mid(4, 4) != "ftyp")
        return false;
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr && codecs->isHeif(head);
}

std::optional<QSize> heifFileSize(const QString& path)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->heifSize(path) : std::nullopt;
}

std::optional<HeifPicture> readHeifFile(const QString& path, qint64 mostBytes)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->readHeif(path, mostBytes) : std::nullopt;
}

std::optional<QByteArray> encodeHeif(const QImage& image, const ImageMetadata& metadata, int quality)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->encodeHeif(image, metadata, quality) : std::nullopt;
}

} // namespace quorvane
