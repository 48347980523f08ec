/*
 * Writes a picture request as QDataStream bytes and reads it back; both methods must keep the same
 * fields, order and widths.
 */
#include "execution/images/PictureRequest.h"

#include <QDataStream>
#include <QIODevice>

namespace quorvane {

QByteArray PictureRequest::toMessage() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // An absent side limit travels as -1, which fromMessage turns back into none.
    out << quint8(kind) << name << qint32(maxPixelSide.value_or(-1)) << wantMetadata << mostBytes
        << mostPixels;
    return bytes;
}

std::optional<PictureRequest> PictureRequest::fromMessage(const QByteArray& message)
{
    QDataStream in(message);
    quint8 kind = 0;
    qint32 side = -1;
    PictureRequest request;
    in >> kind >> request.name >> side >> request.wantMetadata >> request.mostBytes >> request.mostPixels;
    // The kind is checked as a number before the cast below. A request left at the default
    // mostBytes of 0 does not read back.
    if (in.status() != QDataStream::Ok || !in.atEnd() || kind > quint8(Kind::declare) || side == 0 ||
        side < -1 || request.mostBytes <= 0 || request.mostPixels < 0)
        return std::nullopt;
    request.kind = Kind(kind);
    if (side > 0)
        request.maxPixelSide = side;
    return request;
}

} // namespace quorvane
