/*
 * Carries metadata from the source to the output, leaving the parsing to the codecs that
 * ImageCodecs::loaded gives. Without them, reading gives nothing, upright returns its input
 * unchanged and embedding fails unless there is nothing to embed. The size bounds and the HEIF
 * block are handled here, without the codecs.
 */
#include "execution/images/ImageMetadata.h"

#include "execution/images/ImageCodecs.h"

namespace quorvane {

std::optional<int> ImageMetadata::orientation() const
{
    if (exif.isEmpty())
        return std::nullopt;
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->orientation(*this) : std::nullopt;
}

ImageMetadata ImageMetadata::upright(QSize size) const
{
    if (exif.isEmpty() && xmp.isEmpty())
        return *this;
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->upright(*this, size) : *this;
}

// Bounds come first, so that an oversized part is not handed to the codecs.
ImageMetadata ImageMetadata::forOutput(QSize upright) const
{
    ImageMetadata bounded;
    if (exif.size() <= mostExifBytes)
        bounded.exif = exif;
    if (xmp.size() <= mostXmpBytes)
        bounded.xmp = xmp;
    if (iptc.size() <= mostIptcBytes)
        bounded.iptc = iptc;
    // An XMP packet that names no orientation has none to set: it goes as it stands, unparsed.
    const bool xmpOriented = bounded.xmp.contains("Orientation");
    if (bounded.exif.isEmpty() && !xmpOriented)
        return bounded;
    ImageMetadata made = bounded;
    // The packet is taken out while EXIF is made upright, then put back byte for byte.
    if (!xmpOriented)
        made.xmp.clear();
    made = made.upright(upright);
    if (!xmpOriented)
        made.xmp = bounded.xmp;
    // Made upright, a part may have grown by the tags it lacked: past its bound, it is left behind
    // as well.
    if (made.exif.size() > mostExifBytes)
        made.exif.clear();
    if (made.xmp.size() > mostXmpBytes)
        made.xmp.clear();
    return made;
}

ImageMetadata ImageMetadata::read(const QString& path)
{
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->readMetadata(path) : ImageMetadata();
}

QByteArray ImageMetadata::exifFromHeifBlock(const QByteArray& block)
{
    if (block.size() < 4)
        return {};
    const quint32 offset = (quint32(uchar(block[0])) << 24) | (quint32(uchar(block[1])) << 16) |
                           (quint32(uchar(block[2])) << 8) | quint32(uchar(block[3]));
    // Comparing with the size less 4 avoids overflowing 4 + offset. An offset of 6 skips a
    // six-byte "Exif" prefix and starts the data at byte 10.
    if (offset > quint32(block.size() - 4))
        return {};
    return block.mid(4 + offset);
}

std::optional<QByteArray> ImageMetadata::embeddedIn(const QByteArray& encoded) const
{
    if (isEmpty())
        return encoded;
    const ImageCodecs* codecs = ImageCodecs::loaded();
    return codecs != nullptr ? codecs->embedded(*this, encoded) : std::nullopt;
}

} // namespace quorvane
