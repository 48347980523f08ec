#include "execution/images/PictureReply.h"

#include "execution/images/DecodingAllowance.h"
#include "execution/images/ImageReducer.h"

#include <QDataStream>
#include <QIODevice>
#include <cstdlib>

namespace quorvane {

namespace {

constexpr QColorSpace::NamedColorSpace namedSpaces[] = {QColorSpace::SRgb, QColorSpace::SRgbLinear,
                                                        QColorSpace::AdobeRgb, QColorSpace::DisplayP3,
                                                        QColorSpace::ProPhotoRgb};

// Whether the decoded size is the declared one, turned upright either way round and reduced as
// asked: a decoder that reduces by halves (JPEG 2000's resolution levels) may stop short of the size
// asked, never past it, in the proportions declared.
bool isDeclaredSize(QSize decoded, QSize declared, std::optional<int> maxPixelSide)
{
    for (const QSize stored : {declared, declared.transposed()}) {
        if (!maxPixelSide) {
            if (decoded == stored)
                return true;
            continue;
        }
        const QSize expected = ImageReducer::fitted(stored, *maxPixelSide);
        if (decoded == expected)
            return true;
        const QSize proportioned = ImageReducer::fitted(stored, std::max(decoded.width(), decoded.height()));
        if (decoded.width() <= expected.width() && decoded.height() <= expected.height() &&
            std::abs(proportioned.width() - decoded.width()) <= 1 &&
            std::abs(proportioned.height() - decoded.height()) <= 1)
            return true;
    }
    return false;
}

} // namespace

PictureReply PictureReply::describing(const QImage& image, const ImageMetadata& metadata)
{
    PictureReply reply;
    reply.outcome = Outcome::decoded;
    reply.size = image.size();
    reply.bytesPerLine = image.bytesPerLine();
    reply.format = image.format();
    reply.colours = image.colorTable();
    reply.dotsPerMeterX = image.dotsPerMeterX();
    reply.dotsPerMeterY = image.dotsPerMeterY();
    reply.colourSpace = image.colorSpace();
    reply.metadata = metadata;
    return reply;
}

qint64 PictureReply::pixelBytes() const
{
    return DecodingAllowance::times(bytesPerLine, size.height());
}

QByteArray PictureReply::toMessage() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint8(outcome) << retiring << declared.value_or(QSize());
    if (outcome != Outcome::decoded)
        return bytes;
    out << size << bytesPerLine << qint32(format) << colours << qint32(dotsPerMeterX)
        << qint32(dotsPerMeterY);
    // The named colour spaces travel by name, any other by its colour profile.
    qint32 named = 0;
    for (const auto space : namedSpaces) {
        if (colourSpace.isValid() && colourSpace == QColorSpace(space))
            named = qint32(space);
    }
    out << named << (named == 0 && colourSpace.isValid() ? colourSpace.iccProfile() : QByteArray());
    out << metadata.exif << metadata.xmp << metadata.iptc;
    return bytes;
}

std::optional<PictureReply> PictureReply::fromMessage(const QByteArray& message)
{
    QDataStream in(message);
    PictureReply reply;
    quint8 outcome = 0;
    QSize declared;
    in >> outcome >> reply.retiring >> declared;
    if (in.status() != QDataStream::Ok || outcome > quint8(Outcome::refused) ||
        (declared.isValid() && declared.isEmpty()))
        return std::nullopt;
    reply.outcome = Outcome(outcome);
    if (declared.isValid())
        reply.declared = declared;
    if (reply.outcome != Outcome::decoded)
        return in.atEnd() ? std::optional(reply) : std::nullopt;
    qint32 format = 0, dotsX = 0, dotsY = 0, named = 0;
    QByteArray profile;
    in >> reply.size >> reply.bytesPerLine >> format >> reply.colours >> dotsX >> dotsY >> named >> profile;
    in >> reply.metadata.exif >> reply.metadata.xmp >> reply.metadata.iptc;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    if (format <= QImage::Format_Invalid || format >= QImage::NImageFormats || reply.size.isEmpty())
        return std::nullopt;
    reply.format = QImage::Format(format);
    // A row holds its pixels, rounded up to whole 32-bit words as QImage lays them out.
    const qint64 rowBits =
        DecodingAllowance::times(reply.size.width(), QImage::toPixelFormat(reply.format).bitsPerPixel());
    const qint64 shortest = (rowBits + 31) / 32 * 4;
    if (reply.bytesPerLine < shortest || reply.bytesPerLine % 4 != 0 || reply.bytesPerLine > shortest + 64)
        return std::nullopt;
    const bool indexed = reply.format == QImage::Format_Indexed8 || reply.format == QImage::Format_Mono ||
                         reply.format == QImage::Format_MonoLSB;
    if (reply.colours.size() > (indexed ? 256 : 0))
        return std::nullopt;
    reply.dotsPerMeterX = dotsX;
    reply.dotsPerMeterY = dotsY;
    if (profile.size() > largestProfile)
        return std::nullopt;
    if (named >= QColorSpace::SRgb && named <= QColorSpace::ProPhotoRgb)
        reply.colourSpace = QColorSpace(QColorSpace::NamedColorSpace(named));
    else if (named != 0)
        return std::nullopt;
    else if (!profile.isEmpty())
        reply.colourSpace = QColorSpace::fromIccProfile(profile);
    return reply;
}

bool PictureReply::answers(const PictureRequest& request, qint64 allowance) const
{
    if (outcome != Outcome::decoded || request.kind != PictureRequest::Kind::decode)
        return false;
    if (pixelBytes() > std::min(allowance, request.mostBytes))
        return false;
    if (request.maxPixelSide && std::max(size.width(), size.height()) > *request.maxPixelSide)
        return false;
    if (request.mostPixels > 0 &&
        (!declared || qint64(declared->width()) * declared->height() > request.mostPixels))
        return false;
    if (declared && !isDeclaredSize(size, *declared, request.maxPixelSide))
        return false;
    return request.wantMetadata || metadata.isEmpty();
}

} // namespace quorvane
