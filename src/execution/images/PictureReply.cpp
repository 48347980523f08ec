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

// The bytes QDataStream writes as a byte array (a 32-bit length, all ones for a null array, then the
// bytes), read only when no more than `most`: the length is believed only once it is checked.
bool readBounded(QDataStream& in, QByteArray& bytes, qsizetype most)
{
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok)
        return false;
    if (length == 0xFFFFFFFFu) {
        bytes = QByteArray();
        return true;
    }
    if (qint64(length) > most || qint64(length) > in.device()->bytesAvailable())
        return false;
    bytes.resize(qsizetype(length));
    return in.readRawData(bytes.data(), int(length)) == int(length);
}

// A colour table as QDataStream writes a list (a 32-bit count, then the entries), read only when its
// count is no more than `most`.
bool readColours(QDataStream& in, QList<QRgb>& colours, qsizetype most)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || qint64(count) > most)
        return false;
    colours.resize(qsizetype(count));
    for (QRgb& colour : colours)
        in >> colour;
    return in.status() == QDataStream::Ok;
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
    // Each count and length is read and checked before what it counts: a colour table past 256
    // colours, or where there is none, a colour profile or a part of the metadata past its largest is
    // no answer.
    qint32 format = 0, dotsX = 0, dotsY = 0, named = 0;
    QByteArray profile;
    in >> reply.size >> reply.bytesPerLine >> format;
    if (in.status() != QDataStream::Ok || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats || reply.size.isEmpty())
        return std::nullopt;
    reply.format = QImage::Format(format);
    const bool indexed = reply.format == QImage::Format_Indexed8 || reply.format == QImage::Format_Mono ||
                         reply.format == QImage::Format_MonoLSB;
    if (!readColours(in, reply.colours, indexed ? 256 : 0))
        return std::nullopt;
    in >> dotsX >> dotsY >> named;
    if (!readBounded(in, profile, largestProfile) ||
        !readBounded(in, reply.metadata.exif, ImageMetadata::mostExifBytes) ||
        !readBounded(in, reply.metadata.xmp, ImageMetadata::mostXmpBytes) ||
        !readBounded(in, reply.metadata.iptc, ImageMetadata::mostIptcBytes) ||
        in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    // A row holds its pixels, rounded up to whole 32-bit words as QImage lays them out.
    const qint64 rowBits =
        DecodingAllowance::times(reply.size.width(), QImage::toPixelFormat(reply.format).bitsPerPixel());
    const qint64 shortest = (rowBits + 31) / 32 * 4;
    if (reply.bytesPerLine < shortest || reply.bytesPerLine % 4 != 0 || reply.bytesPerLine > shortest + 64)
        return std::nullopt;
    reply.dotsPerMeterX = dotsX;
    reply.dotsPerMeterY = dotsY;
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
