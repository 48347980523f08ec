#include "execution/images/ExrCodec.h"

#include "execution/images/ImageCodecs.h"

#include <QFile>

namespace quorvane {

bool isExrFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) &&
           file.read(4) == QByteArray("\x76\x2F\x31\x01", 4);
}

std::optional<QImage> readExrFile(const QString& path)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->readExr(path) : std::nullopt;
}

} // namespace quorvane
